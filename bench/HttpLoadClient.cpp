/*
 * Puts HTTP/1.1 keep-alive load on a loopback server from one thread. run opens the connections,
 * sends one request on each and waits on epoll; every read is appended to that connection's
 * Answer, answerComplete cuts whole answers out by the head's Content-Length, and each whole
 * answer is counted and answered at once with the next request. fetch uses the same framing on one
 * blocking connection to return a single body. An epoll event carries the socket's index in
 * sockets, which is also its index in answers.
 */
#include "HttpLoadClient.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string_view>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

int connectTo(uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    // Without TCP_NODELAY, Nagle's algorithm could hold back a small request until the previous
    // answer's segments are acknowledged, which would add delay to every round trip.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

// What is known of the answer being read on a connection.
struct Answer {
    QByteArray buffer;
    int64_t total = -1; // head and body, once the head is complete
    bool ok = false;
};

// Reads what arrived; true once a whole answer is in (it is then removed from the buffer).
bool answerComplete(Answer& answer)
{
    // The head is parsed once per answer; total stays set while the body is still arriving.
    if (answer.total < 0) {
        const qsizetype end = answer.buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return false;
        // Lowercased, so a "Content-Length" header in any case is found. A head without one counts
        // as a body of 0 bytes.
        const QByteArray head = answer.buffer.left(end).toLower();
        answer.ok = head.startsWith("http/1.1 200");
        const qsizetype at = head.indexOf("content-length:");
        // 15 is the length of "content-length:". Example: a head ending at offset 36 with
        // "Content-Length: 42" gives total = 36 + 4 + 42 = 82.
        const int64_t length = at < 0 ? 0 : head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toLongLong();
        answer.total = end + 4 + length;
    }
    if (answer.buffer.size() < answer.total)
        return false;
    // Only this answer's bytes are dropped; anything after them stays in the buffer for the next
    // answer.
    answer.buffer.remove(0, answer.total);
    answer.total = -1;
    return true;
}

}

HttpLoadClient::Result HttpLoadClient::run(uint16_t port, const QByteArray& request, int connections, int seconds)
{
    const int poll = ::epoll_create1(EPOLL_CLOEXEC);
    std::vector<int> sockets;
    std::vector<Answer> answers(static_cast<size_t>(connections));
    for (int i = 0; i < connections; ++i) {
        const int fd = connectTo(port);
        if (fd < 0)
            continue;
        epoll_event event{};
        event.events = EPOLLIN;
        // The index is taken before push_back, so a failed connect leaves no gap between sockets
        // and answers.
        event.data.u32 = uint32_t(sockets.size());
        ::epoll_ctl(poll, EPOLL_CTL_ADD, fd, &event);
        sockets.push_back(fd);
        ::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL);
    }
    Result result;
    std::vector<epoll_event> events(sockets.size() + 1);
    std::vector<char> chunk(256 * 1024);
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::seconds(seconds);
    size_t open = sockets.size();
    while (open > 0 && std::chrono::steady_clock::now() < end) {
        // The 100 ms timeout lets the deadline be checked even when every connection is quiet.
        const int ready = ::epoll_wait(poll, events.data(), int(events.size()), 100);
        for (int i = 0; i < ready; ++i) {
            const uint32_t index = events[size_t(i)].data.u32;
            const int fd = sockets[index];
            const ssize_t got = ::recv(fd, chunk.data(), chunk.size(), 0);
            // Zero means the server closed the connection, negative a read error; either way the
            // connection stops taking part, but its socket is only closed after the loop.
            if (got <= 0) {
                ::epoll_ctl(poll, EPOLL_CTL_DEL, fd, nullptr);
                ++result.failures;
                --open;
                continue;
            }
            Answer& answer = answers[index];
            answer.buffer.append(chunk.data(), got);
            // A loop, since one read may complete more than one answer.
            while (answerComplete(answer)) {
                ++result.requests;
                if (!answer.ok)
                    ++result.failures;
                ::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL);
            }
        }
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Example: 50,000 answers over 5.0 s give 10,000 requests a second.
    result.requestsPerSecond = double(result.requests) / elapsed;
    for (const int fd : sockets)
        ::close(fd);
    ::close(poll);
    return result;
}

QByteArray HttpLoadClient::fetch(uint16_t port, const QByteArray& request)
{
    const int fd = connectTo(port);
    if (fd < 0)
        return {};
    ::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL);
    Answer answer;
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        if (got <= 0)
            break;
        answer.buffer.append(chunk, got);
        // Copied before answerComplete removes the answer's bytes from the buffer.
        const QByteArray whole = answer.buffer;
        if (answerComplete(answer)) {
            ::close(fd);
            // The body is what followed the head, up to the length the head gave.
            const qsizetype bodyStart = whole.indexOf("\r\n\r\n") + 4;
            // Example: 90 bytes read, an answer of 82 leaving 8, body starting at 40: mid(40, 42).
            return answer.ok ? whole.mid(bodyStart, whole.size() - answer.buffer.size() - bodyStart) : QByteArray();
        }
    }
    ::close(fd);
    return {};
}
