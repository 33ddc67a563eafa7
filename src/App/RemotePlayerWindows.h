#pragma once

#include "Character/RemoteCharacterScene.h"
#include "Models/RoomPlayer.h"
#include "Platform/RepeatedLines.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QRectF>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class FloatingWindow;
class HttpAccess;
class RealtimeManager;
class Preferences;
class SkinManager;

// The windows of the other members of the room, one each, beside the character. They share one
// QML engine: a window then costs its scene and its pixels, not an engine, a loader thread and a
// compiled copy of the same view.
class RemotePlayerWindows : public QObject {
    Q_OBJECT
public:
    struct Services {
        RealtimeManager& realtime;
        SkinManager& skins;
        Preferences& preferences;
        HttpAccess& http;
        QString resourceDir;
        // The backend, whose storage a member's hat may come from besides public addresses.
        QUrl backend;
    };
    // characterFrame: where the local character's window is, if it exists.
    RemotePlayerWindows(Services services, std::function<std::optional<QRectF>()> characterFrame, QObject* parent = nullptr);
    ~RemotePlayerWindows() override;

    // At most this many remote members are shown; the rest of a crowded room is only counted.
    static constexpr int maxWindows = 12;

    // From now on the windows follow the room's member list and each remote tap reaches its
    // member's character.
    void follow();
    // Brings the windows in line with the room's members (in the room's order) but this player.
    void update(const QList<RoomPlayer>& players);
    // After the screens changed: a window the character's screen no longer holds moves to a free
    // place there.
    void keepOnScreen();

    FloatingWindow* window(const QString& playerId) const;
    RemoteCharacterScene* scene(const QString& playerId) const { return m_scenes.value(playerId); }
    int count() const { return int(m_windows.size()); }

Q_SIGNALS:
    // Characters were put on the screen (above every window, ours too).
    void charactersShown();

private:
    // False when the screen has no free place for it.
    bool create(const RoomPlayer& player, int index);
    void remove(const QString& playerId);
    void scheduleUpdate();
    void showTap(const QString& playerId, WumpetsEvent event);
    static QCoro::Task<void> registerSkin(QPointer<RemotePlayerWindows> self, RoomPlayer player);

    Services m_services;
    std::function<std::optional<QRectF>()> m_characterFrame;
    QQmlEngine m_engine; // before the windows: they go first
    std::map<QString, std::unique_ptr<FloatingWindow>> m_windows;
    QHash<QString, QPointer<RemoteCharacterScene>> m_scenes;
    int m_hidden = 0;
    bool m_updatePending = false;
    RepeatedLines m_tapLog; // merged when a peer taps many times a second
};
