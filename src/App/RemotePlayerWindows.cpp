#include "App/RemotePlayerWindows.h"

#include "App/CharacterRegion.h"
#include "App/FloatingWindow.h"
#include "App/MemoryTrim.h"
#include "App/ScreenCoordinates.h"
#include "App/ViewSource.h"
#include "App/WindowGeometry.h"
#include "Character/SkinManager.h"
#include "Multiplayer/RealtimeManager.h"
#include "Platform/Error.h"
#include "Platform/Log.h"
#include "Platform/Paths.h"
#include "Platform/Preferences.h"
#include "UI/Kit/Theme.h"

#include <QFontMetricsF>
#include <array>

namespace {

QString shortId(const QString& id)
{
    return Log::escaped(id.left(8));
}

}

RemotePlayerWindows::RemotePlayerWindows(Services services, std::function<std::optional<QRectF>()> characterFrame, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_characterFrame(std::move(characterFrame))
{
    m_engine.addImportPath(QStringLiteral("qrc:/"));
}

RemotePlayerWindows::~RemotePlayerWindows() = default;

FloatingWindow* RemotePlayerWindows::window(const QString& playerId) const
{
    const auto found = m_windows.find(playerId);
    return found == m_windows.end() ? nullptr : found->second.get();
}

void RemotePlayerWindows::follow()
{
    const QPointer<RemotePlayerWindows> self(this);
    m_services.realtime.onRemoteEvent = [self](const QString& playerId, WumpetsEvent event) {
        if (self)
            self->showTap(playerId, event);
    };
    connect(&m_services.realtime, &RealtimeManager::playersChanged, this, &RemotePlayerWindows::scheduleUpdate);
    update(m_services.realtime.players());
}

void RemotePlayerWindows::showTap(const QString& playerId, WumpetsEvent event)
{
    static constexpr std::array caseNames{"tapLeft", "tapRight", "tapBoth", "idle"};
    RemoteCharacterScene* scene = m_scenes.value(playerId);
    m_tapLog.line(QStringLiteral("[CALLBACK] onRemoteEvent: player=%1, event=%2, sceneExists=%3")
                      .arg(Log::escaped(playerId), QLatin1String(caseNames[size_t(event)]), QLatin1String(scene ? "true" : "false")));
    if (scene)
        scene->triggerEvent(event);
}

void RemotePlayerWindows::scheduleUpdate()
{
    // A burst of presence changes is applied once, with the list as it stands then.
    if (m_updatePending)
        return;
    m_updatePending = true;
    QMetaObject::invokeMethod(
        this,
        [self = QPointer<RemotePlayerWindows>(this)] {
            if (!self)
                return;
            self->m_updatePending = false;
            self->update(self->m_services.realtime.players());
        },
        Qt::QueuedConnection);
}

void RemotePlayerWindows::update(const QList<RoomPlayer>& members)
{
    QList<RoomPlayer> players;
    for (const RoomPlayer& player : members) {
        if (player.id != m_services.realtime.localPlayerId())
            players.append(player);
    }
    QStringList shown;
    for (const RoomPlayer& player : players)
        shown.append(Log::escaped(player.name) + QLatin1Char(':') + shortId(player.id));
    QStringList existing;
    for (const auto& entry : m_windows)
        existing.append(shortId(entry.first));
    Log::line(QStringLiteral("[WINDOWS] Updating windows. Remote players: ") + Log::quotedList(shown));
    Log::line(QStringLiteral("[WINDOWS] Existing windows: ") + Log::quotedList(existing));

    // A crowded room shows its first members only.
    const int hidden = std::max(0, int(players.size()) - maxWindows);
    if (hidden != m_hidden && hidden > 0) {
        const QString notShown = hidden == 1 ? QStringLiteral("1 more player in the room is not shown")
                                             : QStringLiteral("%1 more players in the room are not shown").arg(hidden);
        Log::line(QStringLiteral("[WINDOWS] %1 (at most %2 are)").arg(notShown).arg(maxWindows));
    }
    m_hidden = hidden;
    const QList<RoomPlayer> remote = players.mid(0, maxWindows);

    QStringList gone;
    for (const auto& entry : m_windows) {
        if (std::none_of(remote.begin(), remote.end(), [&](const RoomPlayer& p) { return p.id == entry.first; }))
            gone.append(entry.first);
    }
    for (const QString& id : std::as_const(gone))
        remove(id);
    int withoutRoom = 0;
    int created = 0;
    for (int index = 0; index < remote.size(); ++index) {
        const RoomPlayer& player = remote[index];
        if (RemoteCharacterScene* scene = m_scenes.value(player.id)) {
            Log::line(QStringLiteral("[WINDOWS] Updating existing window for: %1 with skin: %2")
                          .arg(Log::escaped(player.name), Log::escaped(player.skin)));
            scene->configure(player);
            continue;
        }
        Log::line(QStringLiteral("[WINDOWS] Creating new window for: %1 (%2)").arg(Log::escaped(player.name), shortId(player.id)));
        if (!create(player, index)) {
            ++withoutRoom;
            continue;
        }
        ++created;
        if (player.skinURLs)
            registerSkin(this, player);
    }
    if (withoutRoom > 0)
        Log::line(QStringLiteral("[WINDOWS] No room on the screen for %1 more: they are not shown").arg(withoutRoom));
    if (created > 0)
        Q_EMIT charactersShown();
}

void RemotePlayerWindows::remove(const QString& playerId)
{
    Log::line(QStringLiteral("[WINDOWS] Removing window for player who left: ") + shortId(playerId));
    const auto found = m_windows.find(playerId);
    found->second->hide();
    found->second.release()->deleteLater(); // its scene may be inside a signal
    m_windows.erase(found);
    m_scenes.remove(playerId);
    MemoryTrim::soon();
}

void RemotePlayerWindows::keepOnScreen()
{
    // A window stays where it opened; only one the character's screen no longer holds wholly
    // moves, to the first free place there, or leaves the screen when there is none.
    const std::optional<QRectF> character = m_characterFrame();
    const std::optional<QRectF> visible = character ? ScreenCoordinates::visibleFrameOf(*character) : std::nullopt;
    if (!visible || !character)
        return;
    QList<QRectF> taken{*character};
    QList<FloatingWindow*> outside;
    for (const auto& entry : m_windows) {
        if (visible->contains(entry.second->frame()))
            taken.append(entry.second->frame());
        else
            outside.append(entry.second.get());
    }
    for (FloatingWindow* window : std::as_const(outside)) {
        const double side = window->frame().width();
        const std::optional<QRectF> slot = WindowGeometry::remoteWindowSlot(*character, side, 0, *visible, taken);
        if (!slot) {
            window->hide();
            continue;
        }
        window->setFrame(*slot);
        window->show();
        taken.append(*slot);
    }
    if (!outside.isEmpty())
        Q_EMIT charactersShown();
}

QCoro::Task<void> RemotePlayerWindows::registerSkin(QPointer<RemotePlayerWindows> self, RoomPlayer player)
{
    try {
        co_await self->m_services.skins.registerRemoteSkin(player.skin, *player.skinURLs);
    } catch (const Error&) {
        // the member is shown in whatever the sprite can draw
    }
    if (!self)
        co_return;
    if (RemoteCharacterScene* scene = self->m_scenes.value(player.id)) {
        scene->configure(player);
        scene->reloadSkin(); // the frames have just arrived
    }
}

bool RemotePlayerWindows::create(const RoomPlayer& player, int index)
{
    const double stored = m_services.preferences.number(QStringLiteral("windowSize")).value_or(0);
    const double side = stored > 0 ? stored : WindowGeometry::defaultSize;
    const std::optional<QRectF> character = m_characterFrame();
    const std::optional<QRectF> visible = character ? ScreenCoordinates::visibleFrameOf(*character) : ScreenCoordinates::visibleFrame();
    QRectF frame = WindowGeometry::remoteWindowFrame(character, side, index, visible);
    // Wholly on the screen and apart from every other window of ours, or not shown.
    if (character && visible) {
        QList<QRectF> taken{*character};
        for (const auto& entry : m_windows)
            taken.append(entry.second->frame());
        const std::optional<QRectF> slot = WindowGeometry::remoteWindowSlot(*character, side, index, *visible, taken);
        if (!slot)
            return false;
        frame = *slot;
    }
    auto window = std::make_unique<FloatingWindow>(frame, m_engine);
    auto* scene = new RemoteCharacterScene(frame.size(),
        {m_services.skins, m_services.preferences, m_services.http, m_services.resourceDir, Paths::cacheDir() + QStringLiteral("/Hats"),
            m_services.backend},
        player, window.get());
    window->setTitle(QStringLiteral("Flumbo Zomps: ") + player.name);
    window->setInitialProperties({{QStringLiteral("scene"), QVariant::fromValue<QObject*>(scene)}});
    ViewSource::load(*window, QStringLiteral("Character/RemoteCharacterView.qml"), QStringLiteral("a remote character"));
    // Presses land on the character's drawn pixels and on its name's own box; the rest of the
    // window lets them through (to whatever application lies below) and draws nothing.
    FloatingWindow* shown = window.get();
    const auto updateRegion = [shown, scene] {
        const QSizeF size = shown->size();
        const QPointF centre(scene->spritePosition().x(), size.height() - scene->spritePosition().y());
        QRegion region = CharacterRegion::of(*scene->characterSprite(), centre, shown->devicePixelRatio());
        const double label = scene->labelSize();
        QFont font = Theme::shared().font(QStringLiteral("body"), QStringLiteral("rounded"));
        font.setPixelSize(std::max(1, qRound(label)));
        const double nameWidth
            = std::min(QFontMetricsF(font).horizontalAdvance(scene->name()) + label + 2, size.width()); // with its dark box
        region += QRectF((size.width() - nameWidth) / 2, size.height() - scene->labelPosition().y() - label, nameWidth, 2 * label)
                      .toAlignedRect();
        shown->setClickableRegion(region);
    };
    // Taps only change the frame; the region follows the look (a new skin) and the name.
    connect(scene->characterSprite(), &CharacterSprite::presentationChanged, shown, updateRegion);
    connect(scene, &RemoteCharacterScene::nameChanged, shown, updateRegion);
    updateRegion();
    window->show();
    window->raise();
    scene->configure(player);
    m_scenes.insert(player.id, scene);
    m_windows[player.id] = std::move(window);
    return true;
}
