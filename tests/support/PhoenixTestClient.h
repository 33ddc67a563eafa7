#pragma once

#include <QJsonObject>
#include <QList>
#include <QWebSocket>
#include <functional>
#include <optional>

// A raw realtime client for tests: speaks vsn 1.0.0 or 2.0.0 frame by frame and keeps every
// message it receives, so tests can assert on exactly what went over the wire.
class PhoenixTestClient {
public:
    struct Message {
        QJsonValue joinRef, ref;
        QString topic, event;
        QJsonObject payload;
        bool binary = false; // a kind-4 user broadcast
        QByteArray binaryBody; // its body
        QString binaryEvent; // its user event
    };

    PhoenixTestClient(const QString& httpUrl, const QByteArray& apiKey, const QString& vsn);

    bool isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    bool waitConnected();
    bool waitDisconnected();
    const QString& vsn() const { return m_vsn; }

    QString send(const QString& topic, const QString& event, const QJsonObject& payload, std::optional<QString> joinRef = std::nullopt);
    void sendRaw(const QString& text) { m_socket.sendTextMessage(text); }
    void sendRawBinary(const QByteArray& frame) { m_socket.sendBinaryMessage(frame); }
    // A kind-3 broadcast, as current official clients send it.
    void sendBinaryBroadcast(const QString& topic, const QString& joinRef, const QString& event, const QByteArray& jsonBody);

    // Joins with the room options the application uses; returns the join's ref (its join_ref).
    QString join(const QString& topic, bool self = false, bool ack = false, bool presence = true, const QString& key = {});
    QString track(const QString& topic, const QJsonObject& state);

    // The first message not yet taken that matches; waits for it.
    std::optional<Message> take(const std::function<bool(const Message&)>& match, int timeoutMs = 5000);
    std::optional<Message> takeReply(const QString& ref, int timeoutMs = 5000);
    std::optional<Message> takeEvent(const QString& topic, const QString& event, int timeoutMs = 5000);
    // True when no message matching arrives within the time.
    bool receivesNothing(const std::function<bool(const Message&)>& match, int waitMs = 300);
    void clear() { m_inbox.clear(); }

    QWebSocket& socket() { return m_socket; }

private:
    QString nextRef() { return QString::number(++m_ref); }

    QWebSocket m_socket;
    QString m_vsn;
    QList<Message> m_inbox;
    QHash<QString, QString> m_joinRefs;
    int m_ref = 0;
};
