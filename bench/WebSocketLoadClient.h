#pragma once

#include <QByteArray>
#include <cstdint>
#include <functional>
#include <vector>

// A load client for WebSocket servers that does not become the limit: one thread, epoll, plain
// ws:// connections, text frames only (what a realtime room speaks). Qt's QWebSocket spends more
// CPU per message than the relays it would measure.
class WebSocketLoadClient {
public:
    WebSocketLoadClient() = default;
    ~WebSocketLoadClient();
    WebSocketLoadClient(const WebSocketLoadClient&) = delete;
    WebSocketLoadClient& operator=(const WebSocketLoadClient&) = delete;

    // Opens count connections to ws://127.0.0.1:port<target>; false when one is refused.
    bool open(uint16_t port, const QByteArray& target, int count);
    int size() const { return int(m_connections.size()); }
    // One text message on a connection (masked, as a client's must be).
    void send(int connection, const QByteArray& text);
    // Waits at most timeoutMs for what arrives and hands each whole text message to onText.
    void poll(int timeoutMs, const std::function<void(int, const QByteArray&)>& onText);

private:
    struct Connection {
        int fd = -1;
        QByteArray in;
    };
    static bool upgrade(int fd, uint16_t port, const QByteArray& target, QByteArray& rest);
    void readFrames(int index, const std::function<void(int, const QByteArray&)>& onText);

    std::vector<Connection> m_connections;
    int m_epoll = -1;
};
