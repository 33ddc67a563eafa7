#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// One WebSocket frame from a client (RFC 6455 5.2), read from the front of what has arrived:
// masked as clients must, reserved bits clear, control frames whole and short, and a payload no
// longer than the caller allows, refused as soon as the header says so.
struct ClientFrame {
    enum class Result { incomplete, frame, refused };

    Result result = Result::incomplete;
    bool final = false;
    quint8 opcode = 0;
    QByteArray payload;      // unmasked
    qsizetype consumed = 0;  // bytes of the buffer the frame took
    quint16 closeCode = 0;   // when refused: 1002 or 1009
    QString reason;

    static ClientFrame read(QByteArrayView buffer, quint64 maxPayloadBytes);
};
