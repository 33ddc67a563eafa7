/*
 * Runs the desktop application's start and its life until quit. On a first run, with no loot box
 * claimed and no skin owned, it shows the welcome window and waits. Otherwise, or once the welcome
 * completes, it makes the character window and the global input monitor, and after the character's
 * first picture it makes the tray menu and the multiplayer room. Key and click events flow from
 * the monitor into handleGlobalEvent, which animates the sprite and hands counting and room
 * broadcasts to later turns of the event loop. Whether m_onboardingWindow or m_characterWindow
 * exists tells the other methods which phase is running, and callbacks that may outlive the
 * delegate capture a QPointer and check it first.
 */
#include "App/AppDelegate.h"

#include "App/ApplicationIcon.h"
#include "App/CommandMenu.h"
#include "App/FirstFrameReport.h"
#include "App/OwnWindows.h"
#include "App/RemotePlayerWindows.h"
#include "App/ScreenCoordinates.h"
#include "App/WindowGeometry.h"
#include "Character/SkinManager.h"
#include "Models/ActivityTracker.h"
#include "Multiplayer/InviteLink.h"
#include "Multiplayer/RealtimeManager.h"
#include "Platform/AccessibilityTrust.h"
#include "Platform/AppConfig.h"
#include "Platform/DesktopNotification.h"
#include "Platform/Log.h"
#include "Platform/NotificationCenter.h"
#include "Platform/OnboardingLog.h"
#include "Platform/Preferences.h"
#include "Platform/SystemClock.h"
#include "Platform/TimerSource.h"
#include "Rewards/RewardManager.h"
#include "UI/Popup/CharacterPopup.h"
#include "UI/Settings/SettingsPages.h"

#include <QClipboard>
#include <QCursor>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMenu>
#include <QTimer>

namespace {

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

}

// The popup and settings windows receive factories rather than built contents, so their pages are
// made from m_services only when the windows first need them.
AppDelegate::AppDelegate(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_characterPopup(std::make_unique<CharacterPopupWindow>(
          [this](const std::function<void()>& close, QObject* parent) { return makeCharacterPopup(close, parent); },
          [this] { return characterFrame(); }, screenReleaseMs))
    , m_settings(std::make_unique<SettingsWindow>(
          [this](QObject* parent) { return makeSettingsPages(parent); }, [this] { return applicationIcon(); }, screenReleaseMs))
    , m_remotePlayers(
          std::make_unique<RemotePlayerWindows>(RemotePlayerWindows::Services{m_services.realtime, m_services.skins, m_services.preferences,
                                                    m_services.http, m_services.resourceDir, QUrl(m_services.config.backendURL)},
              [this] { return characterFrame(); }))
    , m_clicks([this] {
        // After the press's own turn of the event loop, as keys are.
        QMetaObject::invokeMethod(
            this,
            [self = QPointer<AppDelegate>(this)] {
                if (self)
                    self->recordPress(true);
            },
            Qt::QueuedConnection);
    })
{
    // Preferences call back whenever saving starts or stops failing; the QPointer stops a call
    // made after destruction from reaching this object.
    m_services.preferences.onWriteProblemChanged([self = QPointer<AppDelegate>(this)] {
        if (self)
            self->tellAboutStoreWrites();
    });
    connect(&m_screenChanges, &ScreenChanges::changed, this, &AppDelegate::keepWindowsOnScreen);
    // When other players' characters appear, our own on-top windows are raised above them.
    connect(m_remotePlayers.get(), &RemotePlayerWindows::charactersShown, this, &AppDelegate::raiseOwnScreens);
}

// Empty before the character window exists, for example during the welcome.
std::optional<QRectF> AppDelegate::characterFrame() const
{
    return m_characterWindow ? std::optional<QRectF>(m_characterWindow->frame()) : std::nullopt;
}

AppDelegate::~AppDelegate()
{
    // Clears the write-problem callback, so the preferences hold nothing that points at this
    // object.
    m_services.preferences.onWriteProblemChanged({});
    delete m_finishedOnboarding.data(); // when the event loop ended before its deferred deletion
}

void AppDelegate::applicationDidFinishLaunching()
{
    const PlayerState& state = m_services.rewards.playerState();
    Log::line(QStringLiteral("[DEBUG] hasClaimedFreeLootBox: ") + boolText(state.hasClaimedFreeLootBox));
    Log::line(QStringLiteral("[DEBUG] ownedSkinIds: ") + Log::quotedList(state.ownedSkinIds));
    Log::line(QStringLiteral("[DEBUG] ownedSkinIds.isEmpty: ") + boolText(state.ownedSkinIds.isEmpty()));
    tellAboutUnreadableProgress();
    // The welcome runs only for a player who has neither claimed the free loot box nor owns any
    // skin. This path returns here, and setupNormalApp runs later from onboardingComplete.
    if (!state.hasClaimedFreeLootBox && state.ownedSkinIds.isEmpty()) {
        Log::line(QStringLiteral("[DEBUG] Showing onboarding!"));
        showOnboarding();
        return;
    }
    Log::line(QStringLiteral("[DEBUG] Skipping onboarding, setting up normal app"));
    // The welcome says it where it matters; a returning player is told here.
    if (!m_services.config.localBackendProblem.isEmpty())
        DesktopNotification::show(QStringLiteral("The local backend could not start"), m_services.config.localBackendProblem);
    setupNormalApp();
}

void AppDelegate::setupNormalApp()
{
    // The character window comes first: afterFirstPicture waits on it, and joinFromInvite takes
    // its existence to mean the welcome is over.
    setupCharacterWindow();
    checkAccessibilityAndSetupMonitor();
    m_services.notifications.observe(QStringLiteral("SkinDidChange"), this, [this](const QVariantMap& info) { skinDidChange(info); });
    // The character's first picture first: the tray, its menu and the room come right after it.
    afterFirstPicture([self = QPointer<AppDelegate>(this)] {
        if (!self)
            return;
        self->setupMenuBar();
        self->setupMultiplayer();
    });
}

void AppDelegate::afterFirstPicture(const std::function<void()>& run)
{
    // Without a character window there is no picture to wait for, so run happens at once.
    if (!m_characterWindow) {
        run();
        return;
    }
    // A window the display never draws (hidden at once, no answer from the server) still gets it,
    // a moment later.
    auto pending = std::make_shared<std::function<void()>>(run);
    const auto once = [pending] {
        if (*pending)
            std::exchange(*pending, nullptr)();
    };
    // Queued because frameSwapped can come from the render thread; SingleShotConnection drops the
    // connection after the first frame. Both use this as context, so neither fires after the
    // delegate is gone.
    connect(m_characterWindow.get(), &QQuickWindow::frameSwapped, this, once,
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    QTimer::singleShot(firstPictureWaitMs, this, once);
}

void AppDelegate::showOnboarding()
{
    Log::line(QStringLiteral("[DEBUG] showOnboarding() called"));
    // The completion callback is called from inside the welcome window, so it defers
    // onboardingComplete to a later turn of the loop before that method hides the window and lets
    // go of it.
    m_onboardingWindow = std::make_unique<OnboardingWindow>(
        Onboarding::Services{{m_services.lootBoxes, m_services.cloud, m_services.http, m_services.preferences, m_services.notifications,
                                 TimerSource::system()},
            m_services.rewards, m_services.skins, OnboardingLog::defaultPath},
        [self = QPointer<AppDelegate>(this)] {
            QMetaObject::invokeMethod(
                self,
                [self] {
                    if (self)
                        self->onboardingComplete();
                },
                Qt::QueuedConnection);
        });
    // Closing the welcome (its close box, Alt+F4) ends the application: nothing is owed yet, and
    // nothing else of it is on the screen.
    connect(m_onboardingWindow.get(), &OnboardingWindow::closedByPlayer, this, [this] { quit(); });
    Log::line(QStringLiteral("[DEBUG] Making onboarding window key and ordering front"));
    // Unlike the character window, the welcome is raised and given focus so the player can act on
    // it.
    m_onboardingWindow->show();
    m_onboardingWindow->raise();
    m_onboardingWindow->requestActivate();
    Log::line(QStringLiteral("[DEBUG] Onboarding window should now be visible"));
}

void AppDelegate::onboardingComplete()
{
    if (m_onboardingWindow) {
        m_onboardingWindow->hide();
        // After release, m_onboardingWindow is empty, and from then on that means the welcome is
        // over: input is counted and bringToFront shows the character.
        m_finishedOnboarding = m_onboardingWindow.release();
        m_finishedOnboarding->deleteLater(); // the view may still be inside its own signal
    }
    setupNormalApp();
}

// Acts only when the reward store set aside a record it could not read; the notice names the
// preferences file and the key the record is under.
void AppDelegate::tellAboutUnreadableProgress()
{
    const std::optional<QString> aside = m_services.rewards.playerStateKeptAside();
    if (!aside)
        return;
    DesktopNotification::show(QStringLiteral("Your progress could not be read"),
        QStringLiteral(
            "Flumbo Zomps started with fresh progress. Nothing was deleted: the unreadable record is kept in %1 under the key \"%2\".")
            .arg(m_services.preferences.path(), *aside));
}

// Runs on every change of the write problem, in either direction. It posts writeProblemDidChange
// for in-app listeners, then shows one of two desktop notices depending on whether a problem
// remains.
void AppDelegate::tellAboutStoreWrites()
{
    m_services.notifications.post(Preferences::writeProblemDidChange);
    if (const std::optional<QString> problem = m_services.preferences.writeProblem())
        DesktopNotification::show(QStringLiteral("Your progress cannot be saved right now"),
            QStringLiteral("Flumbo Zomps could not write to %1 (%2). Nothing is lost: everything is kept while it runs and saved as soon "
                           "as the disk takes it again.")
                .arg(m_services.preferences.path(), *problem));
    else
        DesktopNotification::show(QStringLiteral("Your progress is saved again"),
            QStringLiteral("Flumbo Zomps can write to %1 again; everything kept meanwhile is saved.").arg(m_services.preferences.path()));
}

void AppDelegate::setupCharacterWindow()
{
    Preferences& prefs = m_services.preferences;
    // Missing preferences read as 0 and are passed to initialFrame that way, together with the
    // main visible frame.
    const QRectF remembered = WindowGeometry::initialFrame(prefs.number(QStringLiteral("windowSize")).value_or(0),
        prefs.number(QStringLiteral("windowPositionX")).value_or(0), prefs.number(QStringLiteral("windowPositionY")).value_or(0),
        ScreenCoordinates::visibleFrame());
    // A place on a monitor that is gone would leave the character where no one sees it.
    const QRectF frame = WindowGeometry::onScreen(remembered, ScreenCoordinates::visibleFrames());
    m_characterWindow = std::make_unique<CharacterWindow>(
        frame, CharacterWindow::Services{m_services.rewards, m_services.skins, prefs, m_services.notifications, m_services.resourceDir});
    // When the place had to move, the corrected frame is stored so the next start already begins
    // on a screen.
    if (frame != remembered) {
        Log::line(QStringLiteral("[WINDOW] The remembered place (%1, %2) is on no screen: the character is at (%3, %4)")
                      .arg(remembered.x())
                      .arg(remembered.y())
                      .arg(frame.x())
                      .arg(frame.y()));
        m_characterWindow->rememberPlace(frame);
    }
    const QPointer<AppDelegate> self(this);
    // Scene callbacks capture a QPointer. The menu callback also does nothing until setupMenuBar
    // has made the command menu after the first picture.
    characterScene()->onSettingsPressed = [self] {
        if (self)
            self->toggleCharacterPopup();
    };
    characterScene()->onMenuRequested = [self] {
        if (self && self->m_commandMenu)
            self->m_commandMenu->popup(QCursor::pos());
    };
    // Watching starts before show() so the very first frame can be reported.
    FirstFrameReport::watch(*m_characterWindow);
    m_characterWindow->show();
    m_characterWindow->raise();
}

void AppDelegate::keepWindowsOnScreen()
{
    // A hidden character is left where it is; only a visible one is moved back onto a screen.
    if (m_characterWindow && m_characterWindow->isVisible()) {
        const QRectF frame = m_characterWindow->frame();
        const QRectF placed = WindowGeometry::onScreen(frame, ScreenCoordinates::visibleFrames());
        if (placed != frame) {
            Log::line(QStringLiteral("[WINDOW] The screens changed: the character moves from (%1, %2) to (%3, %4)")
                          .arg(frame.x())
                          .arg(frame.y())
                          .arg(placed.x())
                          .arg(placed.y()));
            m_characterWindow->setFrame(placed); // and the new place is remembered
        }
    }
    // The popup is placed beside the character, so the generic keepOnScreen pass below skips it.
    m_characterPopup->keepBesideCharacter();
    m_remotePlayers->keepOnScreen();
    for (QWindow* window : ownScreens()) {
        if (window != m_characterPopup->window())
            OwnWindows::keepOnScreen(window);
    }
}

// Collects the visible windows among the popup, popover, settings and welcome; windows not made
// yet are null and are skipped.
QList<QWindow*> AppDelegate::ownScreens() const
{
    QList<QWindow*> screens;
    for (QWindow* window : {static_cast<QWindow*>(m_characterPopup->window()), static_cast<QWindow*>(popoverWindow()),
             static_cast<QWindow*>(m_settings->window()), static_cast<QWindow*>(m_onboardingWindow.get())}) {
        if (window && window->isVisible())
            screens.append(window);
    }
    return screens;
}

void AppDelegate::raiseOwnScreens()
{
    // Only those on top: a settings window behind another program's stays there.
    for (QWindow* window : ownScreens()) {
        if (window->flags().testFlag(Qt::WindowStaysOnTopHint))
            window->raise();
    }
}

void AppDelegate::checkAccessibilityAndSetupMonitor()
{
    // The monitor callback keeps only a QPointer, so events that arrive after destruction are
    // dropped.
    m_eventMonitor.emplace([self = QPointer<AppDelegate>(this)](const InputEvent& event) {
        if (self)
            self->handleGlobalEvent(event);
    });
    m_eventMonitor->start();
    // The monitor still runs without key access. The prompt is shown, and canReadKeys keeps
    // reporting the current state to the popup and settings.
    if (!m_eventMonitor->canObserveKeys()) {
        Log::line(QStringLiteral("Wumpets needs Accessibility permission for keyboard detection"));
        AccessibilityTrust::showPrompt();
    }
}

bool AppDelegate::isOwnWindowActive() const
{
    // The character window never takes focus: a focused window of ours is one being typed into.
    return QGuiApplication::focusWindow() != nullptr;
}

bool AppDelegate::isOnOwnWindow(const QPoint& globalPosition) const
{
    return (m_tray && m_tray->iconContains(globalPosition)) || OwnWindows::contain(globalPosition);
}

void AppDelegate::handleGlobalEvent(const InputEvent& event)
{
    // Nothing is counted during the first-run welcome (the monitor only starts after it, too).
    if (isOwnWindowActive() || m_onboardingWindow)
        return;
    const bool click = event.kind == InputEvent::Kind::leftMouseDown || event.kind == InputEvent::Kind::rightMouseDown;
    if (click && event.globalPosition && isOnOwnWindow(*event.globalPosition))
        return; // a press on our own window is not a press elsewhere
    // A click strikes with both paws; keys alternate left and right.
    WumpetsEvent tap = click ? WumpetsEvent::tapBoth : WumpetsEvent::tapLeft;
    // Without a scene, a key press stays tapLeft and nothing is animated. With a scene, key
    // presses alternate left, right, left, and isLeftTap flips each time.
    if (CharacterScene* scene = characterScene()) {
        CharacterSprite* sprite = scene->characterSprite();
        if (click) {
            sprite->playTapBoth();
        } else {
            tap = scene->isLeftTap ? WumpetsEvent::tapLeft : WumpetsEvent::tapRight;
            scene->isLeftTap ? sprite->playTapLeft() : sprite->playTapRight();
            scene->isLeftTap = !scene->isLeftTap;
        }
    }
    const QPointer<AppDelegate> self(this);
    // Clicks go through the click filter, which is told whether the host draws the tray icon; keys
    // are recorded on the next turn of the loop.
    if (click)
        m_clicks.click(m_tray && m_tray->isDrawnByHost());
    else
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self)
                    self->recordPress(false);
            },
            Qt::QueuedConnection);
    // The room broadcast is deferred as well, so the input callback returns without touching the
    // network.
    QMetaObject::invokeMethod(
        this,
        [self, tap] {
            if (self)
                self->m_services.realtime.broadcastEvent(tap);
        },
        Qt::QueuedConnection);
}

const QIcon& AppDelegate::applicationIcon()
{
    // Loaded on first use; later calls return the same icon.
    if (m_applicationIcon.isNull())
        m_applicationIcon = ApplicationIcon::load(m_services.resourceDir);
    return m_applicationIcon;
}

void AppDelegate::recordPress(bool click)
{
    // Batch groups the tracker and reward writes into a single preferences commit.
    const Preferences::Batch oneCommit(m_services.preferences);
    click ? m_services.tracker.recordClick() : m_services.tracker.recordKeystroke();
    // A key adds (1, 0) and a click adds (0, 1): the first count is keystrokes, the second clicks.
    m_services.rewards.updateChallengeProgress(click ? 0 : 1, click ? 1 : 0);
}

void AppDelegate::skinDidChange(const QVariantMap& userInfo)
{
    const QVariant skin = userInfo.value(QStringLiteral("skin"));
    // Notifications without a string skin entry are ignored.
    if (skin.typeId() != QMetaType::QString)
        return;
    if (characterScene())
        characterScene()->characterSprite()->loadSkin(skin.toString());
    m_services.skins.fetchChosenSkin(skin.toString()); // its frames, if they could not be fetched before
    // Presence is updated on a later turn, after the sprite and the skin fetch have taken the new
    // skin.
    QMetaObject::invokeMethod(
        this,
        [self = QPointer<AppDelegate>(this)] {
            if (self)
                self->m_services.realtime.updatePresence();
        },
        Qt::QueuedConnection);
}

void AppDelegate::toggleCharacter()
{
    if (!m_characterWindow)
        return;
    if (m_characterWindow->isVisible())
        m_characterWindow->hide();
    else
        bringToFront();
}

void AppDelegate::bringToFront()
{
    // During the welcome, the welcome is what there is to act on.
    QWindow* window = m_onboardingWindow ? static_cast<QWindow*>(m_onboardingWindow.get()) : m_characterWindow.get();
    if (!window)
        return;
    // A minimized window is restored with showNormal; any other is shown in its current state.
    if (window->windowStates() & Qt::WindowMinimized)
        window->showNormal();
    else
        window->show();
    window->raise();
    // Only the welcome is given focus, because the character window is meant never to take it (see
    // isOwnWindowActive).
    if (m_onboardingWindow)
        window->requestActivate();
}

CharacterPopup* AppDelegate::makeCharacterPopup(const std::function<void()>& close, QObject* parent)
{
    const QPointer<AppDelegate> self(this);
    const AppConfig& config = m_services.config;
    // The first callback closes the popup and then toggles the character, hiding it if it is
    // shown. canReadKeys checks self, since the popup may ask after the delegate is gone.
    return new CharacterPopup(
        {m_services.tracker, m_services.rewards, m_services.skins, m_services.realtime, m_services.names, m_services.launchAtLogin,
            {m_services.lootBoxes, m_services.cloud, m_services.http, m_services.preferences, m_services.notifications,
                TimerSource::system()},
            config.communityInviteURL, config.webSiteDomain, [self] { return self && self->canReadKeys(); },
            [] { AccessibilityTrust::showPrompt(); }, [](const QUrl& url) { QDesktopServices::openUrl(url); },
            [](const QString& text) { QGuiApplication::clipboard()->setText(text); }},
        [self, close] {
            close();
            if (self)
                self->toggleCharacter();
        },
        close, parent);
}

void AppDelegate::toggleCharacterPopup()
{
    m_characterPopup->toggle();
}

// The tray exists only after setupMenuBar, so a call made earlier leaves it out.
void AppDelegate::setScreenReleaseDelay(int ms)
{
    m_characterPopup->setReleaseDelay(ms);
    m_settings->setReleaseDelay(ms);
    if (m_tray)
        m_tray->setReleaseDelay(ms);
}

bool AppDelegate::canReadKeys() const
{
    return m_eventMonitor && m_eventMonitor->canObserveKeys();
}

void AppDelegate::setupMenuBar()
{
    m_commandMenu = std::make_unique<CommandMenu>();
    m_commandMenu->setTitle(QStringLiteral("Flumbo Zomps"));
    QAction* showHide = m_commandMenu->addAction(QIcon(), QStringLiteral("Show/Hide Flumbo"), this, [this] { toggleCharacter(); });
    showHide->setShortcut(QKeySequence(QStringLiteral("Ctrl+B")));
    QAction* settings = m_commandMenu->addAction(QIcon(), QStringLiteral("Settings"), this, [this] { openSettings(); });
    settings->setShortcut(QKeySequence(QStringLiteral("Ctrl+,")));
    m_commandMenu->addSeparator();
    QAction* quitAction = m_commandMenu->addAction(QIcon(), QStringLiteral("Quit Flumbo Zomps"), this, [this] { quit(); });
    quitAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));

    const QPointer<AppDelegate> self(this);
    // Turns a member function into a tray command that does nothing once the delegate is
    // destroyed.
    const auto command = [self](void (AppDelegate::*run)()) {
        return [self, run] {
            if (self)
                (self.data()->*run)();
        };
    };
    m_tray = std::make_unique<TrayItem>(m_services.tracker, m_services.rewards, *m_commandMenu, applicationIcon(),
        TrayItem::Commands{command(&AppDelegate::toggleCharacter), command(&AppDelegate::openSettings),
            [self] {
                if (self)
                    self->quit();
            }},
        screenReleaseMs);
    // Connected before start(), so the first use of the icon already reaches the click filter.
    connect(m_tray.get(), &TrayItem::iconUsed, &m_clicks, &TrayClickFilter::iconClicked);
    m_tray->start();
}

// The settings pages' restart command calls quit(true), which records the restart request in
// m_restartRequested.
SettingsPages* AppDelegate::makeSettingsPages(QObject* parent)
{
    const QPointer<AppDelegate> self(this);
    return new SettingsPages(
        {m_services.tracker, SystemClock::shared(), m_services.rewards, m_services.skins, m_services.realtime, m_services.names,
            m_services.launchAtLogin,
            {m_services.lootBoxes, m_services.cloud, m_services.http, m_services.preferences, m_services.notifications,
                TimerSource::system()},
            m_services.config.webSiteDomain,
            {[self] { return self && self->canReadKeys(); }, [] { AccessibilityTrust::showPrompt(); },
                [self] {
                    if (self)
                        self->quit(true);
                }},
            [](const QString& text) { QGuiApplication::clipboard()->setText(text); }, m_services.config.backendDescription()},
        parent);
}

void AppDelegate::openSettings()
{
    m_settings->open();
}

void AppDelegate::quit(bool restart)
{
    m_restartRequested = restart;
    // Clicks still pending in the filter are recorded before leaving.
    m_clicks.flush();
    // The others in the room see us go now; what a screen holds (an unopened box) is paid back
    // as the windows are taken down after the event loop ends, and every change is already stored.
    if (m_services.realtime.isConnected())
        m_services.realtime.leaveRoom();
    // One more turn of the loop, so that the leave is written to the socket.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

void AppDelegate::setupMultiplayer()
{
    m_remotePlayers->follow();
    // An invitation that arrived during the welcome is joined now, and std::exchange clears it so
    // it is used only once.
    if (const std::optional<QString> code = std::exchange(m_pendingInvite, std::nullopt))
        joinInvitedRoom(this, *code);
}

void AppDelegate::handleLaunchRequest(const QString& request)
{
    // "join ABCD" passes "ABCD" on; any other request brings the window forward.
    if (request.startsWith(QLatin1String("join ")))
        joinFromInvite(request.mid(5));
    else
        bringToFront();
}

void AppDelegate::joinFromInvite(const QString& code)
{
    // Codes that fail isRoomCode are dropped, and the log shows at most 16 escaped characters of
    // them.
    if (!InviteLink::isRoomCode(code)) {
        Log::line(QStringLiteral("[JOIN] Ignored an invitation to ") + Log::escaped(code.left(16)) + QStringLiteral(": not a room code"));
        return;
    }
    // Upper-cased so the comparison with the current room does not depend on the case used in the
    // link; "abcd" and "ABCD" name the same room.
    const QString room = code.toUpper();
    // Before the normal start (the first-run welcome) there is no room wiring yet.
    if (!m_characterWindow) {
        // Only the latest invitation is kept, and setupMultiplayer joins it.
        m_pendingInvite = room;
        return;
    }
    const std::optional<QString> current = m_services.realtime.currentRoomCode();
    if (current == room) {
        Log::line(QStringLiteral("[JOIN] Already in room %1: nothing to do for the invitation").arg(room));
        return;
    }
    if (current) {
        // A link never takes the player out of a room unasked: the popup's Friends tab asks.
        Log::line(QStringLiteral("[JOIN] An invitation to room %1 while in room %2: asking first").arg(room, *current));
        if (!m_characterPopup->isVisible())
            toggleCharacterPopup();
        m_characterPopup->popup()->setSelectedTab(CharacterPopup::PopupTab::friends);
        m_characterPopup->popup()->friendsTab()->room()->offerInvite(room);
        return;
    }
    joinInvitedRoom(this, room);
}

// A coroutine that takes the QPointer and the code by value, so both live across co_await. self is
// checked after the await, before the notice, because the delegate may be gone by then; only Error
// exceptions are handled.
QCoro::Task<void> AppDelegate::joinInvitedRoom(QPointer<AppDelegate> self, QString code)
{
    Log::line(QStringLiteral("[JOIN] Joining room %1 from an invitation").arg(code));
    try {
        co_await self->m_services.realtime.joinRoom(code);
    } catch (const Error& error) {
        if (self)
            DesktopNotification::show(QStringLiteral("Could not join room %1").arg(code), error.description());
    }
}
