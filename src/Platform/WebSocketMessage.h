#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// A WebSocket's data frames joined into messages (RFC 6455 5.4): a text or binary frame begins
// one, continuations add to it, its final frame ends it; a whole text message must be UTF-8.
// Control frames are the reader's own business.
class WebSocketMessage {
public:
    struct Step {
        enum class Kind { more, text, binary, refused };
        Kind kind = Kind::more;
        QString text; // a whole text message
        QByteArray bytes; // a whole binary message
        quint16 closeCode = 0; // refused: 1002 or 1007
        QString reason;
    };

    // One data frame: opcode 0 (continuation), 1 (text) or 2 (binary); others are refused.
    Step add(quint8 opcode, bool final, QByteArray payload);
    // What the message under way holds so far, for the reader's bound.
    qsizetype size() const { return m_bytes.size(); }
    void clear();

private:
    QByteArray m_bytes;
    std::optional<quint8> m_opcode;
};
