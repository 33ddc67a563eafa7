/*
 * Tests HttpAccess against local servers, and AppConfig against config files it writes itself.
 * ScriptedServer answers each path with a set reply. RawHttpServer sends fixed bytes and then
 * closes or sends the rest slowly, and a python child process sends a body that never ends.
 * Together they check time limits, rejected schemes, short bodies, redirect limits and the size
 * cap, each by its exact error text. The AppConfig tests write config.json in a temporary
 * directory and check which values take effect, what warning goes to stdout, and that anything
 * other than a small regular file falls back to the defaults.
 */
#include "Platform/AppConfig.h"
#include "Platform/HttpAccess.h"
#include "QtPrinters.h"
#include "RawHttpServer.h"
#include "Sanitizers.h"
#include "ScriptedServer.h"
#include "TaskRunner.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

TEST(HttpAccess, ASlowReplyEndsAtTheTimeoutAndHttpErrorsAreAnswers)
{
    ScriptedServer server;
    server.on("/slow", {200, "late", "text/plain", 2000});
    server.on("/gone", {410, "gone", "text/plain"});
    HttpAccess http;
    // The 200 passed to get is far shorter than the delay set for /slow, so the request must end
    // with the timeout message.
    const auto slow = run(http.get(QUrl(server.url() + "/slow"), {}, 200));
    EXPECT_EQ(slow.error, "The server did not answer in time");

    // An HTTP error status still counts as an answer: ok() is true and the body comes back, and
    // only isSuccess() reports the 410.
    const auto gone = run(http.get(QUrl(server.url() + "/gone")));
    ASSERT_TRUE(gone.ok()) << gone.error.toStdString();
    EXPECT_EQ(gone.value->status, 410);
    EXPECT_EQ(gone.value->body, "gone");
    EXPECT_FALSE(gone.value->isSuccess());

    // Other schemes, and http with no host, are all rejected with a message naming the allowed
    // schemes.
    for (const char* url : {"file:///etc/hostname", "ftp://127.0.0.1/x", "data:text/plain,hi", "http:///nohost"})
        EXPECT_TRUE(run(http.get(QUrl(QString::fromUtf8(url)))).error.contains("http and https")) << url;
}

TEST(HttpAccess, ABodyCutShortOrDrippedOrRedirectedAwayIsAFailure)
{
    // The head promises 1000 bytes. The servers below send 10 of them and close, or send the rest
    // slowly.
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 1000\r\n\r\n";
    RawHttpServer cut(head + QByteArray(10, 'x'), RawHttpServer::Then::close);
    RawHttpServer drip(head, RawHttpServer::Then::drip);
    ScriptedServer away;
    // The redirect target uses a scheme that must not be followed.
    away.on("/moved", {302, "", "text/plain", 0, "ftp://127.0.0.1/frame.png"});
    HttpAccess http;

    const auto cutShort = run(http.get(QUrl(cut.url() + "/frame.png")));
    EXPECT_FALSE(cutShort.ok());
    EXPECT_FALSE(cutShort.error.isEmpty());
    // The 400 limit covers the whole request, so a body that keeps trickling in still fails.
    const auto dripped = run(http.get(QUrl(drip.url() + "/frame.png"), {}, 400));
    EXPECT_EQ(dripped.error, "The server did not answer in time");
    const auto moved = run(http.get(QUrl(away.url() + "/moved")));
    EXPECT_EQ(moved.error, "Refused a redirect to ftp://127.0.0.1/frame.png: only http and https are followed");
}

namespace {

// VmHWM is the process's peak resident size in kB. For "VmHWM:   12345 kB", the code trims the
// text after the colon and takes the first word, 12345. The result is 0 if the line is not there.
qint64 peakResidentKiB()
{
    QFile status("/proc/self/status");
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

}

TEST(HttpAccess, AnEndlessBodyIsCutAtItsBoundWithoutBeingHeld)
{
    // Another process, sending as fast as the socket takes, with no length: only what arrives can
    // tell. (A server in this process would share our loop and never outrun Qt's reader.)
    QProcess flood;
    // The child binds a free port, prints it, accepts one connection and reads the request. It
    // then sends a head with no length that closes the connection, followed by 256 KiB chunks
    // without end.
    flood.start("python3",
        {"-c",
            "import socket\n"
            "s = socket.create_server(('127.0.0.1', 0))\n"
            "print(s.getsockname()[1], flush=True)\n"
            "c, _ = s.accept()\n"
            "c.recv(65536)\n"
            "c.sendall(b'HTTP/1.1 200 OK\\r\\nConnection: close\\r\\n\\r\\n')\n"
            "chunk = b'x' * 262144\n"
            "while True: c.sendall(chunk)\n"});
    ASSERT_TRUE(flood.waitForReadyRead(5000));
    // The first line the child prints is its port.
    const QString port = QString::fromLatin1(flood.readLine().trimmed());
    HttpAccess http;
    const qint64 before = peakResidentKiB();
    // A 30 s limit and a 512 KiB cap, so the size cap must stop the download long before the time
    // limit.
    const auto endless = run(http.get(QUrl("http://127.0.0.1:" + port + "/hat.png"), {}, 30'000, 512 * 1024));
    EXPECT_EQ(endless.error, "The download is larger than 0.5 MiB and was stopped");
    if (residentMemoryIsMeaningful) {
        // If peak memory grows by less than 8 MiB, the body was dropped as it arrived rather than
        // kept.
        EXPECT_LT(peakResidentKiB() - before, 8 * 1024);
    }
    // The child loops forever, so it has to be killed.
    flood.kill();
    flood.waitForFinished();
}

TEST(HttpAccess, ARedirectChainIsBoundedInHopsAndInTime)
{
    // Every hop redirects to /again on the same server, so the chain never ends.
    const QByteArray loop = "HTTP/1.1 302 Found\r\nLocation: /again\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    RawHttpServer quick(loop, RawHttpServer::Then::close);
    RawHttpServer slow(loop, RawHttpServer::Then::close, 100);
    HttpAccess http;

    testing::internal::CaptureStdout();
    const auto endless = run(http.get(QUrl(quick.url() + "/start")));
    const std::string log = testing::internal::GetCapturedStdout();
    // The refusal must appear both as the returned error and in the log on stdout.
    const QString refusal = "Stopped following redirects from " + quick.url() + "/start after 5";
    EXPECT_EQ(endless.error, refusal);
    EXPECT_NE(log.find(refusal.toStdString()), std::string::npos) << log;

    // Each hop is quick; the chain as a whole is not.
    EXPECT_EQ(run(http.get(QUrl(slow.url() + "/start"), {}, 350)).error, "The server did not answer in time");
}

TEST(AppConfig, FileValuesOverrideTheDefaultsAndBadFilesChangeNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("config.json");
    // With no file present, load returns the built-in defaults.
    const AppConfig defaults = AppConfig::load(path);
    EXPECT_EQ(defaults.backendURL, "http://127.0.0.1:54321");
    EXPECT_TRUE(defaults.anonKey.isEmpty());
    EXPECT_FALSE(defaults.namesBackend); // the application runs its own
    EXPECT_EQ(defaults.backendDescription(), "Backend: this computer's own, at http://127.0.0.1:54321");
    // The line says what became of the local backend: it could not start, or it ended meanwhile.
    AppConfig failed = defaults;
    // When localBackendProblem is set, the description says the backend is not running instead of
    // giving its address.
    failed.localBackendProblem = "The local backend could not start: no room. Its log: /l";
    EXPECT_EQ(failed.backendDescription(),
        "Backend: this computer's own is not running. The local backend could not start: no room. Its log: /l");
    AppConfig ended = defaults;
    ended.localBackendEnding = "It ended at 06:01: killed. Flumbo Zomps starts it again by itself; its log: /l";
    EXPECT_EQ(ended.backendDescription(),
        "Backend: this computer's own, at http://127.0.0.1:54321. It ended at 06:01: killed. Flumbo Zomps starts it again by itself; its "
        "log: /l");

    const auto write = [&](const QByteArray& text) {
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(text);
    };
    // The trailing slash of the URL is dropped, while the number given for webSiteDomain is
    // rejected with a warning and the default is kept.
    write(R"({"backendURL":"https://example.supabase.co/","anonKey":"k","webSiteDomain":7})");
    testing::internal::CaptureStdout();
    const AppConfig custom = AppConfig::load(path);
    const std::string warning = testing::internal::GetCapturedStdout();
    EXPECT_EQ(custom.backendURL, "https://example.supabase.co");
    EXPECT_EQ(custom.anonKey, "k");
    EXPECT_TRUE(custom.namesBackend);
    EXPECT_EQ(custom.backendDescription(), "Backend: https://example.supabase.co (set in config.json)");
    EXPECT_EQ(custom.webSiteDomain, defaults.webSiteDomain);
    EXPECT_NE(warning.find("\"webSiteDomain\" must be a string"), std::string::npos) << warning;
    EXPECT_EQ(warning.find("\"k\""), std::string::npos); // the key is never printed

    write(R"({"anonKey":"k"})"); // a key alone names no backend
    EXPECT_FALSE(AppConfig::load(path).namesBackend);

    // Each of these backend URLs is rejected with a warning, which leaves the default backend in
    // place and namesBackend false.
    for (const QByteArray& unusable : {QByteArray(""), QByteArray("/"), QByteArray("file:///etc"), QByteArray("http://")}) {
        write(R"({"anonKey":"k","backendURL":")" + unusable + R"("})");
        testing::internal::CaptureStdout();
        const AppConfig fallback = AppConfig::load(path);
        EXPECT_NE(testing::internal::GetCapturedStdout().find("must be an http or https address"), std::string::npos) << unusable.data();
        EXPECT_EQ(fallback.backendURL, defaults.backendURL) << unusable.data();
        EXPECT_FALSE(fallback.namesBackend) << unusable.data();
    }

    // A file that is not JSON changes nothing, and a message says the default configuration is
    // used.
    write("{ not json");
    testing::internal::CaptureStdout();
    EXPECT_EQ(AppConfig::load(path).backendURL, defaults.backendURL);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("using the default configuration"), std::string::npos);
}

TEST(AppConfig, OnlyASmallRegularFileIsRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("config.json");
    const QByteArray name = QFile::encodeName(path);
    const struct {
        const char* what;
        std::function<void()> make;
        const char* line;
    } cases[] = {
        {"a FIFO nobody writes to", [&] { ASSERT_EQ(::mkfifo(name.constData(), 0600), 0); }, "not a regular file"},
        {"a link to an endless device", [&] { ASSERT_TRUE(QFile::link("/dev/zero", path)); }, "not a regular file"},
        {"a folder", [&] { ASSERT_TRUE(QDir().mkdir(path)); }, "not a regular file"},
        {"a huge file",
            [&] {
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(QByteArray(100 * 1024, ' ') + "{}");
            },
            "larger than 64 KiB"},
    };
    // Both the file and the directory are removed, so each case starts with nothing at the path.
    for (const auto& testCase : cases) {
        QFile::remove(path);
        QDir().rmdir(path);
        testCase.make();
        testing::internal::CaptureStdout();
        const AppConfig config = AppConfig::load(path);
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(config.backendURL, "http://127.0.0.1:54321") << testCase.what;
        EXPECT_NE(output.find(testCase.line), std::string::npos) << testCase.what << ": " << output;
        // Exactly one line of output per rejected file.
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    }
}
