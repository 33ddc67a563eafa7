/*
 * Presents room joining to QML over the realtime manager. Join and create both go through start,
 * which refuses while busy, records the attempt and clears the last failure; a coroutine then
 * awaits the manager and writes the outcome. Membership and code are read live from the manager
 * and announced through roomChanged, while input, busy state, failure and invitations go through
 * changed.
 */
#include "UI/Popup/RoomSession.h"

#include "Multiplayer/InviteLink.h"
#include "Multiplayer/RealtimeManager.h"
#include "Platform/Error.h"

#include <utility>

RoomSession::RoomSession(RealtimeManager& realtime, std::function<void(const QString&)> copyText, QObject* parent)
    : QObject(parent)
    , m_realtime(realtime)
    , m_copyText(std::move(copyText))
{
    connect(&realtime, &RealtimeManager::isConnectedChanged, this, &RoomSession::roomChanged);
    connect(&realtime, &RealtimeManager::currentRoomCodeChanged, this, &RoomSession::roomChanged);
}

void RoomSession::setCodeInput(const QString& code)
{
    if (code == m_codeInput)
        return;
    m_codeInput = code;
    Q_EMIT changed();
}

bool RoomSession::isInRoom() const
{
    // Being connected is not enough; a code must also be set, so a dropped connection reads as out
    // of the room.
    return m_realtime.isConnected() && m_realtime.currentRoomCode().has_value();
}

QString RoomSession::currentRoomCode() const
{
    return m_realtime.currentRoomCodeText();
}

bool RoomSession::canInvite() const
{
    return isInRoom() && InviteLink::isRoomCode(currentRoomCode());
}

void RoomSession::join()
{
    if (m_codeInput.isEmpty())
        return;
    // The code is sent upper-cased, so a typed "abc12" joins "ABC12".
    start(Attempt::join, m_codeInput.toUpper());
}

void RoomSession::create()
{
    start(Attempt::create, m_realtime.generateRoomCode());
}

void RoomSession::start(Attempt attempt, const QString& code)
{
    if (m_isBusy)
        return;
    m_isBusy = true;
    m_lastAttempt = attempt;
    m_failure.clear();
    Q_EMIT changed();
    joinRoom(this, code);
}

QCoro::Task<void> RoomSession::joinRoom(QPointer<RoomSession> self, QString code)
{
    std::optional<QString> failure;
    try {
        co_await self->m_realtime.joinRoom(code);
    } catch (const Error& error) {
        failure = error.description();
    }
    if (!self)
        co_return;
    self->m_isBusy = false;
    if (failure)
        self->m_failure = *failure;
    else if (self->m_lastAttempt == Attempt::join)
        self->m_codeInput.clear();
    Q_EMIT self->changed();
}

void RoomSession::leave()
{
    m_realtime.leaveRoom();
}

void RoomSession::copyCode()
{
    if (isInRoom())
        m_copyText(currentRoomCode());
}

void RoomSession::copyInviteLink()
{
    if (canInvite())
        m_copyText(InviteLink::link(currentRoomCode()));
}

void RoomSession::offerInvite(const QString& code)
{
    m_invitedRoomCode = code;
    Q_EMIT changed();
}

void RoomSession::acceptInvite()
{
    if (m_invitedRoomCode.isEmpty())
        return;
    // The invitation is taken and cleared in one step before joining, so it is no longer offered
    // while the join runs.
    setCodeInput(std::exchange(m_invitedRoomCode, QString()));
    join();
}

void RoomSession::declineInvite()
{
    m_invitedRoomCode.clear();
    Q_EMIT changed();
}
