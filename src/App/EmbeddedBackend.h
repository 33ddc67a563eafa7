#pragma once

#include <QProcess>
#include <QString>
#include <optional>

// The backend the application uses when config.json names none: the wumpets-backend installed
// beside the program, with its data in the user's own folder. When the user's backend already
// answers at the default address (scripts/run, or one left running) it is used; otherwise one is
// started on a free loopback port for this session and ended with the application. Another
// user's backend on the same machine refuses our key, so it is never taken for ours.
class EmbeddedBackend {
public:
    struct Endpoint {
        QString url;
        QString anonKey;
    };

    static inline const QString defaultURL = QStringLiteral("http://127.0.0.1:54321");

    explicit EmbeddedBackend(QString program);
    ~EmbeddedBackend();
    EmbeddedBackend(const EmbeddedBackend&) = delete;
    EmbeddedBackend& operator=(const EmbeddedBackend&) = delete;

    // wumpets-backend beside the program (bin/ when installed, server/ in the build tree).
    static std::optional<QString> findProgram(const QString& applicationDir);

    // The backend to talk to, or nothing (with a line saying why) when it cannot be had.
    std::optional<Endpoint> start(const QString& logFile);

private:
    static QString dataDir();
    static std::optional<QString> readCurrentKey();
    static bool answersWithKey(const QString& url, const QString& anonKey);
    // Starts our own on a loopback socket made here; its address.
    std::optional<QString> startOwn(const QString& logFile);
    bool waitUntilListening(const QString& logFile);

    QString m_program;
    QProcess m_process;
};
