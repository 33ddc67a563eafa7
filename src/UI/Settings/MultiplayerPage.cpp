/*
 * Adapts the room state for QML. The name the player set is kept in preferences, and an empty one
 * falls back to the name manager's generated name. The room's own changed signal is forwarded, so
 * canJoin and errorMessage are read again. Changes to the player list and to the last taps both
 * emit playersChanged. players() builds a new list of maps on every read.
 */
#include "UI/Settings/MultiplayerPage.h"

#include "Multiplayer/PlayerNameManager.h"
#include "Multiplayer/RealtimeManager.h"
#include "Platform/Preferences.h"

namespace {

QString tapLetters(WumpetsEvent event)
{
    // Idle, and any value not listed here, gives an empty string.
    switch (event) {
    case WumpetsEvent::tapLeft:
        return QStringLiteral("L");
    case WumpetsEvent::tapRight:
        return QStringLiteral("R");
    case WumpetsEvent::tapBoth:
        return QStringLiteral("LR");
    case WumpetsEvent::idle:
        break;
    }
    return {};
}

}

MultiplayerPage::MultiplayerPage(RealtimeManager& realtime, PlayerNameManager& names, Preferences& preferences,
    std::function<void(const QString&)> copyText, QObject* parent)
    : QObject(parent)
    , m_realtime(realtime)
    , m_names(names)
    , m_preferences(preferences)
    , m_room(new RoomSession(realtime, std::move(copyText), this))
{
    connect(m_room, &RoomSession::changed, this, &MultiplayerPage::changed);
    connect(&realtime, &RealtimeManager::playersChanged, this, &MultiplayerPage::playersChanged);
    // A tap changes one field, but QML gets the whole list again because players() also reads each
    // player's last event.
    connect(&realtime, &RealtimeManager::lastTapsChanged, this, &MultiplayerPage::playersChanged);
}

QString MultiplayerPage::errorMessage() const
{
    if (m_room->failure().isEmpty())
        return {};
    // Any attempt other than create is reported as a failed join.
    const bool created = m_room->lastAttempt() == RoomSession::Attempt::create;
    return (created ? QStringLiteral("Failed to create room: ") : QStringLiteral("Failed to join room: ")) + m_room->failure();
}

QString MultiplayerPage::playerName() const
{
    // A missing key reads as an empty string, the same as an empty stored name.
    return m_preferences.string(PlayerNameManager::playerNameKey).value_or(QString());
}

void MultiplayerPage::setPlayerName(const QString& name)
{
    m_preferences.setString(PlayerNameManager::playerNameKey, name);
    Q_EMIT nameChanged();
}

QString MultiplayerPage::displayName() const
{
    const QString stored = playerName();
    // An empty stored name shows the name manager's name, which may differ from what is stored.
    return stored.isEmpty() ? m_names.playerName() : stored;
}

QVariantList MultiplayerPage::players() const
{
    QVariantList list;
    for (const RoomPlayer& player : m_realtime.players()) {
        // A player counts as local only when its id equals the realtime manager's local player id.
        list.append(QVariantMap{{QStringLiteral("id"), player.id}, {QStringLiteral("name"), player.name},
            {QStringLiteral("skin"), player.skin}, {QStringLiteral("isLocal"), player.id == m_realtime.localPlayerId()},
            {QStringLiteral("tap"), tapLetters(player.lastEvent)}});
    }
    return list;
}

void MultiplayerPage::appear()
{
    // Only the first visit with no stored name asks the manager; later visits change nothing.
    if (playerName().isEmpty()) {
        m_names.playerName(); // makes and stores one
        Q_EMIT nameChanged();
    }
}

void MultiplayerPage::startEditingName()
{
    // Storing the shown name first means the edit field starts with that text instead of empty.
    if (playerName().isEmpty())
        setPlayerName(displayName());
    m_isEditingName = true;
    Q_EMIT nameChanged();
}

void MultiplayerPage::stopEditingName()
{
    m_isEditingName = false;
    Q_EMIT nameChanged();
}

void MultiplayerPage::rollName()
{
    // setPlayerName emits nameChanged, so both name properties update.
    setPlayerName(m_names.regenerateName());
}
