/*
 * Backs the friends tab's name editor and relays its RoomSession's changed signal as its own, so
 * QML bindings on this object refresh for either source. The shown name is read at construction
 * and on each reloadName.
 */
#include "UI/Popup/FriendsTab.h"

#include "Multiplayer/PlayerNameManager.h"

FriendsTab::FriendsTab(RealtimeManager& realtime, PlayerNameManager& names, std::function<void(const QString&)> copyText, QObject* parent)
    : QObject(parent)
    , m_names(names)
    , m_room(new RoomSession(realtime, std::move(copyText), this))
{
    connect(m_room, &RoomSession::changed, this, &FriendsTab::changed);
    reloadName();
}

QString FriendsTab::errorMessage() const
{
    return m_room->failure().isEmpty() ? QString() : QStringLiteral("Failed to join room");
}

void FriendsTab::setNewName(const QString& name)
{
    if (name == m_newName)
        return;
    m_newName = name;
    Q_EMIT changed();
}

void FriendsTab::reloadName()
{
    m_currentPlayerName = m_names.playerName();
    Q_EMIT changed();
}

void FriendsTab::startEditingName()
{
    m_newName = m_currentPlayerName;
    m_isEditingName = true;
    Q_EMIT changed();
}

void FriendsTab::saveName()
{
    // An empty edit leaves both the stored and the shown name unchanged.
    if (!m_newName.isEmpty()) {
        m_names.setPlayerName(m_newName);
        m_currentPlayerName = m_newName;
    }
    m_isEditingName = false;
    Q_EMIT changed();
}
