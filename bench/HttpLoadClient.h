#pragma once

#include <QByteArray>
#include <cstdint>

// A load client for HTTP servers that does not become the limit: one thread, epoll, a number of
// keep-alive connections each with one request in flight, answers read by their Content-Length.
class HttpLoadClient {
public:
    struct Result {
        double requestsPerSecond = 0;
        int64_t requests = 0;
        int64_t failures = 0; // answers other than 200, or connections the server closed
    };

    // request: the whole request bytes, sent again on each connection after each answer.
    static Result run(uint16_t port, const QByteArray& request, int connections, int seconds);
    // One request on a connection of its own; the answer's body, or nothing on a failure.
    static QByteArray fetch(uint16_t port, const QByteArray& request);
};
