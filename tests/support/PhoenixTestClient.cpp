/*
 * Opens a WebSocket to the realtime endpoint derived from the HTTP URL and adds every incoming
 * text or binary frame to an inbox as a Message. When sending, frames are encoded as a JSON array
 * if vsn starts with "2" and as a JSON object otherwise. Refs come from one increasing counter,
 * and join remembers the join ref for each topic. Tests pull messages with take and its variants,
 * which run the event loop until a match appears and remove only the matched message, leaving the
 * rest for later takes.
 */
#include "PhoenixTestClient.h"

#include "EventWait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>

PhoenixTestClient::PhoenixTestClient(const QString& httpUrl, const QByteArray& apiKey, const QString& vsn)
    : m_vsn(vsn)
{
    QUrl url(httpUrl);
    url.setScheme(QStringLiteral("ws"));
    url.setPath(QStringLiteral("/realtime/v1/websocket"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("apikey"), QString::fromUtf8(apiKey));
    query.addQueryItem(QStringLiteral("vsn"), vsn);
    url.setQuery(query);

    QObject::connect(&m_socket, &QWebSocket::textMessageReceived, [this](const QString& text) {
        const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
        Message message;
        if (document.isArray()) {
            // Array frames are read by position as join_ref, ref, topic, event and payload; object
            // frames are read by field name.
            const QJsonArray a = document.array();
            message = {a[0], a[1], a[2].toString(), a[3].toString(), a[4].toObject()};
        } else {
            const QJsonObject o = document.object();
            message = {o.value("join_ref"), o.value("ref"), o.value("topic").toString(), o.value("event").toString(),
                o.value("payload").toObject()};
        }
        m_inbox.append(message);
    });
    QObject::connect(&m_socket, &QWebSocket::binaryMessageReceived, [this](const QByteArray& frame) {
        Message message;
        message.binary = true;
        // In a kind-4 frame, bytes 1 to 3 hold the topic, event and meta lengths, and the fields
        // start at byte 5. With lengths 5, 3 and 0, the topic is bytes 5 to 9, the event is bytes
        // 10 to 12, and the body starts at 13. Any other binary frame is still queued, marked
        // binary, with an empty topic and event.
        if (frame.size() >= 5 && frame[0] == 4) {
            const int topicLength = quint8(frame[1]), eventLength = quint8(frame[2]), metaLength = quint8(frame[3]);
            message.topic = QString::fromUtf8(frame.mid(5, topicLength));
            message.binaryEvent = QString::fromUtf8(frame.mid(5 + topicLength, eventLength));
            message.binaryBody = frame.mid(5 + topicLength + eventLength + metaLength);
            message.event = QStringLiteral("broadcast");
        }
        m_inbox.append(message);
    });
    m_socket.open(url);
}

bool PhoenixTestClient::waitConnected()
{
    return waitUntil([&] { return m_socket.state() == QAbstractSocket::ConnectedState; });
}

bool PhoenixTestClient::waitDisconnected()
{
    return waitUntil([&] { return m_socket.state() == QAbstractSocket::UnconnectedState; });
}

QString PhoenixTestClient::send(const QString& topic, const QString& event, const QJsonObject& payload, std::optional<QString> joinRef)
{
    const QString ref = nextRef();
    // An explicit join ref wins, otherwise the topic's recorded one is used. A topic never joined
    // gives an empty string, which is sent as JSON null.
    const QString join = joinRef.value_or(m_joinRefs.value(topic));
    const QJsonValue joinValue = join.isEmpty() ? QJsonValue() : QJsonValue(join);
    QJsonDocument document;
    if (m_vsn.startsWith(QLatin1Char('2')))
        document.setArray({joinValue, ref, topic, event, payload});
    else
        document.setObject({{"topic", topic}, {"event", event}, {"payload", payload}, {"ref", ref}, {"join_ref", joinValue}});
    m_socket.sendTextMessage(QString::fromUtf8(document.toJson(QJsonDocument::Compact)));
    return ref;
}

void PhoenixTestClient::sendBinaryBroadcast(const QString& topic, const QString& joinRef, const QString& event, const QByteArray& jsonBody)
{
    const QByteArray ref = nextRef().toUtf8();
    // The kind-3 frame is the kind byte 3, then one byte each for the join ref, ref, topic and
    // event lengths, then the bytes 0 and 1, then those fields in the same order, then the JSON
    // body as is.
    const QByteArray joinBytes = joinRef.toUtf8(), topicBytes = topic.toUtf8(), eventBytes = event.toUtf8();
    QByteArray frame;
    frame.append(char(3)).append(char(joinBytes.size())).append(char(ref.size())).append(char(topicBytes.size()));
    frame.append(char(eventBytes.size())).append(char(0)).append(char(1));
    frame.append(joinBytes).append(ref).append(topicBytes).append(eventBytes).append(jsonBody);
    m_socket.sendBinaryMessage(frame);
}

QString PhoenixTestClient::join(const QString& topic, bool self, bool ack, bool presence, const QString& key)
{
    const QJsonObject config{
        {"broadcast", QJsonObject{{"ack", ack}, {"self", self}}},
        {"presence", QJsonObject{{"key", key}, {"enabled", presence}}},
        {"postgres_changes", QJsonArray()},
        {"private", false},
    };
    // m_ref + 1 is the ref that send draws next, so the join frame carries equal ref and join_ref.
    // Because it is recorded before sending, later sends on the topic reuse it.
    const QString ref = QString::number(m_ref + 1);
    m_joinRefs.insert(topic, ref);
    send(topic, QStringLiteral("phx_join"), {{"config", config}}, ref);
    return ref;
}

QString PhoenixTestClient::track(const QString& topic, const QJsonObject& state)
{
    // Presence goes out as a "presence" event whose payload wraps the given state as a track.
    return send(topic, QStringLiteral("presence"), {{"type", "presence"}, {"event", "track"}, {"payload", state}});
}

std::optional<PhoenixTestClient::Message> PhoenixTestClient::take(const std::function<bool(const Message&)>& match, int timeoutMs)
{
    std::optional<Message> found;
    waitUntil(
        [&] {
            // The scan runs from the oldest message, so the earliest match is taken. The scan
            // repeats after each event-loop pass and gives nullopt at the timeout.
            for (qsizetype i = 0; i < m_inbox.size(); ++i) {
                if (match(m_inbox[i])) {
                    found = m_inbox.takeAt(i);
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

std::optional<PhoenixTestClient::Message> PhoenixTestClient::takeReply(const QString& ref, int timeoutMs)
{
    return take([&](const Message& m) { return m.event == QLatin1String("phx_reply") && m.ref.toString() == ref; }, timeoutMs);
}

std::optional<PhoenixTestClient::Message> PhoenixTestClient::takeEvent(const QString& topic, const QString& event, int timeoutMs)
{
    return take([&](const Message& m) { return m.topic == topic && m.event == event; }, timeoutMs);
}

bool PhoenixTestClient::receivesNothing(const std::function<bool(const Message&)>& match, int waitMs)
{
    // A matching message that does arrive is removed from the inbox, the same as with take.
    return !take(match, waitMs).has_value();
}
