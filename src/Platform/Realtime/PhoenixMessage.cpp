#include "Platform/Realtime/PhoenixMessage.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Refs travel as strings; clients count with numbers sometimes, so those are read as text too.
std::optional<std::optional<QString>> readRef(const QJsonValue& value)
{
    if (value.isNull() || value.isUndefined())
        return std::optional<QString>();
    if (value.isString())
        return std::optional<QString>(value.toString());
    if (value.isDouble())
        return std::optional<QString>(QString::number(value.toInteger()));
    return std::nullopt;
}

QJsonValue refValue(const std::optional<QString>& ref)
{
    return ref ? QJsonValue(*ref) : QJsonValue(QJsonValue::Null);
}

}

std::optional<PhoenixMessage> PhoenixMessage::fromText(const QString& text, Version version)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    PhoenixMessage message;
    QJsonValue joinRef, ref, topic, event, payload;
    if (version == Version::v1) {
        if (!document.isObject())
            return std::nullopt;
        const QJsonObject object = document.object();
        if (!object.contains(QLatin1String("ref")))
            return std::nullopt;
        joinRef = object.value(QLatin1String("join_ref"));
        ref = object.value(QLatin1String("ref"));
        topic = object.value(QLatin1String("topic"));
        event = object.value(QLatin1String("event"));
        payload = object.value(QLatin1String("payload"));
    } else {
        const QJsonArray array = document.array();
        if (!document.isArray() || array.size() != 5)
            return std::nullopt;
        joinRef = array[0];
        ref = array[1];
        topic = array[2];
        event = array[3];
        payload = array[4];
    }
    const auto joinRefText = readRef(joinRef);
    const auto refText = readRef(ref);
    if (!joinRefText || !refText || !topic.isString() || !event.isString() || !payload.isObject())
        return std::nullopt;
    message.joinRef = *joinRefText;
    message.ref = *refText;
    message.topic = topic.toString();
    message.event = event.toString();
    message.payload = payload.toObject();
    return message;
}

std::optional<PhoenixMessage> PhoenixMessage::fromBinary(const QByteArray& frame)
{
    constexpr int headerSize = 7;
    if (frame.size() < headerSize || quint8(frame[0]) != 3)
        return std::nullopt;
    const auto length = [&](int index) { return qsizetype(quint8(frame[index])); };
    const qsizetype joinRefLength = length(1), refLength = length(2), topicLength = length(3);
    const qsizetype eventLength = length(4), metaLength = length(5);
    const bool json = quint8(frame[6]) == 1;
    qsizetype offset = headerSize;
    if (frame.size() < offset + joinRefLength + refLength + topicLength + eventLength + metaLength)
        return std::nullopt;
    const auto take = [&](qsizetype n) {
        const QByteArray part = frame.mid(offset, n);
        offset += n;
        return part;
    };
    PhoenixMessage message;
    message.fromBinaryFrame = true;
    const QByteArray joinRef = take(joinRefLength);
    const QByteArray ref = take(refLength);
    message.joinRef = joinRef.isEmpty() ? std::nullopt : std::optional<QString>(QString::fromUtf8(joinRef));
    message.ref = ref.isEmpty() ? std::nullopt : std::optional<QString>(QString::fromUtf8(ref));
    message.topic = QString::fromUtf8(take(topicLength));
    const QString userEvent = QString::fromUtf8(take(eventLength));
    take(metaLength); // metadata is only meaningful for stored messages, which this server keeps none of
    const QByteArray body = frame.mid(offset);
    message.event = QStringLiteral("broadcast");
    message.payload = {{QStringLiteral("type"), QStringLiteral("broadcast")}, {QStringLiteral("event"), userEvent}};
    if (json) {
        const QJsonDocument document = QJsonDocument::fromJson(body);
        if (document.isNull())
            return std::nullopt;
        message.payload.insert(
            QStringLiteral("payload"), document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object()));
    } else {
        message.binaryBody = body;
    }
    return message;
}

QString PhoenixMessage::toText(Version version, Sender sender) const
{
    QJsonDocument document;
    if (version == Version::v1) {
        QJsonObject object{{QStringLiteral("topic"), topic}, {QStringLiteral("event"), event}, {QStringLiteral("payload"), payload},
            {QStringLiteral("ref"), refValue(ref)}};
        if (sender == Sender::client)
            object.insert(QStringLiteral("join_ref"), refValue(joinRef));
        document.setObject(object);
    } else {
        document.setArray({refValue(joinRef), refValue(ref), topic, event, payload});
    }
    return QString::fromUtf8(document.toJson(QJsonDocument::Compact));
}

QByteArray PhoenixMessage::userBroadcastFrame(const QString& topic, const QString& event, const QByteArray& body, bool json)
{
    const QByteArray topicBytes = topic.toUtf8().left(255);
    const QByteArray eventBytes = event.toUtf8().left(255);
    QByteArray frame;
    frame.reserve(5 + topicBytes.size() + eventBytes.size() + body.size());
    frame.append(char(4)).append(char(topicBytes.size())).append(char(eventBytes.size())).append(char(0)).append(char(json ? 1 : 0));
    frame.append(topicBytes).append(eventBytes).append(body);
    return frame;
}
