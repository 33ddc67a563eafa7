/*
 * Joins data frames into whole messages. m_opcode is set by the first text or binary frame and
 * cleared when a final frame completes the message, while m_bytes gathers the payloads in between.
 * add returns "more" until then, then the whole message or a refusal. A refusal leaves the state
 * untouched, and clear resets it.
 */
#include "Platform/WebSocketMessage.h"

#include <QStringDecoder>

namespace {

WebSocketMessage::Step refused(quint16 code, const QString& reason)
{
    return {WebSocketMessage::Step::Kind::refused, {}, {}, code, reason};
}

}

WebSocketMessage::Step WebSocketMessage::add(quint8 opcode, bool final, QByteArray payload)
{
    constexpr quint8 continuation = 0, text = 1, binary = 2;
    switch (opcode) {
    case continuation:
        // A continuation is valid only while a message is open.
        if (!m_opcode)
            return refused(1002, QStringLiteral("a continuation without a message"));
        m_bytes += payload;
        break;
    case text:
    case binary:
        if (m_opcode)
            return refused(1002, QStringLiteral("a new message inside a fragmented one"));
        m_opcode = opcode;
        m_bytes = std::move(payload);
        break;
    default:
        return refused(1002, QStringLiteral("unknown opcode"));
    }
    if (!final)
        return {};
    // exchange hands over the opcode and bytes and leaves both empty, so the next text or binary
    // frame may begin.
    const quint8 kind = *std::exchange(m_opcode, std::nullopt);
    QByteArray message = std::exchange(m_bytes, {});
    if (kind == binary)
        return {Step::Kind::binary, {}, std::move(message), 0, {}};
    // Text is decoded only when whole, because a multi-byte character may be split across
    // fragments.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8(message);
    if (utf8.hasError())
        return refused(1007, QStringLiteral("text is not UTF-8"));
    return {Step::Kind::text, std::move(decoded), {}, 0, {}};
}

void WebSocketMessage::clear()
{
    m_bytes = QByteArray();
    m_opcode.reset();
}
