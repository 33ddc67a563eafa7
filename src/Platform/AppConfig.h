#pragma once

#include <QString>

// The four configuration values: defaults for the local backend, overridable per user by
// $XDG_CONFIG_HOME/Wumpets/config.json, an object whose string members "backendURL", "anonKey",
// "communityInviteURL" and "webSiteDomain" are each optional.
struct AppConfig {
    QString backendURL = QStringLiteral("http://127.0.0.1:54321");
    // Empty until config.json supplies one: the local backend makes its own key at first start.
    QString anonKey;
    QString communityInviteURL = QStringLiteral("https://discord.gg/flumbozomps");
    QString webSiteDomain = QStringLiteral("flumbozomps.com");

    // Whether config.json names a backend; without one the application runs its own local one.
    bool namesBackend = false;
    // Why the local backend is not there, in a sentence with where its log is; empty while it is.
    QString localBackendProblem;
    // When and why the local backend last ended while the application ran; empty if it has not.
    QString localBackendEnding;
    // The notification posted when the backend line changes ("description": the new line).
    static inline const QString backendDidChange = QStringLiteral("BackendDidChange");

    // The defaults with whatever the file sets; a file that is missing changes nothing, and one
    // that cannot be read prints one line and changes nothing.
    static AppConfig load(const QString& path);
    static const AppConfig& shared(); // from Paths::configDir()/config.json, read once
    // Which backend is in use, in a line for the settings window.
    QString backendDescription() const;
    // Points the shared configuration at the local backend the application started; at start,
    // before anything has read it.
    static void useLocalBackend(const QString& url, const QString& anonKey);
    // Records why the local backend could not be started, for the screens to say.
    static void localBackendFailed(const QString& problem);
    // Records that the local backend ended while running (it is started again by itself).
    static void localBackendEnded(const QString& ending);
};
