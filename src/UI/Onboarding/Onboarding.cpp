/*
 * Drives the first-run phases in order: welcome, openingBox, skinRevealed, complete. The
 * constructor makes a LootBoxOpening with no owned skins and no result callback. A revealed result
 * during openingBox moves the phase on. openGift and equipAndComplete are the two user steps. The
 * second records the skin and the claimed free box, then fetchAndEquip downloads the skin,
 * refreshes the skin list, stores the choice and calls complete(). Backdrop grids share one image
 * load, which is handed to every grid still alive.
 */
#include "UI/Onboarding/Onboarding.h"

#include "Character/CloudSkinService.h"
#include "Character/SkinManager.h"
#include "Platform/Error.h"
#include "Platform/NotificationCenter.h"
#include "Platform/OnboardingLog.h"
#include "Platform/Preferences.h"
#include "Rewards/RewardManager.h"

#include <QPointer>

Onboarding::Onboarding(Services services, std::function<void()> onComplete, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_onComplete(std::move(onComplete))
    , m_lootBox(new LootBoxOpening(services.opening, {}, {}, this, 15))
{
    connect(m_lootBox, &LootBoxOpening::changed, this, [this] {
        // changed fires on every box update; leaving openingBox here makes this transition happen
        // only once.
        if (m_phase == Phase::openingBox && m_lootBox->phase() == LootBoxOpening::Phase::revealed && m_lootBox->hasResult()) {
            m_phase = Phase::skinRevealed;
            Q_EMIT phaseChanged();
        }
    });
}

QColor Onboarding::rarityColour(const QString& rarity)
{
    // Matching is exact and case-sensitive; any other string, empty included, gets the gray.
    if (rarity == QLatin1String("uncommon"))
        return QColor::fromRgbF(0.4f, 0.9f, 0.4f);
    if (rarity == QLatin1String("rare"))
        return QColor::fromRgbF(0.0f, 1.0f, 1.0f);
    if (rarity == QLatin1String("legendary"))
        return QColor::fromRgbF(0.7f, 0.5f, 0.9f);
    if (rarity == QLatin1String("mythic"))
        return QColor::fromRgbF(1.0f, 0.867f, 0.0f);
    return QColor(0x8E8E93);
}

void Onboarding::showSkinsIn(SkinGridBackground* grid)
{
    // Held through QPointer, so a grid destroyed before the load finishes is skipped.
    m_grids.append(grid);
    // A grid shown after the load gets the cached images at once; one shown earlier gets the
    // current list now and the loaded one later.
    grid->setImages(m_gridImages);
    // Only the first grid starts a load, and the flag is never reset, so an empty result is not
    // fetched again.
    if (!m_gridLoading) {
        m_gridLoading = true;
        loadGrid(this);
    }
}

QCoro::Task<void> Onboarding::loadGrid(QPointer<Onboarding> self)
{
    // self is dereferenced before the first suspension, while the caller still holds this object.
    const QList<QImage> images = co_await SkinGridBackground::loadImages(self->m_services.opening.cloud, self->m_services.opening.http);
    // The object may have been destroyed while the images were loading.
    if (!self)
        co_return;
    self->m_gridImages = images;
    for (const QPointer<SkinGridBackground>& grid : std::as_const(self->m_grids)) {
        if (grid)
            grid->setImages(images);
    }
}

void Onboarding::openGift()
{
    if (m_phase != Phase::welcome)
        return;
    m_phase = Phase::openingBox;
    Q_EMIT phaseChanged();
}

void Onboarding::equipAndComplete()
{
    // Rejects a repeated tap while equipping and a box revealed without a result.
    if (m_phase != Phase::skinRevealed || m_equipping || !m_lootBox->result())
        return;
    m_equipping = true;
    // isEquipping shares phaseChanged, so this emission shows the busy state.
    Q_EMIT phaseChanged();
    const CloudSkin skin = m_lootBox->result()->skin;
    OnboardingLog::write(QStringLiteral("[Onboarding] Equipping skin: %1 (id: %2)").arg(skin.name, skin.id), m_services.logPath);
    // Ownership and the claim are recorded before the download, so they stay in place even if the
    // download fails.
    m_services.rewards.addOwnedSkin(skin.id);
    m_services.rewards.markFreeLootBoxClaimed();
    OnboardingLog::write(QStringLiteral("[Onboarding] Starting skin download task..."), m_services.logPath);
    // The skin and log path are passed by value so the coroutine keeps them after its own
    // suspensions.
    fetchAndEquip(this, skin, m_services.logPath);
}

QCoro::Task<void> Onboarding::fetchAndEquip(QPointer<Onboarding> self, CloudSkin skin, QString logPath)
{
    OnboardingLog::write(QStringLiteral("[Onboarding] Downloading skin files..."), logPath);
    try {
        co_await self->m_services.opening.cloud.downloadAndCacheSkin(skin);
    } catch (const Error& error) {
        OnboardingLog::write(QStringLiteral("[Onboarding] ERROR: Failed to cache skin: ") + error.description(), logPath);
        // A failed download still finishes onboarding, leaving the selected skin preference
        // unchanged.
        if (self)
            self->complete();
        co_return;
    }
    if (!self)
        co_return;
    // SkinsDidChange announces the new cached skin before the skin list is reloaded; SkinDidChange
    // follows only after the preference is stored.
    self->m_services.opening.notifications.post(QStringLiteral("SkinsDidChange"));
    OnboardingLog::write(QStringLiteral("[Onboarding] Skin cached successfully"), logPath);
    OnboardingLog::write(QStringLiteral("[Onboarding] Refreshing SkinManager..."), logPath);
    co_await self->m_services.skins.loadCloudSkins();
    if (!self)
        co_return;
    OnboardingLog::write(QStringLiteral("[Onboarding] SkinManager refreshed"), logPath);
    OnboardingLog::write(QStringLiteral("[Onboarding] Setting selectedSkin to: ") + skin.name, logPath);
    self->m_services.opening.preferences.setString(QStringLiteral("selectedSkin"), skin.name); // committed at once
    OnboardingLog::write(QStringLiteral("[Onboarding] Posting SkinDidChange notification"), logPath);
    self->m_services.opening.notifications.post(QStringLiteral("SkinDidChange"), {{QStringLiteral("skin"), skin.name}});
    OnboardingLog::write(QStringLiteral("[Onboarding] Complete! Calling onComplete()"), logPath);
    self->complete();
}

void Onboarding::complete()
{
    m_phase = Phase::complete;
    m_equipping = false;
    Q_EMIT phaseChanged();
    // An empty callback is allowed and simply skipped.
    if (m_onComplete)
        m_onComplete();
}
