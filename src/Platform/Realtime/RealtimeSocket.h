#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>

// The one WebSocket the realtime client speaks over: text messages both ways.
class RealtimeSocket : public QObject {
    Q_OBJECT
public:
    // Qt's WebSocket for wss:// only: making one loads the TLS library (some 5 MB) whatever the
    // scheme, so plain ws:// (the local backend) has a socket of our own.
    static std::unique_ptr<RealtimeSocket> forUrl(const QUrl& url);
    // The largest message taken from a server (a room's whole presence, a thousand members at
    // their largest): reading one takes the main thread some 10 ms, a key press waits no longer.
    static constexpr qint64 maxMessageBytes = 2 * 1024 * 1024;

    virtual void open(const QUrl& url) = 0;
    // Dropped while the socket is not open.
    virtual void sendTextMessage(const QString& text) = 0;
    virtual void abort() = 0;
    virtual bool isConnected() const = 0;
    // Why it failed or the server closed it; empty while nothing went wrong.
    virtual QString problem() const = 0;

Q_SIGNALS:
    void connected();
    void disconnected();
    void textMessageReceived(const QString& text);
    void failed(const QString& reason);

protected:
    using QObject::QObject;
};
