#pragma once

#include <QByteArray>
#include <QTcpServer>
#include <QTimer>

// Answers every connection on loopback with fixed bytes, for what a real HTTP server will not
// do on demand: a body cut short (the connection closes after the bytes) or an answer dripped
// one byte at a time, never finishing.
class RawHttpServer : public QTcpServer {
public:
    enum class Then { close, drip };

    // delayMs: how long each answer waits before its first byte.
    RawHttpServer(QByteArray bytes, Then then, int delayMs = 0);
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }

private:
    void answer(QTcpSocket* socket);

    QByteArray m_bytes;
    Then m_then;
    int m_delayMs;
};
