/*
 * Drives many WebSocket connections to a loopback server from one thread. open() connects each
 * socket, performs a blocking HTTP upgrade, and registers the socket with a single epoll instance
 * whose event data is the connection's position in m_connections. send() writes one masked text
 * frame. poll() first hands over bytes left from the upgrade, then waits on epoll and appends what
 * arrives to the connection's buffer. readFrames() cuts complete frames out of that buffer and
 * calls onText for text frames, keeping any partial tail for the next read. Connections are only
 * ever appended, so the indices stored in epoll stay valid until the destructor closes every
 * socket and the epoll descriptor.
 */
#include "WebSocketLoadClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The same four-byte mask is applied to every frame this client sends.
constexpr uint8_t maskKey[4] = {0x37, 0xfa, 0x21, 0x3d};

}

WebSocketLoadClient::~WebSocketLoadClient()
{
    for (const Connection& connection : m_connections)
        ::close(connection.fd);
    if (m_epoll >= 0)
        ::close(m_epoll);
}

// Reads until the blank line ending the response head, or until 64 KiB. Any bytes after the head
// go to rest, since the server may send its first frames in the same segment. Success is decided
// by the status line alone.
bool WebSocketLoadClient::upgrade(int fd, uint16_t port, const QByteArray& target, QByteArray& rest)
{
    const QByteArray request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port)
        + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: "
          "13\r\n\r\n";
    if (::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL) != request.size())
        return false;
    QByteArray head;
    char chunk[4096];
    while (!head.contains("\r\n\r\n") && head.size() < 65536) {
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        if (got <= 0)
            return false;
        head.append(chunk, got);
    }
    const qsizetype end = head.indexOf("\r\n\r\n") + 4;
    rest = head.mid(end);
    return head.startsWith("HTTP/1.1 101");
}

bool WebSocketLoadClient::open(uint16_t port, const QByteArray& target, int count)
{
    // The epoll instance is created once, so later calls to open() add to the same set.
    if (m_epoll < 0)
        m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
    for (int i = 0; i < count; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        Connection connection{fd, {}};
        // On failure only this socket is closed. Connections opened earlier in this call or in
        // earlier calls stay registered.
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || !upgrade(fd, port, target, connection.in)) {
            ::close(fd);
            return false;
        }
        epoll_event event{};
        event.events = EPOLLIN;
        // The index is taken before push_back, so it equals the position the connection is about
        // to occupy.
        event.data.u32 = uint32_t(m_connections.size());
        ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &event);
        m_connections.push_back(std::move(connection));
    }
    return true;
}

void WebSocketLoadClient::send(int connection, const QByteArray& text)
{
    QByteArray frame;
    // The extra 14 bytes cover the largest header: 2 fixed bytes, 8 length bytes and 4 mask bytes.
    frame.reserve(text.size() + 14);
    frame.append(char(0x81)); // a whole text message
    const qsizetype length = text.size();
    // The 0x80 bit marks the payload as masked. Lengths below 126 fit in the second byte. Lengths
    // up to 65535 use 126 followed by two big-endian bytes, so 300 becomes 0x01 0x2c. Anything
    // larger uses 127 followed by eight bytes.
    if (length < 126) {
        frame.append(char(0x80 | length));
    } else if (length < 65536) {
        frame.append(char(0x80 | 126));
        frame.append(char(length >> 8)).append(char(length & 0xff));
    } else {
        frame.append(char(0x80 | 127));
        for (int shift = 56; shift >= 0; shift -= 8)
            frame.append(char((quint64(length) >> shift) & 0xff));
    }
    frame.append(reinterpret_cast<const char*>(maskKey), 4);
    for (qsizetype i = 0; i < length; ++i)
        frame.append(char(text[i] ^ char(maskKey[i % 4])));
    ::send(m_connections[size_t(connection)].fd, frame.constData(), size_t(frame.size()), MSG_NOSIGNAL);
}

void WebSocketLoadClient::poll(int timeoutMs, const std::function<void(int, const QByteArray&)>& onText)
{
    // What arrived with an upgrade answer is handed over first.
    for (size_t i = 0; i < m_connections.size(); ++i) {
        if (!m_connections[i].in.isEmpty())
            readFrames(int(i), onText);
    }
    // At most 256 ready connections are served per call. Others stay ready, because EPOLLIN is
    // level-triggered here, and are picked up by the next poll.
    epoll_event events[256];
    const int ready = ::epoll_wait(m_epoll, events, 256, timeoutMs);
    char chunk[65536];
    for (int i = 0; i < ready; ++i) {
        const uint32_t index = events[i].data.u32;
        Connection& connection = m_connections[index];
        const ssize_t got = ::recv(connection.fd, chunk, sizeof chunk, MSG_DONTWAIT);
        // Zero or a negative result removes the socket from epoll but keeps its entry in the
        // vector, so other connections' indices do not shift.
        if (got <= 0) {
            ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, connection.fd, nullptr);
            continue;
        }
        connection.in.append(chunk, got);
        readFrames(int(index), onText);
    }
}

void WebSocketLoadClient::readFrames(int index, const std::function<void(int, const QByteArray&)>& onText)
{
    QByteArray& in = m_connections[size_t(index)].in;
    qsizetype at = 0;
    // Each pass needs the two fixed header bytes, then any extended length, then the whole
    // payload. If any of these is short, the loop stops and the bytes wait for the next read.
    for (;;) {
        if (in.size() - at < 2)
            break;
        const auto* bytes = reinterpret_cast<const uint8_t*>(in.constData() + at);
        const int opcode = bytes[0] & 0x0f;
        quint64 length = bytes[1] & 0x7f;
        qsizetype header = 2;
        if (length == 126) {
            if (in.size() - at < 4)
                break;
            length = (quint64(bytes[2]) << 8) | bytes[3];
            header = 4;
        } else if (length == 127) {
            if (in.size() - at < 10)
                break;
            length = 0;
            for (int k = 0; k < 8; ++k)
                length = (length << 8) | bytes[2 + k];
            header = 10;
        }
        if (quint64(in.size() - at - header) < length)
            break;
        // Frames with other opcodes are skipped but still consumed. For example, a buffer holding
        // 0x81 0x05 "hello" followed by one more byte delivers "hello", advances at to 7 and keeps
        // the one byte.
        if (opcode == 1) // servers send unmasked, unfragmented text here
            onText(index, in.mid(at + header, qsizetype(length)));
        at += header + qsizetype(length);
    }
    // Consumed bytes are removed once, after the loop, rather than after each frame.
    in.remove(0, at);
}
