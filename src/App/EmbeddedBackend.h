#pragma once

#include <QList>
#include <QProcess>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

// The backend the application uses when config.json names none: the wumpets-backend installed
// beside the program, with its data in the user's own folder. A backend already listening at the
// default address (scripts/run, or one left running) is used only when the listening socket is
// this user's, as the kernel says, and answers to the user's key: the key is never sent to a
// server of another account. Otherwise one is started for this session on a loopback socket the
// application makes and keeps: should that backend end, it is started again on the same socket
// (after 1, 2, 5, 10, then 30 s), so requests wait in the socket's queue meanwhile and nobody else
// can take its address. It ends with the application.
class EmbeddedBackend {
public:
    struct Endpoint {
        QString url;
        QString anonKey;
    };

    static constexpr quint16 defaultPort = 54321;

    // defaultPort: where a backend left running is looked for (another one in tests).
    explicit EmbeddedBackend(QString program, quint16 defaultPort = EmbeddedBackend::defaultPort);
    ~EmbeddedBackend();
    EmbeddedBackend(const EmbeddedBackend&) = delete;
    EmbeddedBackend& operator=(const EmbeddedBackend&) = delete;

    // wumpets-backend beside the program (bin/ when installed, server/ in the build tree).
    static std::optional<QString> findProgram(const QString& applicationDir);

    // The backend to talk to, or nothing (with a line saying why, kept in problem()) when it
    // cannot be had.
    std::optional<Endpoint> start(const QString& logFile);
    // Why the last start failed, in a sentence with where the log is; empty when it did not.
    const QString& problem() const { return m_problem; }
    // Told the first time the backend ends while the application runs, with its last words.
    void onEndedUnexpectedly(std::function<void(const QString& what)> listener) { m_onEnded = std::move(listener); }

    // True when every socket listening on the loopback port belongs to this user (from
    // /proc/net/tcp and tcp6), and there is one.
    static bool listenerIsOurs(quint16 port);
    // For tests: the process of the backend started here (0 when none runs), and the delays
    // before it is started again.
    qint64 processId() const { return m_process.processId(); }
    void setRestartDelays(QList<int> delaysMs) { m_restartDelaysMs = std::move(delaysMs); }

private:
    static QString dataDir();
    static std::optional<QString> readCurrentKey();
    static bool answersWithKey(const QString& url, const QString& anonKey);
    // Starts our own on a loopback socket made here; its address.
    std::optional<QString> startOwn();
    bool openListener();
    bool launch();
    void onEnded(int status);
    void fail(const QString& reason);
    // The delay until the next start, which it sets off.
    int scheduleRestart();
    bool waitUntilListening();

    QString m_program;
    quint16 m_defaultPort;
    QString m_logFile;
    int m_listener = -1; // kept for as long as the application runs
    QProcess m_process;
    QTimer m_restart;
    QList<int> m_restartDelaysMs{1000, 2000, 5000, 10000, 30000};
    int m_restartAttempt = 0;
    qint64 m_launchedAtMs = 0;
    QString m_problem;
    std::function<void(const QString&)> m_onEnded;
    bool m_endTold = false;
};
