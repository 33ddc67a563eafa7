/*
 * Parses one WebSocket frame off the front of a receive buffer and builds frames for sending. read
 * returns a default result (incomplete, consumed 0) whenever the buffer is shorter than the header
 * or the declared payload. The caller then appends more bytes and calls again from the same start,
 * and a finished frame's consumed count tells how much to drop. Every refusal carries a close code
 * and a reason through the local helper. write produces one final frame, and answerToClose picks
 * the code a received close frame is answered with.
 */
#include "Platform/WebSocketFrame.h"

#include <QtEndian>

namespace {

WebSocketFrame refused(quint16 code, const QString& reason)
{
    WebSocketFrame frame;
    frame.result = WebSocketFrame::Result::refused;
    frame.closeCode = code;
    frame.reason = reason;
    return frame;
}

}

WebSocketFrame WebSocketFrame::read(QByteArrayView buffer, quint64 maxPayloadBytes, Sender sender)
{
    // Two bytes hold the flags, the opcode and the 7-bit length; with fewer, wait for more.
    if (buffer.size() < 2)
        return {};
    const auto* data = reinterpret_cast<const quint8*>(buffer.data());
    const bool final = data[0] & 0x80;
    const quint8 opcode = data[0] & 0x0f;
    // 0x70 covers the three reserved bits, and this reader accepts none of them set.
    if ((data[0] & 0x70) != 0)
        return refused(1002, QStringLiteral("reserved bits set"));
    const bool masked = data[1] & 0x80;
    // The mask bit must be set exactly when the sender is a client.
    if (masked != (sender == Sender::client))
        return refused(1002,
            sender == Sender::client ? QStringLiteral("frames from a client must be masked")
                                     : QStringLiteral("frames from a server must not be masked"));
    // A value from 0 to 125 is the length itself. 126 means a big-endian 16-bit length follows and
    // 127 means a 64-bit one. For example, 0x81 0x7E 0x01 0x00 gives length 256 with a 4-byte
    // header.
    quint64 length = data[1] & 0x7f;
    qsizetype header = 2;
    if (length == 126) {
        if (buffer.size() < 4)
            return {};
        length = qFromBigEndian<quint16>(data + 2);
        header = 4;
    } else if (length == 127) {
        if (buffer.size() < 10)
            return {};
        length = qFromBigEndian<quint64>(data + 2);
        header = 10;
    }
    // Opcodes 8 and up are control frames, which may be neither fragmented nor longer than 125
    // bytes. This is tested before the size bound, so such frames get 1002, not 1009.
    if (opcode >= 8 && (length > 125 || !final))
        return refused(1002, QStringLiteral("a control frame must be whole and short"));
    // This is judged from the header alone, so an oversized frame is refused before its payload is
    // buffered.
    if (length > maxPayloadBytes)
        return refused(1009, QStringLiteral("message too big"));
    const qsizetype maskBytes = masked ? 4 : 0;
    // Wait until the header, the mask key and the whole payload are present; the sum is done in
    // quint64 because the declared length may not fit qsizetype.
    if (quint64(buffer.size()) < quint64(header + maskBytes) + length)
        return {};
    // The 4-byte mask key follows the length bytes and is read only when masked.
    const quint8* mask = data + header;
    WebSocketFrame frame;
    frame.result = Result::frame;
    frame.final = final;
    frame.opcode = opcode;
    frame.payload = buffer.sliced(header + maskBytes, qsizetype(length)).toByteArray();
    if (masked) {
        // Each byte is XORed with key byte i mod 4; byte 5, for instance, uses mask[1].
        for (qsizetype i = 0; i < frame.payload.size(); ++i)
            frame.payload[i] = char(quint8(frame.payload[i]) ^ mask[i % 4]);
    }
    frame.consumed = header + maskBytes + qsizetype(length);
    return frame;
}

QByteArray WebSocketFrame::write(quint8 opcode, const QByteArray& payload, std::optional<quint32> maskKey)
{
    // FIN is always set, so nothing is fragmented on send. The length takes its shortest form, and
    // 14 bytes covers the longest header: 2 + 8 + 4.
    const char maskBit = maskKey ? char(0x80) : char(0);
    const quint64 size = quint64(payload.size());
    QByteArray bytes;
    bytes.reserve(payload.size() + 14);
    bytes.append(char(0x80 | opcode));
    if (size < 126) {
        bytes.append(char(maskBit | char(size)));
    } else if (size <= 0xffff) {
        bytes.append(char(maskBit | 126));
        char length[2];
        qToBigEndian(quint16(size), length);
        bytes.append(length, 2);
    } else {
        bytes.append(char(maskBit | 127));
        char length[8];
        qToBigEndian(size, length);
        bytes.append(length, 8);
    }
    if (!maskKey) {
        bytes.append(payload);
        return bytes;
    }
    char mask[4];
    // The key goes out big-endian and the payload is XORed with those same four bytes in order, so
    // a reader's mask[i % 4] undoes it.
    qToBigEndian(*maskKey, mask);
    bytes.append(mask, 4);
    const qsizetype start = bytes.size();
    bytes.append(payload);
    char* out = bytes.data() + start;
    for (qsizetype i = 0; i < payload.size(); ++i)
        out[i] = char(out[i] ^ mask[i % 4]);
    return bytes;
}

quint16 WebSocketFrame::answerToClose(const QByteArray& payload)
{
    // An empty payload carries no code and is answered with 1000; a single byte cannot hold the
    // two-byte code.
    if (payload.isEmpty())
        return 1000;
    if (payload.size() < 2)
        return 1002;
    const quint16 code = qFromBigEndian<quint16>(payload.constData());
    // Only 1000–1003, 1007–1011 and 3000–4999 are echoed back; any other code, such as 1005, is
    // answered with 1002.
    const bool allowed = (code >= 1000 && code <= 1003) || (code >= 1007 && code <= 1011) || (code >= 3000 && code <= 4999);
    return allowed ? code : 1002;
}
