/*
 * Holds the loot box screen's state and timeline. tapBox schedules a fixed sequence through the
 * injected TimerSource. Each step changes a target value and emits changed, and the view animates
 * toward the new value. At the last step the coroutine draw asks the loot box service for a
 * result, then loads the skin's idle image from the cache or over HTTP. It then either reveals the
 * skin, passing the result to onOpen, or returns the box to idle with an error message. equip and
 * close end the screen by clearing isPresented.
 */
#include "UI/LootBox/LootBoxOpening.h"

#include "Character/CloudSkinService.h"
#include "Platform/Error.h"
#include "Platform/HttpAccess.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Preferences.h"
#include "Platform/TimerSource.h"
#include "Rewards/LootBoxService.h"

#include <QFileInfo>
#include <QPointer>
#include <QVariantMap>

namespace {

// Timeline: a shake every 75 ms for 8 steps (0 to 525 ms), particles at 300 ms, the box vanishing
// at 600 ms, and the draw starting at 1100 ms.
constexpr int shakeStepMs = 75;
constexpr int shakes = 8;
constexpr int burstMs = 300;
constexpr int openingMs = 600;
constexpr int drawMs = 1100;

}

// The colour fields hold names of Theme colour properties. "common", and any rarity not listed,
// gives gray with the gradient end at 0.7 opacity.
LootBoxOpening::RarityStyle LootBoxOpening::rarityStyle(const QString& rarity)
{
    if (rarity == QLatin1String("uncommon"))
        return {QStringLiteral("green"), QStringLiteral("green"), QStringLiteral("mint"), 1.0, QStringLiteral("diamond.fill"),
            QStringLiteral("Uncommon")};
    if (rarity == QLatin1String("rare"))
        return {QStringLiteral("blue"), QStringLiteral("blue"), QStringLiteral("cyan"), 1.0, QStringLiteral("star.fill"),
            QStringLiteral("Rare")};
    if (rarity == QLatin1String("legendary"))
        return {QStringLiteral("purple"), QStringLiteral("purple"), QStringLiteral("pink"), 1.0, QStringLiteral("crown.fill"),
            QStringLiteral("Legendary")};
    if (rarity == QLatin1String("mythic"))
        return {QStringLiteral("yellow"), QStringLiteral("yellow"), QStringLiteral("orange"), 1.0, QStringLiteral("sparkles"),
            QStringLiteral("Mythic")};
    return {QStringLiteral("gray"), QStringLiteral("gray"), QStringLiteral("gray"), 0.7, QStringLiteral("circle.fill"),
        QStringLiteral("Common")};
}

// The same style as a map that QML can read by key.
QVariantMap LootBoxOpening::rarityLook(const QString& rarity)
{
    const RarityStyle style = rarityStyle(rarity);
    return {{QStringLiteral("colour"), style.colour}, {QStringLiteral("gradientFrom"), style.gradientFrom},
        {QStringLiteral("gradientTo"), style.gradientTo}, {QStringLiteral("gradientToOpacity"), style.gradientToOpacity},
        {QStringLiteral("symbol"), style.symbol}, {QStringLiteral("label"), style.label}};
}

LootBoxOpening::LootBoxOpening(
    Services services, QStringList ownedSkinIds, std::function<void(const LootBoxResult&)> onOpen, QObject* parent, double shakeAmplitude)
    : QObject(parent)
    , m_services(services)
    , m_shakeAmplitude(shakeAmplitude)
    , m_ownedSkinIds(std::move(ownedSkinIds))
    , m_onOpen(std::move(onOpen))
{
}

// Every scheduled step ends with changed, so the view re-reads all targets after each step.
void LootBoxOpening::at(int ms, std::function<void()> step)
{
    m_services.timers.schedule(ms, this, [this, step = std::move(step)] {
        step();
        Q_EMIT changed();
    });
}

void LootBoxOpening::tapBox()
{
    // Taps during the sequence or after a reveal are ignored. After an empty draw the phase is
    // idle again, so a new tap starts a retry.
    if (m_phase != Phase::idle)
        return;
    m_phase = Phase::shaking;
    // A retry clears the previous failure's message.
    m_errorMessage.clear();
    m_boxScale = 1.0;
    m_boxOpacity = 1.0;
    Q_EMIT changed();
    // With amplitude 12 the offsets run 12, -12, 12 … ending at -12 for k = 7. The 600 ms step
    // resets the offset to 0.
    for (int k = 0; k < shakes; ++k)
        at(shakeStepMs * k, [this, k] { m_shakeOffset = k % 2 == 1 ? -m_shakeAmplitude : m_shakeAmplitude; });
    at(burstMs, [this] { m_showParticles = true; });
    at(openingMs, [this] {
        m_phase = Phase::opening;
        m_shakeOffset = 0;
        m_boxScale = 1.5;
        m_boxOpacity = 0;
    });
    // draw gets a QPointer so that, after each wait, it can tell whether this object has been
    // destroyed.
    at(drawMs, [this] { draw(this); });
}

QCoro::Task<void> LootBoxOpening::draw(QPointer<LootBoxOpening> self)
{
    std::optional<LootBoxResult> result;
    // An Error from openBox leaves result empty, which leads to the empty-box path below. Other
    // exceptions are not caught here.
    try {
        result = co_await self->m_services.lootBoxes.openBox(self->m_ownedSkinIds);
    } catch (const Error&) {
    }
    // The object may have been deleted while openBox was pending.
    if (!self)
        co_return;
    if (!result) {
        // hasFreshCatalogue chooses between "no skins to draw" and "cannot be reached".
        self->comeBackEmpty(self->m_services.lootBoxes.hasFreshCatalogue());
        co_return;
    }
    // A missing image does not block the reveal: the card shows without a picture, because
    // hasSkinImage is false.
    const std::optional<QImage> image = co_await self->loadSkinImage(result->skin);
    // A second check is needed because the image load also waits.
    if (self)
        self->reveal(*result, image);
}

QCoro::Task<std::optional<QImage>> LootBoxOpening::loadSkinImage(CloudSkin skin)
{
    // The cached file is tried first. A missing or unreadable file yields a null image, and the
    // code falls through to the network.
    if (m_services.cloud.isSkinCached(skin.id)) {
        const QImage cached(m_services.cloud.cacheDirectory(skin.id) + QStringLiteral("/idle.png"));
        if (!cached.isNull())
            co_return cached;
    }
    // StrictMode rejects malformed URLs, and a relative URL has no base to resolve against, so
    // both give no image.
    const QUrl url(skin.idleURL, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        co_return std::nullopt;
    try {
        const HttpAccess::Response response = co_await m_services.http.get(url);
        // A body that does not decode as an image also gives no image.
        const QImage fetched = QImage::fromData(response.body);
        co_return fetched.isNull() ? std::nullopt : std::optional<QImage>(fetched);
    } catch (const Error&) {
        co_return std::nullopt;
    }
}

void LootBoxOpening::reveal(const LootBoxResult& result, const std::optional<QImage>& image)
{
    // The result is stored before onOpen runs; then the phase and reveal targets change, and one
    // changed signal reports them together.
    m_result = result;
    m_skinImage = image.value_or(QImage());
    if (m_onOpen)
        m_onOpen(result);
    m_phase = Phase::revealed;
    m_showParticles = false;
    // The card springs from its starting targets (scale 0.5, opacity 0) to full size and opacity.
    m_revealScale = 1.0;
    m_revealOpacity = 1.0;
    Q_EMIT changed();
}

void LootBoxOpening::comeBackEmpty(bool catalogueRead)
{
    // Nothing drawn: the box returns for another try (or to be closed, which its host pays
    // back) instead of closing on a price already paid.
    m_phase = Phase::idle;
    m_showParticles = false;
    m_boxScale = 1.0;
    m_boxOpacity = 1.0;
    // The cloud service's problem text is appended only when it is not empty.
    const QString& why = m_services.cloud.backendProblem();
    m_errorMessage = catalogueRead ? QStringLiteral("The skin catalogue has no skins to draw right now.")
        : why.isEmpty()            ? QStringLiteral("The skin catalogue cannot be reached right now.")
                                   : QStringLiteral("The skin catalogue cannot be reached right now. ") + why;
    Q_EMIT changed();
}

bool LootBoxOpening::canClose() const
{
    // Closing is refused while shaking or opening, and in idle before any failed draw, because the
    // message is still empty then.
    return (m_phase == Phase::revealed && m_result) || (m_phase == Phase::idle && !m_errorMessage.isEmpty());
}

void LootBoxOpening::equip()
{
    if (!m_result)
        return;
    const QString name = m_result->skin.name;
    // The skin's name, not its id, is stored as the selected skin and sent in the notification.
    m_services.preferences.setString(QStringLiteral("selectedSkin"), name);
    m_services.notifications.post(QStringLiteral("SkinDidChange"), {{QStringLiteral("skin"), name}});
    close();
}

void LootBoxOpening::close()
{
    // Repeated calls emit isPresentedChanged only the first time.
    if (!m_isPresented)
        return;
    m_isPresented = false;
    Q_EMIT isPresentedChanged();
}
