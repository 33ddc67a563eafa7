/*
 * Builds the seven objects behind the settings tabs, each with this object as its parent. The
 * members are created in the order they are declared. Several of the objects share the same
 * preferences, notifications, timers and rewards through the opening services.
 */
#include "UI/Settings/SettingsPages.h"

SettingsPages::SettingsPages(Services services, QObject* parent)
    : QObject(parent)
    , m_skins(new SkinCollection(
          {services.skins, services.opening.cloud, services.rewards, services.opening.preferences, services.opening.notifications}, this))
    , m_rewards(new RewardsTab(services.rewards, services.webSiteDomain, this))
    , m_progress(new TodayProgress(services.tracker, services.rewards, this))
    , m_history(new ActivityHistory(services.tracker, services.clock, this))
    , m_purchase(new LootBoxPurchase(services.opening, services.rewards, this))
    , m_multiplayer(new MultiplayerPage(services.realtime, services.names, services.opening.preferences, services.copyText, this))
    , m_general(
          new GeneralPage({services.launchAtLogin, services.opening.timers, services.opening.preferences, services.opening.notifications},
              services.general, services.backendText, this))
{
}
