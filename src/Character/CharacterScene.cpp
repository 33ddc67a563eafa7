/*
 * Keeps the character window's layout scaled from the 200 base size and the pill's points text,
 * telling QML through layoutChanged and pointsTextChanged; presses near the pill and right presses
 * go to the owner's callbacks.
 */
#include "Character/CharacterScene.h"

#include <QLineF>

CharacterScene::CharacterScene(QSizeF size, SkinManager& skins, Preferences& preferences, QString resourceDir, QObject* parent)
    : QObject(parent)
    , m_sprite(new CharacterSprite(skins, preferences, std::move(resourceDir), this))
    , m_size(size)
    , m_spritePosition(size.width() * 0.5, size.height() * 0.5 + 15)
    , m_pillPosition(size.width() * 0.5, 20)
{
    m_sprite->playIdle();
    // A window that starts at a stored size other than the base one is laid out for that size
    // at once, not only at its first resize.
    if (size.width() != baseSize)
        updateScale(size);
}

QString CharacterScene::formatPoints(qint64 points)
{
    if (points > 999'999)
        return QString::asprintf("%.1fM", double(points) / 1'000'000.0);
    if (points > 9'999)
        return QString::asprintf("%.0fK", double(points) / 1'000.0);
    if (points >= 1'000)
        return QString::asprintf("%.1fK", double(points) / 1'000.0);
    return QString::number(points);
}

void CharacterScene::showPoints(qint64 points)
{
    const QString text = formatPoints(points);
    // Points moving from 2'310 to 2'340, both "2.3K", emit nothing.
    if (text == m_pointsText)
        return;
    m_pointsText = text;
    Q_EMIT pointsTextChanged();
}

void CharacterScene::updateScale(QSizeF size)
{
    // Example: width 300 gives s = 1.5, the sprite 22.5 above the centre and the pill at 37.5.
    const double s = size.width() / baseSize;
    m_size = size;
    m_spritePosition = QPointF(size.width() * 0.5, size.height() * 0.5 + s * 15);
    m_sprite->setBaseScale(s);
    // Only an idle sprite is restarted, so a resize does not cut a tap short.
    if (m_sprite->currentState() == CharacterSprite::AnimationState::idle)
        m_sprite->playIdle();
    m_pillPosition = QPointF(size.width() * 0.5, s * 25);
    m_pillScale = s;
    Q_EMIT layoutChanged();
}

bool CharacterScene::mouseDown(QPointF location)
{
    // Presses 50 or more from the pill's centre fall through to the caller.
    if (QLineF(location, m_pillPosition).length() >= pillPressRadius)
        return false;
    if (onSettingsPressed)
        onSettingsPressed();
    // Handled even when no callback is set.
    return true;
}
