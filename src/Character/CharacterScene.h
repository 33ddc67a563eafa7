#pragma once

#include "Character/CharacterSprite.h"

#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <functional>

// The local character's scene: the sprite, the left/right alternation of key taps and the points
// pill. Positions are in the scene's own coordinates, origin bottom left, y upwards; the view
// turns them upside down once.
class CharacterScene : public QObject {
    Q_OBJECT
    Q_PROPERTY(CharacterSprite* characterSprite READ characterSprite CONSTANT)
    Q_PROPERTY(QString pointsText READ pointsText NOTIFY pointsTextChanged)
    Q_PROPERTY(QSizeF size READ size NOTIFY layoutChanged)
    Q_PROPERTY(QPointF spritePosition READ spritePosition NOTIFY layoutChanged)
    Q_PROPERTY(QPointF pillPosition READ pillPosition NOTIFY layoutChanged)
    Q_PROPERTY(double pillScale READ pillScale NOTIFY layoutChanged)

public:
    static constexpr double baseSize = 200;
    static constexpr double pillPressRadius = 50;

    // Laid out for size: at the base size with the set-up positions, at any other as by updateScale.
    CharacterScene(QSizeF size, SkinManager& skins, Preferences& preferences, QString resourceDir, QObject* parent = nullptr);

    CharacterSprite* characterSprite() const { return m_sprite; }
    QString pointsText() const { return m_pointsText; }
    QSizeF size() const { return m_size; }
    QPointF spritePosition() const { return m_spritePosition; }
    QPointF pillPosition() const { return m_pillPosition; }
    double pillScale() const { return m_pillScale; }

    // "1.5M", "15K", "2.3K", "999".
    static QString formatPoints(qint64 points);
    // The pill shows the player's points; whoever owns them tells the scene.
    void showPoints(qint64 points);
    void updateScale(QSizeF size);
    // A press at a scene location; near the pill it calls onSettingsPressed. True when handled.
    Q_INVOKABLE bool mouseDown(QPointF location);

    bool isLeftTap = true;
    std::function<void()> onSettingsPressed;
    // A right press on the character: the application's commands.
    Q_INVOKABLE void rightMouseDown()
    {
        if (onMenuRequested)
            onMenuRequested();
    }
    std::function<void()> onMenuRequested;

Q_SIGNALS:
    void pointsTextChanged();
    void layoutChanged();

private:
    CharacterSprite* m_sprite;
    QSizeF m_size;
    QPointF m_spritePosition;
    QPointF m_pillPosition;
    double m_pillScale = 1;
    QString m_pointsText = formatPoints(0);
};
