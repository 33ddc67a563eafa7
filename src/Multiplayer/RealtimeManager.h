#pragma once

#include "Models/MultiplayerConfig.h"
#include "Platform/Realtime/RealtimeChannel.h"
#include "Platform/RepeatedLines.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <functional>
#include <optional>

class PlayerNameManager;
class Preferences;
class Random;
class RealtimeClient;
class SkinManager;

// The application's membership in a room: joins and leaves, publishes the local presence, sends
// one broadcast per tap and keeps the member list from what the room reports. Confined to the
// main thread; the listener loops and skin downloads hold the manager weakly.
class RealtimeManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY isConnectedChanged)
    Q_PROPERTY(QString currentRoomCode READ currentRoomCodeText NOTIFY currentRoomCodeChanged)
    Q_PROPERTY(QString localPlayerId READ localPlayerId CONSTANT)

public:
    using RemoteEventHandler = std::function<void(const QString& playerId, WumpetsEvent event)>;
    static inline const QString tapEventName = QStringLiteral("wumpets_event");
    static inline const QString selectedSkinKey = QStringLiteral("selectedSkin");
    // Another player's skin is downloaded at most once in this time, whatever it re-tracks.
    static constexpr int skinFetchIntervalMs = 10'000;

    RealtimeManager(RealtimeClient& client, Preferences& preferences, SkinManager& skins, PlayerNameManager& names, Random& random,
        QObject* parent = nullptr);

    // Leaves any room first. Fails with the realtime client's error when subscribing fails.
    QCoro::Task<void> joinRoom(QString code);
    void leaveRoom();
    void updatePresence();
    void broadcastEvent(WumpetsEvent event);
    QString generateRoomCode();

    bool isConnected() const { return m_isConnected; }
    const std::optional<QString>& currentRoomCode() const { return m_currentRoomCode; }
    QString currentRoomCodeText() const { return m_currentRoomCode.value_or(QString()); }
    const QList<RoomPlayer>& players() const { return m_players; }
    const QString& localPlayerId() const { return m_localPlayerId; }

    RemoteEventHandler onRemoteEvent;
    void setSkinFetchInterval(int ms) { m_skinFetchIntervalMs = ms; } // for tests

Q_SIGNALS:
    void isConnectedChanged();
    void currentRoomCodeChanged();
    void playersChanged();
    // A member's last tap changed (at most once a frame); who is in the room did not.
    void lastTapsChanged();

private:
    // What a presence key stands for: the member its meta is.
    struct Claim {
        QString ref; // the meta the member is followed by
        QString id; // the player id that meta gives
    };

    static QCoro::Task<void> presenceListener(QPointer<RealtimeManager> self, std::shared_ptr<RealtimeStream<PresenceChange>> stream);
    static QCoro::Task<void> broadcastListener(QPointer<RealtimeManager> self, std::shared_ptr<RealtimeStream<QJsonObject>> stream);
    static QCoro::Task<void> downloadSkin(QPointer<RealtimeManager> self, QString skin, SkinRemoteURLs urls);
    void requestSkin(const QString& playerId, const QString& skin, const SkinRemoteURLs& urls);
    void startPendingSkin(const QString& playerId);

    void handlePresenceChange(const PresenceChange& change);
    // Whether a joining meta is a member's (a new key, or the meta its key is followed by) and
    // carries that member's id, so that no peer can rename or remove another.
    bool follows(const PresenceChange::Entry& join, const QString& id, const QSet<QString>& keysReplaced) const;
    void setClaim(const QString& key, const Claim& claim);
    void releaseClaim(const QString& id);
    // Adds the member, or updates the one of that id; `at` is where each member is in the list.
    void upsertPlayer(QList<RoomPlayer>& players, QHash<QString, qsizetype>& at, const PlayerPresence& presence);
    void handleBroadcast(const QJsonObject& message);
    QString localSkin() const;
    std::optional<SkinRemoteURLs> skinURLsFor(const QString& skin) const;
    PlayerPresence localPresence(const QString& skin, const std::optional<SkinRemoteURLs>& urls);
    void setConnected(bool connected, std::optional<QString> roomCode);
    void setPlayers(QList<RoomPlayer> players);
    // The local player at the head of the list, as when the room was joined (after a rejoin).
    void keepLocalPlayerFirst();

    RealtimeClient& m_client;
    Preferences& m_preferences;
    SkinManager& m_skins;
    PlayerNameManager& m_names;
    Random& m_random;

    QPointer<RealtimeChannel> m_channel;
    std::shared_ptr<RealtimeStream<PresenceChange>> m_presenceStream;
    std::shared_ptr<RealtimeStream<QJsonObject>> m_broadcastStream;
    std::optional<QCoro::Task<void>> m_presenceListenerTask;
    std::optional<QCoro::Task<void>> m_broadcastListenerTask;

    bool m_isConnected = false;
    std::optional<QString> m_currentRoomCode;
    QList<RoomPlayer> m_players;
    QHash<QString, Claim> m_claims; // by presence key
    QHash<QString, int> m_claimCounts; // how many keys claim each id
    // Other players' skins: when each member's was last fetched, and what waits for its turn.
    QHash<QString, QElapsedTimer> m_lastSkinDownload;
    QHash<QString, std::pair<QString, SkinRemoteURLs>> m_pendingSkins;
    QSet<QString> m_skinWaits;
    int m_skinFetchIntervalMs = skinFetchIntervalMs;
    RepeatedLines m_tapLog; // a tap's lines, merged when a peer sends many a second
    QTimer m_tapBatch; // taps change the list's last taps at most once a frame
    QString m_localPlayerId;
};
