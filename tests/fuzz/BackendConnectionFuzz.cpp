// The whole backend as a client reaches it: the input is the bytes of one connection (request
// heads, bodies, a WebSocket upgrade and the frames after it), sent to a real server in this
// process on loopback, over a real SQLite catalogue. Whatever the bytes, the server answers a
// normal request afterwards. (The request guard, the HTTP server, the REST and redeem routes and
// the realtime connection are all on the way.)
#include "FuzzBackend.h"
#include "FuzzMain.h"
#include "Platform/Log.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpSocket>

namespace {

struct Backend : FuzzBackend {
    // Sends the bytes on a connection of their own and lets the server work on them until it
    // closes the connection or a few milliseconds pass; true when an answer came.
    QByteArray exchange(const QByteArray& bytes, int waitMs)
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (!socket.waitForConnected(1000))
            return {};
        socket.write(bytes);
        const QDeadlineTimer deadline(waitMs);
        QByteArray answer;
        while (!deadline.hasExpired() && socket.state() == QAbstractSocket::ConnectedState) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            answer += socket.readAll();
        }
        socket.abort();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents(); // the server sees the end
        return answer;
    }
};

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ensureApplication();
    static Backend backend;
    FUZZ_CHECK(backend.port != 0);
    backend.exchange(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), 5);
    static int runs = 0;
    if (++runs % 100 == 0) {
        const QByteArray answer = backend.exchange("GET /rest/v1/skins?id=eq.Bonk_tier_1&select=id HTTP/1.1\r\nHost: f\r\napikey: "
                + backend.data.anonKey() + "\r\nConnection: close\r\n\r\n",
            2000);
        FUZZ_CHECK(answer.startsWith("HTTP/1.1 200"));
    }
    return 0;
}
