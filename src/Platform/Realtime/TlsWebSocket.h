/*
 * The wss socket: every call forwards to the one QWebSocket it owns.
 */
#pragma once

#include "Platform/Realtime/RealtimeSocket.h"

#include <QWebSocket>

// wss://: Qt's WebSocket, with its TLS.
class TlsWebSocket : public RealtimeSocket {
    Q_OBJECT
public:
    explicit TlsWebSocket(QObject* parent = nullptr);
    ~TlsWebSocket() override;

    void open(const QUrl& url) override { m_socket.open(url); }
    void sendTextMessage(const QString& text) override { m_socket.sendTextMessage(text); }
    void abort() override { m_socket.abort(); }
    // Connecting or closing counts as not connected; only the connected state does.
    bool isConnected() const override { return m_socket.state() == QAbstractSocket::ConnectedState; }
    QString problem() const override;

private:
    QWebSocket m_socket;
};
