/*
 * Chooses how the character is drawn and drives its tap animation. A skin resolves, in order, to
 * full frames from the skin manager, frame images or modular body-and-paw images found in the
 * resource folders, the "cat" frame images, or an orange placeholder, and the presentation tells
 * the view which. A tap shows its frame and returns to idle after a short delay, or, when
 * isUsingCustomSkin is false, emits pawStrike and returns after the strike plus a longer delay,
 * through the two timers. Cloud skins download in a coroutine that applies the skin only if it is
 * still the one chosen.
 */
#include "Character/CharacterSprite.h"

#include "Character/SkinManager.h"
#include "Platform/Error.h"
#include "Platform/Log.h"
#include "Platform/Preferences.h"

#include <QCoroTask>
#include <QFileInfo>
#include <QImage>
#include <algorithm>
#include <cmath>

namespace {

const QColor systemOrange(255, 149, 0);

bool loads(const QString& path)
{
    // A file that exists but will not decode counts as missing.
    return QFileInfo::exists(path) && !QImage(path).isNull();
}

QColor builtInColor(const std::optional<QString>& name)
{
    if (name == QLatin1String("brown"))
        return QColor(162, 132, 94);
    if (name == QLatin1String("green"))
        return QColor(52, 199, 89);
    if (name == QLatin1String("pink"))
        return QColor(255, 45, 85);
    // Any other name, or none, gives orange.
    return systemOrange;
}

QCoro::Task<void> ensureCached(QPointer<CharacterSprite> sprite, SkinManager* skins, Skin skin, QString name);

}

// The skin named by the "selectedSkin" preference, or "cat" when none is stored.
CharacterSprite::CharacterSprite(SkinManager& skins, Preferences& preferences, QString resourceDir, QObject* parent, TimerSource& timers)
    : CharacterSprite(
        skins, preferences.string(QStringLiteral("selectedSkin")).value_or(QStringLiteral("cat")), std::move(resourceDir), parent, timers)
{
}

CharacterSprite::CharacterSprite(SkinManager& skins, QString initialSkin, QString resourceDir, QObject* parent, TimerSource& timers)
    : QObject(parent)
    , m_skins(skins)
    , m_resourceDir(std::move(resourceDir))
    , m_currentSkinName(std::move(initialSkin))
    , m_return(timers, this, [this] { playIdle(); })
    , m_strikeEnd(timers, this, [this] { scheduleReturn(longReturnMs); })
{
    setupPlaceholderCharacter();
}

QStringList CharacterSprite::searchDirectories(const QString& name) const
{
    // The skin's folder under the resource directory first, then under
    // Wumpets/Assets/Sprites/Skins beside it.
    return {m_resourceDir + QStringLiteral("/Skins/") + name, m_resourceDir + QStringLiteral("/../Wumpets/Assets/Sprites/Skins/") + name};
}

void CharacterSprite::setupPlaceholderCharacter()
{
    const QString& name = m_currentSkinName;
    const std::optional<Skin> skin = m_skins.getSkin(name);
    // The cat frame images are tried only when the name is not already cat; when every attempt
    // fails, the coloured placeholder is used.
    if (skin && skin->hasAllFrames())
        setupCustomSkin(*skin);
    else if (!loadFrameBasedSprites(name) && !loadModularSprites(name)
        && (name == QLatin1String("cat") || !loadFrameBasedSprites(QStringLiteral("cat"))))
        setupColoredPlaceholder();
}

bool CharacterSprite::loadFrameBasedSprites(const QString& name)
{
    for (const QString& folder : searchDirectories(name)) {
        const QString idle = folder + QStringLiteral("/idle.png");
        if (!loads(idle))
            continue;
        const QUrl idleUrl = QUrl::fromLocalFile(idle);
        m_frames[0] = idleUrl;
        // A missing tap image reuses the idle frame, so only idle.png is required.
        const char* taps[] = {"/tap_left.png", "/tap_right.png", "/tap_both.png"};
        for (int i = 0; i < 3; ++i) {
            const QString path = folder + QLatin1String(taps[i]);
            m_frames[i + 1] = loads(path) ? QUrl::fromLocalFile(path) : idleUrl;
        }
        setPresentation(Presentation::frames);
        showFrame(AnimationState::idle);
        return true;
    }
    return false;
}

bool CharacterSprite::loadModularSprites(const QString& name)
{
    for (const QString& folder : searchDirectories(name)) {
        const QString body = folder + QStringLiteral("/body.png");
        const QString left = folder + QStringLiteral("/paw_left.png");
        const QString right = folder + QStringLiteral("/paw_right.png");
        // All three images must load; a folder missing any one is skipped.
        if (!QFileInfo::exists(body) || !loads(body) || !loads(left) || !loads(right))
            continue;
        m_bodySource = QUrl::fromLocalFile(body);
        m_leftPawSource = QUrl::fromLocalFile(left);
        m_rightPawSource = QUrl::fromLocalFile(right);
        setPresentation(Presentation::modular);
        return true;
    }
    return false;
}

void CharacterSprite::setupColoredPlaceholder()
{
    // With no image sources the view has only the colour to draw.
    m_bodySource = m_leftPawSource = m_rightPawSource = QUrl();
    m_bodyColor = systemOrange;
    setPresentation(Presentation::placeholder);
}

void CharacterSprite::setupCustomSkin(const Skin& skin)
{
    const SkinFrame order[] = {SkinFrame::idle, SkinFrame::tapLeft, SkinFrame::tapRight, SkinFrame::tapBoth};
    for (int i = 0; i < 4; ++i) {
        // A frame the skin lacks keeps its earlier URL; both callers first check hasAllFrames.
        if (const std::optional<QString> path = skin.getFramePath(order[i]))
            m_frames[i] = QUrl::fromLocalFile(*path);
    }
    setPresentation(Presentation::frames);
    // Unlike the other loaders this shows the current state's frame rather than idle.
    showFrame(m_currentState);
}

void CharacterSprite::setupPartialCustomSkin(const Skin& skin)
{
    if (const std::optional<QString> idle = skin.getFramePath(SkinFrame::idle))
        m_frames[0] = QUrl::fromLocalFile(*idle);
    // Every tap shows the idle image.
    m_frames[1] = m_frames[2] = m_frames[3] = m_frames[0];
    setPresentation(Presentation::frames);
    showFrame(AnimationState::idle);
}

void CharacterSprite::applyBuiltInSkinColor(const std::optional<QString>& color)
{
    m_bodyColor = builtInColor(color);
    Q_EMIT presentationChanged();
}

void CharacterSprite::loadSkin(const QString& name)
{
    m_currentSkinName = name;
    // Returns pending from the old skin must not fire on the new one.
    m_return.stop();
    m_strikeEnd.stop();
    const std::optional<Skin> skin = m_skins.getSkin(name);
    if (skin) {
        m_currentSkin = skin;
        if (skin->hasAllFrames()) {
            setupCustomSkin(*skin);
        } else if (skin->isBuiltIn) {
            // A built-in skin only recolours, after reloading images when custom frames were
            // showing.
            if (isUsingCustomSkin())
                setupPlaceholderCharacter();
            applyBuiltInSkinColor(skin->color);
        } else if (skin->remoteURLs) {
            // The look stays as it was until the download ends, so the final presentationChanged
            // is skipped.
            startCloudLoad(*skin);
            playIdle();
            return;
        } else if (skin->getFramePath(SkinFrame::idle)) {
            setupPartialCustomSkin(*skin);
        }
    }
    Q_EMIT presentationChanged();
    playIdle();
}

void CharacterSprite::startCloudLoad(Skin skin)
{
    // The returned task is not kept; the QPointer lets the coroutine see whether the sprite was
    // destroyed while it waited.
    ensureCached(this, &m_skins, std::move(skin), m_currentSkinName);
}

namespace {

QCoro::Task<void> ensureCached(QPointer<CharacterSprite> sprite, SkinManager* skins, Skin skin, QString name)
{
    try {
        // On an Error the failure is logged and the current look stays.
        co_await skins->ensureCloudSkinCached(skin.id);
    } catch (const Error& error) {
        Log::line(QStringLiteral("Failed to load cloud skin: ") + error.description());
        co_return;
    }
    // Another skin may have been chosen while this one downloaded.
    if (!sprite || sprite->currentSkinName() != name)
        co_return;
    const std::optional<Skin> cached = skins->getSkin(name);
    // Applied only when every frame is now cached, so loadSkin takes its hasAllFrames branch.
    if (cached && cached->hasAllFrames())
        sprite->loadSkin(name);
}

}

double CharacterSprite::pixelArtSide(double artSide, double devicePixelRatio)
{
    if (artSide <= 0 || devicePixelRatio <= 0)
        return 0;
    // A whole multiple of the art, at least 1, in device pixels. Example: if nodeSize times the
    // ratio is 400, art 64 and ratio 2: floor(6.25) = 6, side 64 × 6 / 2 = 192.
    const double factor = std::max(1.0, std::floor(nodeSize * devicePixelRatio / artSide));
    return artSide * factor / devicePixelRatio;
}

void CharacterSprite::playIdle()
{
    // Stops a pending return, which would otherwise play idle again later.
    m_return.stop();
    setState(AnimationState::idle);
    if (isUsingCustomSkin())
        showFrame(AnimationState::idle);
}

void CharacterSprite::playTapLeft()
{
    playTap(AnimationState::tapLeft);
}

void CharacterSprite::playTapRight()
{
    playTap(AnimationState::tapRight);
}

void CharacterSprite::playTapBoth()
{
    playTap(AnimationState::tapBoth);
}

void CharacterSprite::playTap(AnimationState tap)
{
    setState(tap);
    m_return.stop();
    // With frames, idle comes back shortReturnMs after the tap frame shows; otherwise after
    // strikeMs and then longReturnMs.
    if (isUsingCustomSkin()) {
        showFrame(tap);
        scheduleReturn(shortReturnMs);
        return;
    }
    // The view moves the paw; the return starts when the strike is over.
    m_strikeEnd.start(strikeMs);
    Q_EMIT pawStrike(tap);
}

void CharacterSprite::scheduleReturn(int delayMs)
{
    m_return.start(delayMs);
}

void CharacterSprite::equipHat(std::optional<QUrl> image)
{
    m_hatSource = image.value_or(QUrl());
    Q_EMIT hatSourceChanged();
}

void CharacterSprite::setBaseScale(double scale)
{
    // Nearly equal scales emit nothing.
    if (qFuzzyCompare(m_baseScale, scale))
        return;
    m_baseScale = scale;
    Q_EMIT baseScaleChanged();
}

void CharacterSprite::setState(AnimationState state)
{
    // A repeated tap on the same side emits nothing here, though its frame and timers still
    // restart.
    if (m_currentState == state)
        return;
    m_currentState = state;
    Q_EMIT currentStateChanged();
}

void CharacterSprite::setPresentation(Presentation presentation)
{
    // Emits every time, unlike setState.
    m_presentation = presentation;
    Q_EMIT presentationChanged();
}

void CharacterSprite::showFrame(AnimationState state)
{
    // Indexed by int(state); the slots are filled in the order idle, tap left, tap right, tap
    // both.
    const QUrl& frame = m_frames[int(state)];
    // An empty slot keeps the image already shown.
    if (frame.isEmpty() || frame == m_frameSource)
        return;
    m_frameSource = frame;
    Q_EMIT frameSourceChanged();
}
