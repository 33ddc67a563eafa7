#include "Multiplayer/RealtimeManager.h"

#include "Character/SkinManager.h"
#include "Models/TapBroadcast.h"
#include "Multiplayer/PlayerNameManager.h"
#include "Platform/Error.h"
#include "Platform/Log.h"
#include "Platform/Preferences.h"
#include "Platform/Random.h"
#include "Platform/Realtime/RealtimeClient.h"

#include <QSet>

namespace {

QString presentOrNil(const std::optional<SkinRemoteURLs>& urls)
{
    return urls ? QStringLiteral("present") : QStringLiteral("nil");
}

// ["a", "b"]: the keys of an object as a bracketed list of quoted strings.
QString quotedKeys(const QJsonObject& object)
{
    QStringList keys;
    for (const QString& key : object.keys())
        keys.append(QLatin1Char('"') + key + QLatin1Char('"'));
    return QLatin1Char('[') + keys.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// Entries that do not read as a presence are skipped.
QList<std::pair<PresenceChange::Entry, PlayerPresence>> readPresences(const QList<PresenceChange::Entry>& entries)
{
    QList<std::pair<PresenceChange::Entry, PlayerPresence>> presences;
    for (const PresenceChange::Entry& entry : entries) {
        try {
            presences.append({entry, PlayerPresence::fromJson(entry.state)});
        } catch (const Error&) {
        }
    }
    return presences;
}

}

RealtimeManager::RealtimeManager(
    RealtimeClient& client, Preferences& preferences, SkinManager& skins, PlayerNameManager& names, Random& random, QObject* parent)
    : QObject(parent)
    , m_client(client)
    , m_preferences(preferences)
    , m_skins(skins)
    , m_names(names)
    , m_random(random)
    , m_localPlayerId(random.uuidString())
{
    m_tapBatch.setSingleShot(true);
    m_tapBatch.setInterval(16);
    connect(&m_tapBatch, &QTimer::timeout, this, &RealtimeManager::lastTapsChanged);
}

QString RealtimeManager::generateRoomCode()
{
    return RoomCode::generate(m_random);
}

QString RealtimeManager::localSkin() const
{
    return m_preferences.string(selectedSkinKey).value_or(QStringLiteral("cat"));
}

std::optional<SkinRemoteURLs> RealtimeManager::skinURLsFor(const QString& skin) const
{
    const std::optional<Skin> found = m_skins.getSkin(skin);
    return found ? found->remoteURLs : std::nullopt;
}

PlayerPresence RealtimeManager::localPresence(const QString& skin, const std::optional<SkinRemoteURLs>& urls)
{
    return PlayerPresence{m_localPlayerId, m_names.playerName(), skin, urls, std::nullopt};
}

QCoro::Task<void> RealtimeManager::joinRoom(QString code)
{
    QPointer<RealtimeManager> self(this);
    if (m_channel)
        leaveRoom();
    const QString roomCode = code.toUpper();
    RealtimeChannel::Options options;
    options.broadcastSelf = false;
    m_channel = m_client.channel(RoomCode::channelName(roomCode), options);
    m_presenceStream = m_channel->presenceChanges();
    m_broadcastStream = m_channel->broadcasts(tapEventName);
    // Lost connections and rejoins after the join show as isConnected; the room code stays.
    connect(m_channel, &RealtimeChannel::joinedChanged, this, [this, channel = m_channel.data()](bool joined) {
        if (channel != m_channel || !m_currentRoomCode || joined == m_isConnected)
            return;
        Log::line(joined ? QStringLiteral("[JOIN] Rejoined room ") + *m_currentRoomCode
                         : QStringLiteral("[JOIN] Lost the connection to room ") + *m_currentRoomCode
                    + QStringLiteral("; rejoining when it is back"));
        setConnected(joined, m_currentRoomCode);
        if (joined)
            keepLocalPlayerFirst();
    });

    QPointer<RealtimeChannel> channel = m_channel;
    try {
        co_await channel->subscribe();
    } catch (const Error& error) {
        // Screens show their own short text; the reason is kept here.
        Log::line(QStringLiteral("[JOIN] Could not join room %1: %2").arg(Log::escaped(roomCode), error.description()));
        throw;
    }
    if (!self || channel != m_channel)
        co_return; // left or rejoined elsewhere while subscribing

    setConnected(true, roomCode);
    const QString skin = localSkin();
    const std::optional<SkinRemoteURLs> urls = skinURLsFor(skin);
    setPlayers({RoomPlayer{m_localPlayerId, m_names.playerName(), skin, urls, std::nullopt, WumpetsEvent::idle}});
    Log::line(QStringLiteral("[JOIN] Tracking presence: skin=") + skin + QStringLiteral(", skinURLs=") + presentOrNil(urls));
    m_channel->track(localPresence(skin, urls).toJsonObject());
    m_presenceListenerTask = presenceListener(self, m_presenceStream);
    m_broadcastListenerTask = broadcastListener(self, m_broadcastStream);
}

void RealtimeManager::leaveRoom()
{
    // Finishing a stream ends its listener loop, which prints its closing line.
    if (m_broadcastStream)
        m_broadcastStream->finish();
    m_broadcastListenerTask.reset();
    if (m_presenceStream)
        m_presenceStream->finish();
    m_presenceListenerTask.reset();
    m_broadcastStream.reset();
    m_presenceStream.reset();
    // Forgotten first, so that its closing is not taken for a lost connection.
    const QPointer<RealtimeChannel> channel = std::exchange(m_channel, nullptr);
    if (channel) {
        channel->untrack();
        channel->unsubscribe();
    }
    setConnected(false, std::nullopt);
    m_claims.clear();
    m_claimCounts.clear();
    setPlayers({});
}

QCoro::Task<void> RealtimeManager::presenceListener(QPointer<RealtimeManager> self, std::shared_ptr<RealtimeStream<PresenceChange>> stream)
{
    Log::line(QStringLiteral("[PRESENCE] Listener started"));
    while (const std::optional<PresenceChange> change = co_await RealtimeStream<PresenceChange>::next(stream)) {
        if (self)
            self->handlePresenceChange(*change);
    }
    Log::line(QStringLiteral("[PRESENCE] Listener ended"));
}

QCoro::Task<void> RealtimeManager::broadcastListener(QPointer<RealtimeManager> self, std::shared_ptr<RealtimeStream<QJsonObject>> stream)
{
    Log::line(QStringLiteral("[RECEIVE] Broadcast listener started"));
    while (const std::optional<QJsonObject> message = co_await RealtimeStream<QJsonObject>::next(stream)) {
        if (self) {
            self->m_tapLog.line(QStringLiteral("[RECEIVE] Got broadcast message"));
            self->handleBroadcast(*message);
        }
    }
    Log::line(QStringLiteral("[RECEIVE] Broadcast listener ended"));
}

QCoro::Task<void> RealtimeManager::downloadSkin(QPointer<RealtimeManager> self, QString skin, SkinRemoteURLs urls)
{
    if (!self)
        co_return;
    try {
        co_await self->m_skins.registerRemoteSkin(skin, urls);
        Log::line(QStringLiteral("[PRESENCE] Finished downloading skin: ") + skin);
    } catch (const Error&) {
        // The character shows whatever the catalogue has under that name.
    }
}

bool RealtimeManager::follows(const PresenceChange::Entry& join, const QString& id, const QSet<QString>& keysReplaced) const
{
    // The id may be this key's already, or no other key's that stays (a peer that came back on a
    // new connection while we were away takes its id along).
    const auto claim = m_claims.constFind(join.key);
    const int others = m_claimCounts.value(id) - (claim != m_claims.cend() && claim->id == id ? 1 : 0);
    if (others > 0) {
        for (auto other = m_claims.cbegin(); other != m_claims.cend(); ++other) {
            if (other->id == id && other.key() != join.key && !keysReplaced.contains(other.key()))
                return false;
        }
    }
    // The same key: the meta followed again, or the one that replaces it (an update names the
    // ref it replaces; a service that does not leaves the old one in the same change).
    return claim == m_claims.cend() || join.ref == claim->ref || join.previousRef == claim->ref || keysReplaced.contains(join.key);
}

void RealtimeManager::setClaim(const QString& key, const Claim& claim)
{
    const auto previous = m_claims.constFind(key);
    if (previous != m_claims.cend())
        releaseClaim(previous->id);
    m_claims.insert(key, claim);
    ++m_claimCounts[claim.id];
}

void RealtimeManager::releaseClaim(const QString& id)
{
    const auto count = m_claimCounts.find(id);
    if (count != m_claimCounts.end() && --*count <= 0)
        m_claimCounts.erase(count);
}

void RealtimeManager::upsertPlayer(QList<RoomPlayer>& players, QHash<QString, qsizetype>& at, const PlayerPresence& presence)
{
    const auto index = at.constFind(presence.id);
    if (index != at.cend()) {
        RoomPlayer& existing = players[*index];
        const QString oldSkin = existing.skin;
        existing.name = RoomPlayer::oneLine(presence.name);
        existing.skin = presence.skin;
        existing.skinURLs = presence.skinURLs;
        existing.hatURL = presence.hatURL;
        Log::line(QStringLiteral("[PRESENCE] Updated remote player: %1, skin: %2 -> %3").arg(presence.name, oldSkin, presence.skin));
        if (oldSkin != presence.skin && presence.skinURLs) {
            Log::line(QStringLiteral("[PRESENCE] Downloading updated skin: ") + presence.skin);
            requestSkin(presence.id, presence.skin, *presence.skinURLs);
        }
        return;
    }
    at.insert(presence.id, players.size());
    players.append(
        RoomPlayer{presence.id, RoomPlayer::oneLine(presence.name), presence.skin, presence.skinURLs, presence.hatURL, WumpetsEvent::idle});
    Log::line(QStringLiteral("[PRESENCE] Added remote player: %1 with skin: %2").arg(presence.name, presence.skin));
    if (presence.skinURLs) {
        Log::line(QStringLiteral("[PRESENCE] Downloading remote skin: ") + presence.skin);
        requestSkin(presence.id, presence.skin, *presence.skinURLs);
    } else {
        Log::line(QStringLiteral("[PRESENCE] No skinURLs for player ") + presence.name);
    }
}

void RealtimeManager::requestSkin(const QString& playerId, const QString& skin, const SkinRemoteURLs& urls)
{
    // One download per member per interval, however often it re-tracks: its latest skin is
    // fetched when the interval ends.
    m_pendingSkins.insert(playerId, {skin, urls});
    if (m_skinWaits.contains(playerId))
        return;
    // Started from the event loop in any case, once the member list holds the member.
    const auto last = m_lastSkinDownload.constFind(playerId);
    const qint64 wait = last == m_lastSkinDownload.cend() ? 0 : std::max<qint64>(0, m_skinFetchIntervalMs - last->elapsed());
    m_skinWaits.insert(playerId);
    QTimer::singleShot(int(wait), this, [this, playerId] {
        m_skinWaits.remove(playerId);
        startPendingSkin(playerId);
    });
}

void RealtimeManager::startPendingSkin(const QString& playerId)
{
    const auto pending = m_pendingSkins.constFind(playerId);
    if (pending == m_pendingSkins.cend())
        return;
    const auto [skin, urls] = *pending;
    m_pendingSkins.erase(pending);
    // A member that left meanwhile, or moved on to another skin, needs nothing.
    const auto member = std::find_if(m_players.cbegin(), m_players.cend(), [&](const RoomPlayer& p) { return p.id == playerId; });
    if (member == m_players.cend() || member->skin != skin)
        return;
    m_lastSkinDownload[playerId].start();
    downloadSkin(this, skin, urls);
}

void RealtimeManager::handlePresenceChange(const PresenceChange& change)
{
    QList<RoomPlayer> players = m_players;
    QHash<QString, qsizetype> at; // where each member is in the list
    for (qsizetype i = 0; i < players.size(); ++i)
        at.insert(players[i].id, i);
    // A member is the meta of one presence key, given by the service: a peer can write any id
    // into its payload, but not take over another member's key and meta.
    QSet<QString> keysReplaced;
    for (const PresenceChange::Entry& leave : change.leaves) {
        if (m_claims.value(leave.key).ref == leave.ref)
            keysReplaced.insert(leave.key);
    }
    QSet<QString> released; // ids no key may claim any more: off the list, unless claimed again
    const auto joined = readPresences(change.joins);
    Log::line(QStringLiteral("[PRESENCE] Joined players count: %1").arg(joined.size()));
    for (const auto& [join, presence] : joined) {
        Log::line(QStringLiteral("[PRESENCE] Player joined: id=%1, name=%2, skin=%3, skinURLs=%4")
                      .arg(presence.id, presence.name, presence.skin, presentOrNil(presence.skinURLs)));
        if (presence.id == m_localPlayerId) {
            Log::line(QStringLiteral("[PRESENCE] Skipping own presence"));
            continue;
        }
        if (!follows(join, presence.id, keysReplaced)) {
            Log::line(QStringLiteral("[PRESENCE] Ignoring a presence that claims another member's id: ") + presence.id);
            continue;
        }
        // A member that re-tracks under another id is the same member renamed: its old entry goes.
        const QString previousId = m_claims.value(join.key).id;
        if (!previousId.isEmpty() && previousId != presence.id)
            released.insert(previousId);
        setClaim(join.key, Claim{join.ref, presence.id});
        keysReplaced.remove(join.key);
        upsertPlayer(players, at, presence);
    }
    // A member leaves with the meta it is followed by; a re-track (a skin change) has already
    // moved on to its new meta, and our own presence is never a member.
    for (const PresenceChange::Entry& leave : change.leaves) {
        const auto claim = m_claims.constFind(leave.key);
        if (claim == m_claims.cend() || claim->ref != leave.ref)
            continue;
        released.insert(claim->id);
        releaseClaim(claim->id);
        m_claims.erase(claim);
    }
    if (!released.isEmpty())
        players.removeIf([&](const RoomPlayer& p) { return released.contains(p.id) && !m_claimCounts.contains(p.id); });
    setPlayers(players);
}

void RealtimeManager::handleBroadcast(const QJsonObject& message)
{
    m_tapLog.line(QStringLiteral("[RECEIVE] Parsing broadcast, top-level keys: ") + quotedKeys(message));
    const QJsonValue payloadValue = message.value(QStringLiteral("payload"));
    if (!payloadValue.isObject()) {
        m_tapLog.line(QStringLiteral("[RECEIVE] Failed to get payload object from message"));
        return;
    }
    const QJsonObject payload = payloadValue.toObject();
    m_tapLog.line(QStringLiteral("[RECEIVE] Payload keys: ") + quotedKeys(payload));
    const std::optional<TapBroadcast> tap = TapBroadcast::fromPayload(payload);
    if (!tap) {
        m_tapLog.line(QStringLiteral("[RECEIVE] Failed to parse broadcast payload"));
        return;
    }
    const QString& playerId = tap->playerId;
    // Presence is the membership: a tap names a member, it never makes one (a peer inventing ids
    // would otherwise fill the list and the desktop with players who never leave, and the log
    // with their names).
    const auto member = std::find_if(m_players.begin(), m_players.end(), [&](const RoomPlayer& p) { return p.id == playerId; });
    if (member == m_players.end() && playerId != m_localPlayerId) {
        m_tapLog.line(QStringLiteral("[RECEIVE] Ignoring a tap from a player not in the room"));
        return;
    }
    m_tapLog.line(QStringLiteral("[RECEIVE] Parsed: playerId=%1, event=%2").arg(playerId, rawValue(tap->event)));
    if (playerId == m_localPlayerId) {
        m_tapLog.line(QStringLiteral("[RECEIVE] Ignoring own event"));
        return;
    }
    m_tapLog.line(QStringLiteral("[RECEIVE] Processing remote event from ") + tap->playerName);
    // The list's last taps are redrawn at most once a frame, however fast taps come.
    member->lastEvent = tap->event;
    if (!m_tapBatch.isActive())
        m_tapBatch.start();
    m_tapLog.line(QStringLiteral("[RECEIVE] Calling onRemoteEvent callback"));
    if (onRemoteEvent)
        onRemoteEvent(playerId, tap->event);
}

void RealtimeManager::broadcastEvent(WumpetsEvent event)
{
    if (!m_channel || !m_isConnected)
        return;
    m_channel->sendBroadcast(tapEventName, TapBroadcast{m_localPlayerId, m_names.playerName(), localSkin(), event}.toJson());
}

void RealtimeManager::updatePresence()
{
    if (!m_channel || !m_isConnected)
        return;
    const QString skin = localSkin();
    const std::optional<SkinRemoteURLs> urls = skinURLsFor(skin);
    Log::line(QStringLiteral("[PRESENCE] Updating presence: skin=") + skin + QStringLiteral(", skinURLs=") + presentOrNil(urls));
    m_channel->track(localPresence(skin, urls).toJsonObject());
    QList<RoomPlayer> players = m_players;
    for (RoomPlayer& player : players) {
        if (player.id == m_localPlayerId) {
            player.skin = skin;
            player.skinURLs = urls;
            player.hatURL.reset();
        }
    }
    setPlayers(players);
}

void RealtimeManager::setConnected(bool connected, std::optional<QString> roomCode)
{
    const bool codeChanged = m_currentRoomCode != roomCode;
    m_currentRoomCode = std::move(roomCode);
    if (codeChanged)
        Q_EMIT currentRoomCodeChanged();
    if (m_isConnected != connected) {
        m_isConnected = connected;
        Q_EMIT isConnectedChanged();
    }
}

void RealtimeManager::keepLocalPlayerFirst()
{
    QList<RoomPlayer> players = m_players;
    players.removeIf([&](const RoomPlayer& p) { return p.id == m_localPlayerId; });
    const QString skin = localSkin();
    players.prepend(RoomPlayer{m_localPlayerId, m_names.playerName(), skin, skinURLsFor(skin), std::nullopt, WumpetsEvent::idle});
    setPlayers(players);
}

void RealtimeManager::setPlayers(QList<RoomPlayer> players)
{
    m_players = std::move(players);
    Q_EMIT playersChanged();
}
