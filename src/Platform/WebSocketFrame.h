#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

// One WebSocket frame (RFC 6455 5.2), read from the front of what has arrived: masked when a
// client sent it and unmasked when a server did, reserved bits clear, control frames whole and
// short, and a payload no longer than the reader allows, refused as soon as the header says so.
struct WebSocketFrame {
    enum class Result { incomplete, frame, refused };
    enum class Sender { client, server };

    Result result = Result::incomplete;
    bool final = false;
    quint8 opcode = 0;
    QByteArray payload; // unmasked
    qsizetype consumed = 0; // bytes of the buffer the frame took
    quint16 closeCode = 0; // when refused: 1002 or 1009
    QString reason;

    static WebSocketFrame read(QByteArrayView buffer, quint64 maxPayloadBytes, Sender sender);
    // The code a close frame's payload is answered with: the peer's code when a peer may send it
    // (RFC 6455 7.4), 1000 when it has none, 1002 for one byte or a reserved code.
    static quint16 answerToClose(const QByteArray& payload);
    // One whole frame as its sender writes it: a server's unmasked, a client's masked with maskKey.
    static QByteArray write(quint8 opcode, const QByteArray& payload, std::optional<quint32> maskKey = std::nullopt);
};
