#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

// One Phoenix channel message, and its wire forms: vsn 1.0.0 JSON objects, vsn 2.0.0 JSON
// arrays plus the binary user-broadcast frames (kind 3 from clients, kind 4 to clients). The
// backend and the application's realtime client read and write messages only through it.
struct PhoenixMessage {
    enum class Version { v1, v2 };

    std::optional<QString> joinRef;
    std::optional<QString> ref;
    QString topic;
    QString event;
    QJsonObject payload;
    // The payload's JSON as it arrived in a text message, sent on as it is: a relayed broadcast is
    // not written again. Empty for a payload made here; whoever changes payload clears it.
    QByteArray payloadJson;

    // A broadcast that arrived as a binary frame with a non-JSON body keeps its bytes here;
    // such a broadcast can only be relayed to vsn 2.0.0 members.
    std::optional<QByteArray> binaryBody;
    bool fromBinaryFrame = false;

    // Nothing when the text is not a message of that version.
    static std::optional<PhoenixMessage> fromText(const QString& text, Version version);
    // A kind-3 user broadcast; nothing for any other or a truncated frame.
    static std::optional<PhoenixMessage> fromBinary(const QByteArray& frame);

    enum class Sender { server, client };
    // In vsn 1.0.0 a server leaves join_ref out; a client sends it (null when it has none).
    QString toText(Version version, Sender sender = Sender::server) const;
    // The same, as the UTF-8 a frame carries.
    QByteArray toJson(Version version, Sender sender = Sender::server) const;
    // The kind-4 frame of a user broadcast: topic, user event, then the body.
    static QByteArray userBroadcastFrame(const QString& topic, const QString& event, const QByteArray& body, bool json);
};
