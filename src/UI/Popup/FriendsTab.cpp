#include "UI/Popup/FriendsTab.h"

#include <utility>

#include "Models/RoomCode.h"
#include "Multiplayer/InviteLink.h"
#include "Multiplayer/PlayerNameManager.h"
#include "Multiplayer/RealtimeManager.h"
#include "Platform/Error.h"

FriendsTab::FriendsTab(
    RealtimeManager& realtime, PlayerNameManager& names, Random& random, std::function<void(const QString&)> copyText, QObject* parent)
    : QObject(parent)
    , m_realtime(realtime)
    , m_names(names)
    , m_random(random)
    , m_copyText(std::move(copyText))
{
    connect(&realtime, &RealtimeManager::isConnectedChanged, this, &FriendsTab::roomChanged);
    connect(&realtime, &RealtimeManager::currentRoomCodeChanged, this, &FriendsTab::roomChanged);
    reloadName();
}

bool FriendsTab::isConnected() const
{
    return m_realtime.isConnected();
}

QString FriendsTab::currentRoomCode() const
{
    return m_realtime.currentRoomCodeText();
}

void FriendsTab::setRoomCode(const QString& code)
{
    if (code == m_roomCode)
        return;
    m_roomCode = code;
    Q_EMIT changed();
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
    if (!m_newName.isEmpty()) {
        m_names.setPlayerName(m_newName);
        m_currentPlayerName = m_newName;
    }
    m_isEditingName = false;
    Q_EMIT changed();
}

void FriendsTab::join()
{
    if (m_roomCode.isEmpty() || m_isJoining)
        return;
    m_isJoining = true;
    m_errorMessage.clear();
    Q_EMIT changed();
    joinRoom(this, m_roomCode.toUpper());
}

void FriendsTab::offerInvite(const QString& code)
{
    m_invitedRoomCode = code;
    Q_EMIT changed();
}

void FriendsTab::acceptInvite()
{
    if (m_invitedRoomCode.isEmpty())
        return;
    setRoomCode(std::exchange(m_invitedRoomCode, QString()));
    join();
}

void FriendsTab::declineInvite()
{
    m_invitedRoomCode.clear();
    Q_EMIT changed();
}

void FriendsTab::create()
{
    if (m_isJoining)
        return;
    m_roomCode = RoomCode::generate(m_random);
    join();
}

void FriendsTab::leave()
{
    m_realtime.leaveRoom();
}

bool FriendsTab::canInvite() const
{
    return isConnected() && InviteLink::isRoomCode(currentRoomCode());
}

void FriendsTab::copyInviteLink()
{
    if (canInvite())
        m_copyText(InviteLink::link(currentRoomCode()));
}

QCoro::Task<void> FriendsTab::joinRoom(QPointer<FriendsTab> self, QString code)
{
    bool failure = false;
    try {
        co_await self->m_realtime.joinRoom(code);
    } catch (const Error&) {
        failure = true;
    }
    if (!self)
        co_return;
    self->m_isJoining = false;
    if (failure) {
        self->m_errorMessage = QStringLiteral("Failed to join room"); // the manager logs the reason
    } else {
        self->m_roomCode.clear();
    }
    Q_EMIT self->changed();
}
