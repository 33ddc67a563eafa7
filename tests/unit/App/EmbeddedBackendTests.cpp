// The local backend the application finds or starts: its key goes only to a server of this user,
// and the backend started here comes back on the same address if it ends.
#include "App/EmbeddedBackend.h"
#include "EventWait.h"
#include "HttpClient.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <csignal>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A private data home with the user's backend key in it, as after an earlier start.
struct DataHome {
    // Runs the backend's key command on a temporary data folder, so each test starts with its own
    // data home and the key that folder holds.
    DataHome()
    {
        // Points XDG_DATA_HOME at the temporary folder for this whole process, so any code that
        // finds its data through that variable uses this folder.
        qputenv("XDG_DATA_HOME", folder.path().toUtf8());
        QProcess keyCommand;
        keyCommand.start(QStringLiteral(WUMPETS_BACKEND_PATH), {"--data-dir", folder.filePath("wumpets-backend"), "anon-key"});
        keyCommand.waitForFinished(10000);
        // The key is the last line of the command's trimmed output, so any lines printed before it
        // are ignored.
        key = keyCommand.readAllStandardOutput().trimmed().split('\n').last();
    }
    QTemporaryDir folder;
    QByteArray key;
};

int skinsStatus(const QString& url, const QByteArray& key)
{
    HttpClient http;
    // Asks for the "cat" skin row with the key in the apikey header; only the HTTP status is
    // returned.
    return http.get(QUrl(url + "/rest/v1/skins?select=id&id=eq.cat"), {{"apikey", key}}).status;
}

}

TEST(EmbeddedBackend, AnotherAccountsServerOnTheDefaultPortIsSentNothing)
{
    // The child below drops to another user id with setuid, which needs root.
    if (::getuid() != 0)
        GTEST_SKIP() << "making a server of another account needs root";
    DataHome home;
    // The other account's server: it counts every byte it is sent until told to stop.
    int portPipe[2], donePipe[2], countPipe[2];
    // Each pipe() returns 0 or -1, so the OR is 0 only when all three succeed; all three are
    // called in any case.
    ASSERT_EQ(::pipe(portPipe) | ::pipe(donePipe) | ::pipe(countPipe), 0);
    const pid_t other = ::fork();
    if (other == 0) {
        ::close(donePipe[1]); // the end of the test is the parent's to say
        // The group is dropped first, because once setuid gives up root, setgid would be refused.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The zeroed port asks the kernel for a free one; getsockname then reads back the port it
        // chose.
        socklen_t size = sizeof address;
        ::bind(listener, reinterpret_cast<sockaddr*>(&address), size);
        ::listen(listener, 16);
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
        const quint16 port = ntohs(address.sin_port);
        // The port goes to the parent as the raw bytes of a quint16, and the parent reads exactly
        // that many.
        [[maybe_unused]] auto written = ::write(portPipe[1], &port, sizeof port);
        long received = 0;
        pollfd watched[2] = {{listener, POLLIN, 0}, {donePipe[0], POLLIN, 0}};
        // Serves connections until the parent closes its end of donePipe, or until 20 s pass with
        // no activity.
        while (::poll(watched, 2, 20000) > 0 && !(watched[1].revents & (POLLIN | POLLHUP))) {
            const int connection = ::accept(listener, nullptr, nullptr);
            char bytes[4096];
            pollfd one{connection, POLLIN, 0};
            // Reads until the peer closes or stays silent for 1 s, adding each chunk to the count.
            while (::poll(&one, 1, 1000) > 0) {
                const ssize_t got = ::read(connection, bytes, sizeof bytes);
                if (got <= 0)
                    break;
                received += got;
                // 40 is the full length of this reply: headers plus the two-byte body "[]".
                [[maybe_unused]] auto answered = ::write(connection, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n[]", 40);
            }
            ::close(connection);
        }
        // Reports the total to the parent, which expects 0: the backend should send this server
        // nothing at all.
        written = ::write(countPipe[1], &received, sizeof received);
        ::_exit(0);
    }
    ::close(donePipe[0]);
    quint16 port = 0;
    ASSERT_EQ(::read(portPipe[0], &port, sizeof port), ssize_t(sizeof port));
    EXPECT_FALSE(EmbeddedBackend::listenerIsOurs(port));

    std::optional<EmbeddedBackend::Endpoint> endpoint;
    {
        // The inner block ends the backend before the other server is told to stop, so anything
        // sent while it was alive is counted.
        EmbeddedBackend backend(QStringLiteral(WUMPETS_BACKEND_PATH), port);
        endpoint = backend.start(home.folder.filePath("backend.log"));
        ASSERT_TRUE(endpoint);
        // Our own backend instead, on an address of its own.
        EXPECT_NE(endpoint->url, QStringLiteral("http://127.0.0.1:%1").arg(port));
        EXPECT_EQ(skinsStatus(endpoint->url, endpoint->anonKey.toLatin1()), 200);
    }
    ::close(donePipe[1]);
    long received = -1;
    ASSERT_EQ(::read(countPipe[0], &received, sizeof received), ssize_t(sizeof received));
    ::waitpid(other, nullptr, 0);
    EXPECT_EQ(received, 0);
}

TEST(EmbeddedBackend, TheUsersOwnBackendOnTheDefaultPortIsUsed)
{
    DataHome home;
    QProcess running;
    running.setProcessChannelMode(QProcess::MergedChannels);
    // Port 0 lets the backend choose one; merged channels find the listening line whichever stream
    // it is written to.
    running.start(QStringLiteral(WUMPETS_BACKEND_PATH), {"--data-dir", home.folder.filePath("wumpets-backend"), "--port", "0"});
    QByteArray output;
    ASSERT_TRUE(waitUntil(
        [&] {
            // readAll returns only new bytes, so they are collected until the whole phrase has
            // arrived.
            output += running.readAll();
            return output.contains(" listening on ");
        },
        10000));
    const qsizetype at = output.indexOf("127.0.0.1:") + 10;
    const quint16 port = quint16(output.mid(at, output.indexOf(' ', at) - at).toUInt());
    EXPECT_TRUE(EmbeddedBackend::listenerIsOurs(port));

    EmbeddedBackend backend(QStringLiteral(WUMPETS_BACKEND_PATH), port);
    const std::optional<EmbeddedBackend::Endpoint> endpoint = backend.start(home.folder.filePath("backend.log"));
    ASSERT_TRUE(endpoint);
    EXPECT_EQ(endpoint->url, QStringLiteral("http://127.0.0.1:%1").arg(port));
    // A process id of 0 shows start reused the running backend rather than launching one.
    EXPECT_EQ(backend.processId(), 0); // none started
    running.terminate();
    running.waitForFinished();
}

TEST(EmbeddedBackend, ABackendThatEndsIsStartedAgainOnTheSameAddress)
{
    DataHome home;
    EmbeddedBackend backend(QStringLiteral(WUMPETS_BACKEND_PATH), 1); // nothing listens on port 1
    // After each exit the restart waits 300 ms, then 600 ms; the log lines checked below name
    // these as 0.3 s and 0.6 s.
    backend.setRestartDelays({300, 600});
    testing::internal::CaptureStdout();
    const std::optional<EmbeddedBackend::Endpoint> endpoint = backend.start(home.folder.filePath("backend.log"));
    ASSERT_TRUE(endpoint);
    const QByteArray key = endpoint->anonKey.toLatin1();
    EXPECT_EQ(skinsStatus(endpoint->url, key), 200);

    // Two rounds, so both restart delays in the list are used.
    for (int round = 0; round < 2; ++round) {
        const qint64 first = backend.processId();
        ASSERT_GT(first, 0);
        ::kill(pid_t(first), SIGKILL);
        // Waits for a new, nonzero process id, which shows that a restarted backend replaced the
        // killed one.
        ASSERT_TRUE(waitUntil([&] { return backend.processId() != first && backend.processId() != 0; }, 5000)) << round;
        // The address was never free: asked at once, answered once the backend is back.
        EXPECT_EQ(skinsStatus(endpoint->url, key), 200) << round;
    }
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("starting it again in 0.3 s"), std::string::npos) << log;
    EXPECT_NE(log.find("starting it again in 0.6 s"), std::string::npos) << log;
}
