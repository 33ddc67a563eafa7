/*
 * Hands out the player's display name from preferences, making and storing a random one when
 * nothing or an empty string is stored. setPlayerName and regenerateName both overwrite that
 * stored value, so the next playerName returns it.
 */
#include "Multiplayer/PlayerNameManager.h"

#include "Platform/Preferences.h"
#include "Platform/Random.h"

const QStringList PlayerNameManager::words = {
    QStringLiteral("Cat"),
    QStringLiteral("Flumbo"),
    QStringLiteral("Kitty"),
    QStringLiteral("Meow"),
    QStringLiteral("Paws"),
    QStringLiteral("Whiskers"),
    QStringLiteral("Fluffy"),
    QStringLiteral("Tabby"),
    QStringLiteral("Tiger"),
    QStringLiteral("Luna"),
    QStringLiteral("Mochi"),
    QStringLiteral("Neko"),
    QStringLiteral("Pixel"),
    QStringLiteral("Bean"),
    QStringLiteral("Flumb"),
};

PlayerNameManager::PlayerNameManager(Preferences& preferences, Random& random)
    : m_preferences(preferences)
    , m_random(random)
{
}

QString PlayerNameManager::playerName()
{
    const std::optional<QString> stored = m_preferences.string(playerNameKey);
    // An empty stored name counts as missing, so a blank name is replaced by a new random one.
    if (stored && !stored->isEmpty())
        return *stored;
    return regenerateName();
}

void PlayerNameManager::setPlayerName(const QString& name)
{
    m_preferences.setString(playerNameKey, name);
}

QString PlayerNameManager::generateRandomName()
{
    // The word index is drawn over the list's size, so adding words to the list needs no other
    // change.
    const QString& word = words.at(qsizetype(m_random.bounded(quint64(words.size()))));
    // The number is left-padded with zeros to four digits, so 42 becomes "Bean_0042".
    return word + QLatin1Char('_') + QStringLiteral("%1").arg(m_random.bounded(10000), 4, 10, QLatin1Char('0'));
}

QString PlayerNameManager::regenerateName()
{
    const QString name = generateRandomName();
    // Stored before it is returned, so later playerName calls return this same name.
    m_preferences.setString(playerNameKey, name);
    return name;
}
