/*
 * Builds the player's character window and wires it up. The scene and the resize grip go to the
 * QML view as initial properties. Moves are saved to the preferences, and resize notices and
 * reward changes reach the scene. Sprite and layout changes recompute the clickable region, and a
 * skins change reloads a chosen skin once it becomes available.
 */
#include "App/CharacterWindow.h"

#include "App/CharacterRegion.h"
#include "App/ResizeHandleView.h"
#include "App/ViewSource.h"
#include "App/WindowGeometry.h"
#include "Character/CharacterScene.h"
#include "Character/SkinManager.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Preferences.h"
#include "Rewards/RewardManager.h"

CharacterWindow::CharacterWindow(const QRectF& frame, Services services)
    : FloatingWindow(frame)
    , m_services(std::move(services))
    , m_scene(new CharacterScene(frame.size(), m_services.skins, m_services.preferences, m_services.resourceDir, this))
{
    setTitle(QStringLiteral("Flumbo Zomps Character")); // what window lists and screen readers name it
    auto* grip = new ResizeHandleView(*this, m_services.preferences, m_services.notifications, this);
    // Set before the view is loaded, since initial properties apply only when the root object is
    // created.
    setInitialProperties(
        {{QStringLiteral("scene"), QVariant::fromValue<QObject*>(m_scene)}, {QStringLiteral("grip"), QVariant::fromValue<QObject*>(grip)}});
    ViewSource::load(*this, QStringLiteral("Character/CharacterView.qml"), QStringLiteral("the character view"));

    connect(this, &FloatingWindow::moved, this, &CharacterWindow::rememberPlace);
    m_services.notifications.observe(QStringLiteral("CharacterWindowDidResize"), this, [this](const QVariantMap& info) {
        bool ok = false;
        // A notice without a numeric size is ignored; a valid one scales the scene to a square of
        // that side.
        const double side = info.value(QStringLiteral("size")).toDouble(&ok);
        if (ok)
            m_scene->updateScale(QSizeF(side, side));
    });
    // Points arrive from the main queue after the reward manager's change.
    const auto showPoints = [this] { m_scene->showPoints(m_services.rewards.playerState().pawPoints); };
    connect(&m_services.rewards, &RewardManager::playerStateChanged, m_scene, showPoints, Qt::QueuedConnection);
    // Called once now, so the points show before the first reward change.
    showPoints();
    connect(m_scene->characterSprite(), &CharacterSprite::presentationChanged, this, &CharacterWindow::updateClickableRegion);
    connect(m_scene, &CharacterScene::layoutChanged, this, &CharacterWindow::updateClickableRegion);
    updateClickableRegion();
    // The chosen skin may be known only later (the catalogue arrives after the start, or its
    // frames were gone): it is drawn as soon as it is.
    m_services.notifications.observe(SkinManager::skinsDidChange, this, [this](const QVariantMap&) {
        CharacterSprite* sprite = m_scene->characterSprite();
        const QString name = sprite->currentSkinName();
        const std::optional<Skin>& shown = sprite->currentSkin();
        // Reloads only when the sprite shows no skin, or a different one from the name it wants,
        // and the manager now has that name; otherwise repeated notices leave the sprite alone.
        if ((!shown || shown->name != name) && m_services.skins.getSkin(name)) {
            sprite->loadSkin(name);
            m_services.skins.fetchChosenSkin(name); // its frames, when they could not be fetched before
        }
    });
}

void CharacterWindow::rememberPlace(const QRectF& frame)
{
    m_services.preferences.setNumber(QStringLiteral("windowPositionX"), frame.x());
    m_services.preferences.setNumber(QStringLiteral("windowPositionY"), frame.y());
}

void CharacterWindow::updateClickableRegion()
{
    const QSizeF size = this->size();
    // The scene's y runs upward from the bottom, so it is flipped into the window's downward
    // coordinates.
    const QPointF centre(m_scene->spritePosition().x(), size.height() - m_scene->spritePosition().y());
    QRegion region = CharacterRegion::of(*m_scene->characterSprite(), centre, devicePixelRatio());
    const double pillScale = m_scene->pillScale();
    const QPointF pill(m_scene->pillPosition().x(), size.height() - m_scene->pillPosition().y());
    // The pill counts as a 90 by 24 box at pill scale 1, centred on the pill; at scale 1.5 that is
    // 135 by 36.
    region += QRectF(pill.x() - 45 * pillScale, pill.y() - 12 * pillScale, 90 * pillScale, 24 * pillScale).toAlignedRect();
    region += QRect(int(size.width() - WindowGeometry::handleSize), int(size.height() - WindowGeometry::handleSize),
        int(WindowGeometry::handleSize), int(WindowGeometry::handleSize));
    setClickableRegion(region);
}
