/*
 * Installs handlers for SIGTERM, SIGINT and SIGHUP that write the signal number as one byte into a
 * socket pair. A socket notifier on the other end reads those bytes on the main thread, logs each
 * signal's name and emits received for it. The destructor restores default handling and closes
 * both ends.
 */
#include "App/SessionEndSignals.h"

#include "Platform/Log.h"

#include <QSocketNotifier>
#include <array>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

std::array<int, 2> pipeEnds = {-1, -1};
constexpr std::array handled = {SIGTERM, SIGINT, SIGHUP};

// Runs inside the signal: only async-signal-safe calls.
void onSignal(int signal)
{
    // errno is saved and restored because write may change it, and the interrupted code may be
    // reading it.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[0], &byte, 1);
    errno = saved;
}

const char* nameOf(int signal)
{
    switch (signal) {
    case SIGTERM:
        return "SIGTERM";
    case SIGINT:
        return "SIGINT";
    case SIGHUP:
        return "SIGHUP";
    }
    return "a signal";
}

}

SessionEndSignals::SessionEndSignals(QObject* parent)
    : QObject(parent)
{
    // The sockets are non-blocking, so a full buffer makes the handler's write fail instead of
    // hanging inside the signal, and the read loop stops once the socket is drained.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pipeEnds.data()) != 0) {
        Log::line(QStringLiteral("Could not watch for the end of the session; logging out will not pay back an unopened box"));
        return;
    }
    m_notifier = new QSocketNotifier(pipeEnds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SessionEndSignals::readPipe);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : handled)
        ::sigaction(signal, &action, nullptr);
}

SessionEndSignals::~SessionEndSignals()
{
    for (const int signal : handled)
        std::signal(signal, SIG_DFL);
    for (int& end : pipeEnds) {
        if (end >= 0)
            ::close(end);
        end = -1;
    }
}

void SessionEndSignals::readPipe()
{
    unsigned char byte = 0;
    while (::read(pipeEnds[1], &byte, 1) == 1) {
        Log::line(QStringLiteral("Ending on ") + QLatin1String(nameOf(byte)));
        Q_EMIT received(byte);
    }
}
