// wumpets-backend: the local stand-in for the hosted backend.
//   wumpets-backend [--listen ADDR] [--port N] [--data-dir DIR] [--public-url URL]
//   wumpets-backend anon-key | codes add --tier N [--count K] | codes list | skins list
#include "BackendDatabase.h"
#include "BackendServer.h"
#include "CatalogueSeeder.h"
#include "DataDirectory.h"
#include "Platform/Log.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Self-pipe for signals: the handler writes to index 1 and the event loop watches index 0, so
// quitting happens outside the signal handler.
int signalPipe[2];

// Runs inside the signal handler, where only async-signal-safe calls such as write() are allowed;
// the byte only wakes the notifier, and its value means nothing.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

// SIGINT and SIGTERM end the event loop, so the server closes its sockets and files cleanly.
void quitOnSignals(QCoreApplication& app)
{
    // If the pair cannot be made, no handlers are installed and SIGINT and SIGTERM keep their
    // default action of ending the process at once.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    // Reads the byte the handler wrote so the descriptor stops being readable, then leaves the
    // event loop; exec() in serve returns, and main unwinds the server and the database.
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] {
        char byte;
        [[maybe_unused]] const auto read = ::read(signalPipe[0], &byte, 1);
        Log::line(QStringLiteral("shutting down"));
        app.quit();
    });
    // The handlers are installed only after the notifier exists, so a byte written by the first
    // signal is always picked up.
    struct sigaction action { };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls the signal interrupts resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// Prints to standard error with the program's name in front and yields exit status 1, so callers
// can write return fail(...).
int fail(const QString& message)
{
    std::fprintf(stderr, "wumpets-backend: %s\n", qPrintable(message));
    return 1;
}

// Seeds only a database with nothing in it, so restarts and admin commands against an existing
// folder leave the catalogue alone.
void seedIfNew(BackendDatabase& database, const DataDirectory& data)
{
    if (!database.isEmpty())
        return;
    const QStringList codes = CatalogueSeeder::seed(database, data.storageFolder());
    Log::line(QStringLiteral("New data folder %1: catalogue created.").arg(data.path()));
    // The seeder's list holds one code per tier, in order: index 0 is tier 1, index 1 is tier 2,
    // and so on.
    for (int tier = 1; tier <= codes.size(); ++tier)
        Log::line(QStringLiteral("Demo bonk code for tier %1: %2").arg(tier).arg(codes[tier - 1]));
}

// One line per code: the code, its tier, and either unused or redeemed followed by the stored
// redemption time.
int listCodes(const BackendDatabase& database)
{
    for (const BackendDatabase::Code& code : database.allCodes())
        Log::line(QStringLiteral("%1  tier %2  %3")
                      .arg(code.code)
                      .arg(code.tier)
                      .arg(code.redeemedAt.isEmpty() ? QStringLiteral("unused") : QStringLiteral("redeemed ") + code.redeemedAt));
    return 0;
}

int addCodes(BackendDatabase& database, const QCommandLineParser& parser)
{
    // --tier has no default, so leaving it out gives an empty value, toInt fails and the command
    // is refused; --count defaults to "1".
    bool tierOk = false, countOk = false;
    const int tier = parser.value(QStringLiteral("tier")).toInt(&tierOk);
    const int count = parser.value(QStringLiteral("count")).toInt(&countOk);
    if (!tierOk || tier < 1)
        return fail(QStringLiteral("codes add needs --tier N with N at least 1"));
    // For example, --count 0 and --count abc are refused, while --count 3 inserts three fresh
    // codes of the tier and prints each one as it is stored.
    if (!countOk || count < 1 || count > 10000)
        return fail(QStringLiteral("--count must be between 1 and 10000"));
    for (int i = 0; i < count; ++i) {
        const QString code = CatalogueSeeder::newCode();
        database.insertCode(code, tier);
        Log::line(code);
    }
    return 0;
}

int listSkins(const BackendDatabase& database)
{
    // The last columns note only exceptions: an inactive skin, or one whose lootboxEligible is set
    // to false; a skin with no value there counts as eligible.
    for (const BackendDatabase::SkinRow& row : database.allSkins()) {
        Log::line(QStringLiteral("%1  %2  %3  %4%5%6")
                      .arg(row.id, row.name, row.displayName, row.rarity, row.isActive ? QString() : QStringLiteral("  inactive"),
                          row.lootboxEligible.value_or(true) ? QString() : QStringLiteral("  not in loot boxes")));
    }
    return 0;
}

constexpr int serverBusyTimeoutMs = 200;

// Raises the open-file limit as far as the system allows, and leaves room under it for the
// database, the frames being read and the listening socket: past that many connections, new
// ones are refused instead of failing accept() over and over.
int connectionCapacity()
{
    // If the limit cannot be read, a fixed capacity of 960 is used.
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0)
        return 960;
    // Only the soft limit is raised, up to the hard limit; the second getrlimit reads back what
    // the system actually granted, in case setrlimit refused.
    if (files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
        ::getrlimit(RLIMIT_NOFILE, &files);
    }
    // 64 descriptors stay in reserve, and the result is kept between 16 and 4096. For example, a
    // soft limit of 1024 gives 960, and one of 524288 gives 4096.
    return int(qBound<rlim_t>(16, files.rlim_cur - 64, 4096));
}

// An inherited descriptor, taken only when it is a TCP socket that listens; -1 otherwise.
int listeningDescriptor(const QString& number)
{
    bool ok = false;
    const int fd = number.toInt(&ok);
    const auto option = [fd](int name) {
        int value = -1;
        socklen_t size = sizeof value;
        return ::getsockopt(fd, SOL_SOCKET, name, &value, &size) == 0 ? value : -1;
    };
    // Descriptors 0 to 2 are refused outright. Any other must be accepting connections, be a
    // stream socket and be IPv4 or IPv6; a failing getsockopt reads as -1 and fails every check.
    // Close-on-exec then keeps the descriptor out of processes this one starts.
    if (!ok || fd < 3 || option(SO_ACCEPTCONN) != 1 || option(SO_TYPE) != SOCK_STREAM
        || (option(SO_DOMAIN) != AF_INET && option(SO_DOMAIN) != AF_INET6))
        return -1;
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    return fd;
}

// The server's options, checked before anything is made on disk; the refusal's reason, or nothing.
std::optional<QString> readServerOptions(const QCommandLineParser& parser, BackendServer::Options& options)
{
    // setAddress returns false for text that is not an IP address, such as a host name.
    if (parser.isSet(QStringLiteral("listen")) && !options.address.setAddress(parser.value(QStringLiteral("listen"))))
        return QStringLiteral("--listen needs an IP address");
    // portOk starts true, so a missing --port passes and options.port keeps its default.
    bool portOk = true;
    if (parser.isSet(QStringLiteral("port")))
        options.port = quint16(parser.value(QStringLiteral("port")).toUInt(&portOk));
    // The range is checked on the text again because the quint16 cast wraps: 70000 would become
    // 4464 and pass unnoticed. An absent --port reads as 0 here and passes.
    if (!portOk || parser.value(QStringLiteral("port")).toUInt() > 65535)
        return QStringLiteral("--port needs a number from 0 to 65535");
    if (parser.isSet(QStringLiteral("listen-fd"))) {
        options.listenDescriptor = listeningDescriptor(parser.value(QStringLiteral("listen-fd")));
        if (options.listenDescriptor < 0)
            return QStringLiteral("--listen-fd needs the number of an inherited TCP socket that listens");
    }
    // This is an empty string when --public-url is not given.
    options.publicUrl = parser.value(QStringLiteral("public-url"));
    // Timeouts are given in seconds and stored in milliseconds. qMax lifts 0, negatives and
    // non-numbers (toInt gives 0) to 1 second, so --realtime-idle-timeout 0 becomes 1000 ms.
    if (parser.isSet(QStringLiteral("realtime-idle-timeout")))
        options.realtimeIdleTimeoutMs = qMax(1, parser.value(QStringLiteral("realtime-idle-timeout")).toInt()) * 1000;
    // Taken as given with no floor, so a non-number becomes 0.
    if (parser.isSet(QStringLiteral("redeem-failure-limit")))
        options.redeemFailureLimit = parser.value(QStringLiteral("redeem-failure-limit")).toInt();
    // Rates and per-address caps are floored at 1, so a value of 0 or a non-number still allows
    // one.
    if (parser.isSet(QStringLiteral("max-connections-per-address")))
        options.limits.maxConnectionsPerAddress = qMax(1, parser.value(QStringLiteral("max-connections-per-address")).toInt());
    if (parser.isSet(QStringLiteral("realtime-join-rate")))
        options.realtimeJoinsPerSecond = qMax(1, parser.value(QStringLiteral("realtime-join-rate")).toInt());
    if (parser.isSet(QStringLiteral("realtime-new-room-rate")))
        options.realtimeNewRoomsPerSecond = qMax(1, parser.value(QStringLiteral("realtime-new-room-rate")).toInt());
    if (parser.isSet(QStringLiteral("realtime-message-rate")))
        options.realtimeMessagesPerSecond = qMax(1, parser.value(QStringLiteral("realtime-message-rate")).toInt());
    // One value sets both the idle and the per-request timeout, so once it is given the two
    // separate defaults no longer apply.
    if (parser.isSet(QStringLiteral("http-idle-timeout")))
        options.limits.idleTimeoutMs = options.limits.requestTimeoutMs
            = qMax(1, parser.value(QStringLiteral("http-idle-timeout")).toInt()) * 1000;
    return std::nullopt;
}

// Options arrives as a copy, so the connection cap computed here stays local to this server.
int serve(DataDirectory& data, BackendDatabase& database, BackendServer::Options options)
{
    options.limits.maxConnections = connectionCapacity();
    BackendServer server(data, database, options);
    // listen() reports the port it bound, and 0 means it could not listen.
    const quint16 port = server.listen();
    if (port == 0)
        return fail(QStringLiteral("cannot listen on %1 port %2").arg(options.address.toString()).arg(options.port));
    Log::line(QStringLiteral("wumpets-backend listening on %1 (data in %2)").arg(server.publicUrl(), data.path()));
    // Runs until quitOnSignals calls quit(); its return value becomes the exit status.
    return QCoreApplication::exec();
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("wumpets-backend"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local backend for Wumpets: skins, bonk codes, frames and realtime rooms."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("listen"), QStringLiteral("Address to listen on (default 127.0.0.1)."), QStringLiteral("ADDR")},
        {QStringLiteral("port"), QStringLiteral("Port to listen on (default 54321; 0 picks a free one)."), QStringLiteral("N")},
        {QStringLiteral("data-dir"), QStringLiteral("Data folder (default $XDG_DATA_HOME/wumpets-backend)."), QStringLiteral("DIR")},
        {QStringLiteral("listen-fd"),
            QStringLiteral("Serve on an inherited socket that already listens (descriptor N) instead of --listen and --port."),
            QStringLiteral("N")},
        {QStringLiteral("public-url"), QStringLiteral("Base URL clients reach this server at (default from the listen address)."),
            QStringLiteral("URL")},
        {QStringLiteral("redeem-failure-limit"), QStringLiteral("Failed redemptions allowed per client in 10 minutes (default 10)."),
            QStringLiteral("N")},
        {QStringLiteral("realtime-idle-timeout"), QStringLiteral("Seconds without data before a realtime socket is closed (default 60)."),
            QStringLiteral("S")},
        {QStringLiteral("realtime-join-rate"), QStringLiteral("Channel joins allowed per client address per second (default 20)."),
            QStringLiteral("N")},
        {QStringLiteral("realtime-new-room-rate"),
            QStringLiteral("Joins of rooms nobody is in, allowed per second from all addresses together (default 50)."),
            QStringLiteral("N")},
        {QStringLiteral("realtime-message-rate"), QStringLiteral("Messages one realtime socket may send per second (default 100)."),
            QStringLiteral("N")},
        {QStringLiteral("max-connections-per-address"), QStringLiteral("Open connections allowed per client address (default 64)."),
            QStringLiteral("N")},
        {QStringLiteral("http-idle-timeout"),
            QStringLiteral("Seconds an idle HTTP connection stays open, and a request may take (default 30 and 15)."), QStringLiteral("S")},
        {QStringLiteral("tier"), QStringLiteral("codes add: the tier the codes unlock."), QStringLiteral("N")},
        {QStringLiteral("count"), QStringLiteral("codes add: how many codes (default 1)."), QStringLiteral("K"), QStringLiteral("1")},
    });
    parser.addPositionalArgument(
        QStringLiteral("command"), QStringLiteral("anon-key, codes add, codes list or skins list; none to serve."));
    // process() handles --help itself and exits on unknown options or missing option values before
    // anything below runs.
    parser.process(app);

    const QStringList command = parser.positionalArguments();
    BackendServer::Options options;
    // Server options are read and checked only when serving, before the data folder is opened or
    // made; admin commands ignore them.
    if (command.isEmpty()) {
        if (const std::optional<QString> refusal = readServerOptions(parser, options))
            return fail(*refusal);
    }
    // Any std::exception from opening the data folder, the database or a command ends the program
    // with status 1.
    try {
        DataDirectory data(
            parser.isSet(QStringLiteral("data-dir")) ? parser.value(QStringLiteral("data-dir")) : DataDirectory::defaultPath());
        // Serving waits only briefly for a lock an admin command holds (and answers 503); the
        // admin commands may wait longer for the server.
        BackendDatabase database(data.databaseFile(), command.isEmpty() ? serverBusyTimeoutMs : 5000);
        // Runs for admin commands too, so even codes list on a new folder first creates the
        // catalogue and logs the demo codes.
        seedIfNew(database, data);

        if (command.isEmpty()) {
            // Signal handlers are installed only for serving; admin commands end on their own.
            quitOnSignals(app);
            return serve(data, database, options);
        }
        // Commands match word for word. Anything else, such as codes alone, is reported as
        // unknown.
        if (command == QStringList{QStringLiteral("anon-key")}) {
            // The key goes straight to standard output with nothing around it, so a script can
            // capture it.
            std::printf("%s\n", data.anonKey().constData());
            return 0;
        }
        if (command == QStringList{QStringLiteral("codes"), QStringLiteral("add")})
            return addCodes(database, parser);
        if (command == QStringList{QStringLiteral("codes"), QStringLiteral("list")})
            return listCodes(database);
        if (command == QStringList{QStringLiteral("skins"), QStringLiteral("list")})
            return listSkins(database);
        return fail(QStringLiteral("unknown command \"%1\"; see --help").arg(command.join(QLatin1Char(' '))));
    } catch (const std::exception& error) {
        return fail(QString::fromUtf8(error.what()));
    }
}
