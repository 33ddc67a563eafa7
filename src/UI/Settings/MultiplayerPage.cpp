#include "UI/Settings/MultiplayerPage.h"

#include "Multiplayer/InviteLink.h"
#include "Multiplayer/PlayerNameManager.h"
#include "Multiplayer/RealtimeManager.h"
#include "Platform/Error.h"
#include "Platform/Preferences.h"

namespace {

QString tapLetters(WumpetsEvent event)
{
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
    , m_copyText(std::move(copyText))
{
    connect(&realtime, &RealtimeManager::isConnectedChanged, this, &MultiplayerPage::roomChanged);
    connect(&realtime, &RealtimeManager::currentRoomCodeChanged, this, &MultiplayerPage::roomChanged);
    connect(&realtime, &RealtimeManager::playersChanged, this, &MultiplayerPage::roomChanged);
    connect(&realtime, &RealtimeManager::lastTapsChanged, this, &MultiplayerPage::roomChanged);
}

QString MultiplayerPage::playerName() const
{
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
    return stored.isEmpty() ? m_names.playerName() : stored;
}

void MultiplayerPage::setRoomCodeInput(const QString& code)
{
    if (code == m_roomCodeInput)
        return;
    m_roomCodeInput = code;
    Q_EMIT changed();
}

bool MultiplayerPage::isInRoom() const
{
    return m_realtime.isConnected() && m_realtime.currentRoomCode().has_value();
}

QString MultiplayerPage::currentRoomCode() const
{
    return m_realtime.currentRoomCodeText();
}

QVariantList MultiplayerPage::players() const
{
    QVariantList list;
    for (const RoomPlayer& player : m_realtime.players()) {
        list.append(QVariantMap{{QStringLiteral("id"), player.id}, {QStringLiteral("name"), player.name},
            {QStringLiteral("skin"), player.skin}, {QStringLiteral("isLocal"), player.id == m_realtime.localPlayerId()},
            {QStringLiteral("tap"), tapLetters(player.lastEvent)}});
    }
    return list;
}

void MultiplayerPage::appear()
{
    if (playerName().isEmpty()) {
        m_names.playerName(); // makes and stores one
        Q_EMIT nameChanged();
    }
}

void MultiplayerPage::startEditingName()
{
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
    setPlayerName(m_names.regenerateName());
}

void MultiplayerPage::setLoading(bool loading, const QString& error)
{
    m_isLoading = loading;
    m_errorMessage = error;
    Q_EMIT changed();
}

void MultiplayerPage::create()
{
    if (m_isLoading)
        return;
    setLoading(true);
    joinRoom(this, m_realtime.generateRoomCode(), QStringLiteral("Failed to create room: "), false);
}

void MultiplayerPage::join()
{
    if (!canJoin())
        return;
    setLoading(true);
    joinRoom(this, m_roomCodeInput, QStringLiteral("Failed to join room: "), true);
}

void MultiplayerPage::leave()
{
    m_realtime.leaveRoom();
}

void MultiplayerPage::copyCode()
{
    if (isInRoom())
        m_copyText(currentRoomCode());
}

bool MultiplayerPage::canInvite() const
{
    return isInRoom() && InviteLink::isRoomCode(currentRoomCode());
}

void MultiplayerPage::copyInviteLink()
{
    if (canInvite())
        m_copyText(InviteLink::link(currentRoomCode()));
}

QCoro::Task<void> MultiplayerPage::joinRoom(QPointer<MultiplayerPage> self, QString code, QString failurePrefix, bool clearInput)
{
    std::optional<QString> failure;
    try {
        co_await self->m_realtime.joinRoom(code);
    } catch (const Error& error) {
        failure = error.description();
    }
    if (!self)
        co_return;
    if (failure) {
        self->setLoading(false, failurePrefix + *failure);
        co_return;
    }
    if (clearInput)
        self->m_roomCodeInput.clear();
    self->setLoading(false);
}
