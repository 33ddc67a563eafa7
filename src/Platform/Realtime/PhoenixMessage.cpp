/*
 * Converts Phoenix channel messages between their wire forms and PhoenixMessage. fromText checks a
 * vsn 1.0.0 object or a vsn 2.0.0 array with QJsonDocument, then rescans the raw UTF-8 to keep the
 * payload's exact text. fromBinary unpacks a kind-3 user-broadcast frame into an ordinary
 * broadcast event. toJson writes the envelope around the kept text when there is one, and
 * otherwise around a compact serialization of payload; userBroadcastFrame builds the kind-4 frame
 * sent to clients. The scanning helpers assume JSON that QJsonDocument has already accepted, so
 * they track only strings, brackets and separators.
 */
#include "Platform/Realtime/PhoenixMessage.h"

#include "Platform/JsonWriter.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Refs travel as strings; clients count with numbers sometimes, so those are read as text too.
std::optional<std::optional<QString>> readRef(const QJsonValue& value)
{
    // The outer optional is empty for a ref of the wrong type, and that rejects the message; a
    // null or absent ref is valid and yields an empty inner optional.
    if (value.isNull() || value.isUndefined())
        return std::optional<QString>();
    if (value.isString())
        return std::optional<QString>(value.toString());
    // A numeric ref such as 7 becomes the text "7", the same form as a ref that arrived as a
    // string.
    if (value.isDouble())
        return std::optional<QString>(QString::number(value.toInteger()));
    return std::nullopt;
}

JsonWriter& writeRef(JsonWriter& json, const std::optional<QString>& ref)
{
    // A missing ref is written as JSON null rather than left out, which keeps the v2 array at five
    // positions.
    return ref ? json.value(*ref) : json.null();
}

qsizetype skipSpace(QByteArrayView json, qsizetype at)
{
    while (at < json.size() && (json[at] == ' ' || json[at] == '\t' || json[at] == '\r' || json[at] == '\n'))
        ++at;
    return at;
}

// Where the value that starts at `at` ends, in JSON already read as valid; -1 past the end.
qsizetype valueEnd(QByteArrayView json, qsizetype at)
{
    int depth = 0;
    for (qsizetype i = at; i < json.size(); ++i) {
        const char c = json[i];
        // Strings are skipped whole, and a backslash also skips the character after it, so quotes
        // and brackets inside strings never count; for "a\"b", the result is the index just past
        // the final quote.
        if (c == '"') {
            for (++i; i < json.size() && json[i] != '"'; ++i) {
                if (json[i] == '\\')
                    ++i;
            }
            if (depth == 0)
                return i < json.size() ? i + 1 : -1;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            // A closer at depth zero belongs to the enclosing container, so the scalar 12 in 12}
            // ends at the brace.
            if (depth == 0)
                return i; // the end of a number or literal
            // Returning only when the depth falls back to zero makes {"x":[1]} end just past its
            // outer brace.
            if (--depth == 0)
                return i + 1;
        } else if (depth == 0 && (c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
            return i;
        }
    }
    // A scalar running to the end of the input ends at its size; an unclosed container gives -1.
    return depth == 0 ? json.size() : -1;
}

// The payload's text in a message already read as valid: the value of the key "payload" of the
// top object (vsn 1.0.0) or the fifth element of the top array (2.0.0). Empty when that cannot
// be told for certain (an escaped key, the key twice): the payload is then written again.
QByteArrayView payloadText(QByteArrayView json, PhoenixMessage::Version version)
{
    qsizetype at = skipSpace(json, 0) + 1; // past the opening bracket
    QByteArrayView found;
    for (int index = 0;; ++index) {
        at = skipSpace(json, at);
        // Reaching the top closer ends the scan with whatever payload was found, which is null if
        // there was none.
        if (at >= json.size() || json[at] == '}' || json[at] == ']')
            return found;
        // In v2 the fifth array element is the payload; in v1 the position is overwritten below
        // and the key decides.
        bool isPayload = index == 4;
        if (version == PhoenixMessage::Version::v1) {
            const qsizetype keyEnd = valueEnd(json, at);
            if (keyEnd < 0)
                return {};
            const QByteArrayView key = json.sliced(at, keyEnd - at);
            // An escaped key might spell payload once unescaped, so the scan gives up rather than
            // guess.
            if (key.contains('\\'))
                return {};
            isPayload = key == "\"payload\"";
            at = skipSpace(json, keyEnd);
            if (at >= json.size() || json[at] != ':')
                return {};
            at = skipSpace(json, at + 1);
        }
        const qsizetype end = valueEnd(json, at);
        // A second payload key means the kept text might not match the parsed payload, so the scan
        // gives up.
        if (end < 0 || (isPayload && !found.isNull()))
            return {};
        if (isPayload)
            found = json.sliced(at, end - at);
        at = skipSpace(json, end);
        if (at < json.size() && json[at] == ',')
            ++at;
    }
}

}

std::optional<PhoenixMessage> PhoenixMessage::fromText(const QString& text, Version version)
{
    const QByteArray json = text.toUtf8();
    const QJsonDocument document = QJsonDocument::fromJson(json);
    PhoenixMessage message;
    QJsonValue joinRef, ref, topic, event, payload;
    if (version == Version::v1) {
        if (!document.isObject())
            return std::nullopt;
        const QJsonObject object = document.object();
        // v1 requires the ref key to be present, even though its value may be null.
        if (!object.contains(QLatin1String("ref")))
            return std::nullopt;
        joinRef = object.value(QLatin1String("join_ref"));
        ref = object.value(QLatin1String("ref"));
        topic = object.value(QLatin1String("topic"));
        event = object.value(QLatin1String("event"));
        payload = object.value(QLatin1String("payload"));
    } else {
        const QJsonArray array = document.array();
        // v2 needs exactly five elements: join_ref, ref, topic, event, payload.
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
    // Any ref of the wrong type, a non-string topic or event, or a non-object payload rejects the
    // whole message.
    if (!joinRefText || !refText || !topic.isString() || !event.isString() || !payload.isObject())
        return std::nullopt;
    message.joinRef = *joinRefText;
    message.ref = *refText;
    message.topic = topic.toString();
    message.event = event.toString();
    message.payload = payload.toObject();
    const QByteArrayView asArrived = payloadText(json, version);
    // The kept text is used only when it is an object. An empty view from an abandoned scan leaves
    // payloadJson empty, so toJson serializes payload instead.
    if (asArrived.startsWith('{'))
        message.payloadJson = asArrived.toByteArray();
    return message;
}

std::optional<PhoenixMessage> PhoenixMessage::fromBinary(const QByteArray& frame)
{
    constexpr int headerSize = 7;
    // The seven-byte header holds kind 3, five one-byte lengths (join_ref, ref, topic, event,
    // metadata) and a JSON flag; any other kind is rejected.
    if (frame.size() < headerSize || quint8(frame[0]) != 3)
        return std::nullopt;
    const auto length = [&](int index) { return qsizetype(quint8(frame[index])); };
    const qsizetype joinRefLength = length(1), refLength = length(2), topicLength = length(3);
    const qsizetype eventLength = length(4), metaLength = length(5);
    const bool json = quint8(frame[6]) == 1;
    qsizetype offset = headerSize;
    // Each length is at most 255, so the sum cannot overflow. For example, lengths 0,0,5,4,0 need
    // at least 16 bytes, and everything after them is the body.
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
    // An empty join_ref or ref becomes no ref, the same as a null ref in a text message.
    message.joinRef = joinRef.isEmpty() ? std::nullopt : std::optional<QString>(QString::fromUtf8(joinRef));
    message.ref = ref.isEmpty() ? std::nullopt : std::optional<QString>(QString::fromUtf8(ref));
    message.topic = QString::fromUtf8(take(topicLength));
    const QString userEvent = QString::fromUtf8(take(eventLength));
    take(metaLength); // metadata is only meaningful for stored messages, which this server keeps none of
    const QByteArray body = frame.mid(offset);
    // The frame is reshaped into the text form of a broadcast, with the user event inside the
    // payload, so handlers see a single shape.
    message.event = QStringLiteral("broadcast");
    message.payload = {{QStringLiteral("type"), QStringLiteral("broadcast")}, {QStringLiteral("event"), userEvent}};
    if (json) {
        const QJsonDocument document = QJsonDocument::fromJson(body);
        // A body flagged as JSON that does not parse rejects the frame.
        if (document.isNull())
            return std::nullopt;
        message.payload.insert(
            QStringLiteral("payload"), document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object()));
    } else {
        // A non-JSON body is kept as raw bytes, and payload then carries only type and event.
        message.binaryBody = body;
    }
    return message;
}

QString PhoenixMessage::toText(Version version, Sender sender) const
{
    return QString::fromUtf8(toJson(version, sender));
}

QByteArray PhoenixMessage::toJson(Version version, Sender sender) const
{
    // Written straight around the payload: a JSON document for the envelope would cost more than
    // the relay of a small broadcast itself.
    const QByteArray body = payloadJson.isEmpty() ? QJsonDocument(payload).toJson(QJsonDocument::Compact) : payloadJson;
    JsonWriter json;
    if (version == Version::v1) {
        json.beginObject().member(QLatin1StringView("topic"), topic).member(QLatin1StringView("event"), event);
        json.key(QLatin1StringView("payload")).json(body);
        writeRef(json.key(QLatin1StringView("ref")), ref);
        if (sender == Sender::client)
            writeRef(json.key(QLatin1StringView("join_ref")), joinRef);
        json.endObject();
    } else {
        json.beginArray();
        writeRef(json, joinRef);
        writeRef(json, ref);
        // The v2 order is join_ref, ref, topic, event, payload, the same order fromText reads.
        json.value(topic).value(event).json(body).endArray();
    }
    return json.bytes();
}

QByteArray PhoenixMessage::userBroadcastFrame(const QString& topic, const QString& event, const QByteArray& body, bool json)
{
    // Each length must fit its one-byte header field, so topic and event are cut to 255 bytes.
    const QByteArray topicBytes = topic.toUtf8().left(255);
    const QByteArray eventBytes = event.toUtf8().left(255);
    QByteArray frame;
    frame.reserve(5 + topicBytes.size() + eventBytes.size() + body.size());
    // The five-byte header holds kind 4, the topic length, the event length, a zero byte and the
    // JSON flag; this kind carries no ref fields.
    frame.append(char(4)).append(char(topicBytes.size())).append(char(eventBytes.size())).append(char(0)).append(char(json ? 1 : 0));
    frame.append(topicBytes).append(eventBytes).append(body);
    return frame;
}
