#pragma once

#include <QString>
#include <QStringList>

class Preferences;
class Random;

// The player's display name: stored under "playerName", or a friendly random one made the first
// time a name is needed and kept from then on.
class PlayerNameManager {
public:
    static inline const QString playerNameKey = QStringLiteral("playerName");
    static const QStringList words;

    PlayerNameManager(Preferences& preferences, Random& random);

    QString playerName();
    void setPlayerName(const QString& name);
    // A word, "_" and four digits, e.g. "Mochi_0427"; not stored.
    QString generateRandomName();
    QString regenerateName();

private:
    Preferences& m_preferences;
    Random& m_random;
};
