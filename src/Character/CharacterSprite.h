#pragma once

#include "Models/Skin.h"
#include "Platform/LaterAction.h"
#include "Platform/TimerSource.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <optional>

class Preferences;
class SkinManager;

// The animated character: which skin it shows and how (whole frames, body and paws, or a
// coloured placeholder), its pose, and the timers that bring it back to idle. The QML view
// draws what this object exposes; every decision is made here.
class CharacterSprite : public QObject {
    Q_OBJECT
    Q_PROPERTY(AnimationState currentState READ currentState NOTIFY currentStateChanged)
    Q_PROPERTY(Presentation presentation READ presentation NOTIFY presentationChanged)
    Q_PROPERTY(QUrl frameSource READ frameSource NOTIFY frameSourceChanged)
    Q_PROPERTY(QUrl bodySource READ bodySource NOTIFY presentationChanged)
    Q_PROPERTY(QUrl leftPawSource READ leftPawSource NOTIFY presentationChanged)
    Q_PROPERTY(QUrl rightPawSource READ rightPawSource NOTIFY presentationChanged)
    Q_PROPERTY(QColor bodyColor READ bodyColor NOTIFY presentationChanged)
    Q_PROPERTY(double baseScale READ baseScale WRITE setBaseScale NOTIFY baseScaleChanged)
    Q_PROPERTY(QUrl hatSource READ hatSource NOTIFY hatSourceChanged)
    Q_PROPERTY(QString currentSkinName READ currentSkinName NOTIFY presentationChanged)

public:
    enum class AnimationState { idle, tapLeft, tapRight, tapBoth };
    Q_ENUM(AnimationState)
    enum class Presentation { frames, modular, placeholder };
    Q_ENUM(Presentation)

    static constexpr int shortReturnMs = 150; // frame mode: back to idle after the last tap
    static constexpr int strikeMs = 120; // a paw strike: 0.04 s down, 0.08 s up
    static constexpr int longReturnMs = 300; // after a strike
    static constexpr double nodeSize = 180;

    // resourceDir: the install's data folder, where shipped skins live under "Skins/<name>".
    // The local player's character, starting in the chosen skin. Its returns to idle come from timers.
    CharacterSprite(SkinManager& skins, Preferences& preferences, QString resourceDir, QObject* parent = nullptr,
        TimerSource& timers = TimerSource::system());
    // A character starting in the given skin (another player's: never in ours).
    CharacterSprite(SkinManager& skins, QString initialSkin, QString resourceDir, QObject* parent = nullptr,
        TimerSource& timers = TimerSource::system());

    void loadSkin(const QString& name);
    // The side, in points of the 180-point node, at which art artSide pixels wide is drawn: the
    // largest whole multiple of its pixels that fits, so pixel art stays crisp. The view draws
    // frames this size and the window's click mask follows it.
    Q_INVOKABLE static double pixelArtSide(double artSide, double devicePixelRatio);
    Q_INVOKABLE void playIdle();
    Q_INVOKABLE void playTapLeft();
    Q_INVOKABLE void playTapRight();
    Q_INVOKABLE void playTapBoth();
    void equipHat(std::optional<QUrl> image);

    AnimationState currentState() const { return m_currentState; }
    Presentation presentation() const { return m_presentation; }
    bool isUsingCustomSkin() const { return m_presentation == Presentation::frames; }
    QUrl frameSource() const { return m_frameSource; }
    QUrl bodySource() const { return m_bodySource; }
    QUrl leftPawSource() const { return m_leftPawSource; }
    QUrl rightPawSource() const { return m_rightPawSource; }
    QColor bodyColor() const { return m_bodyColor; }
    double baseScale() const { return m_baseScale; }
    void setBaseScale(double scale);
    QUrl hatSource() const { return m_hatSource; }
    const QString& currentSkinName() const { return m_currentSkinName; }
    const std::optional<Skin>& currentSkin() const { return m_currentSkin; }
    bool isReturnPending() const { return m_return.isPending(); }
    // The file shown for a pose in frame mode (tap frames fall back to the idle one).
    QUrl frameFor(AnimationState state) const { return m_frames[int(state)]; }
    QStringList searchDirectories(const QString& name) const;

Q_SIGNALS:
    void currentStateChanged();
    void presentationChanged();
    void frameSourceChanged();
    void baseScaleChanged();
    void hatSourceChanged();
    // A paw strike of the modular or placeholder look: the view moves the paw(s) down and up.
    void pawStrike(AnimationState tap);

private:
    void setupPlaceholderCharacter();
    bool loadFrameBasedSprites(const QString& name);
    bool loadModularSprites(const QString& name);
    void setupColoredPlaceholder();
    void setupCustomSkin(const Skin& skin);
    void setupPartialCustomSkin(const Skin& skin);
    void applyBuiltInSkinColor(const std::optional<QString>& color);
    void startCloudLoad(Skin skin);
    void playTap(AnimationState tap);
    void setState(AnimationState state);
    void setPresentation(Presentation presentation);
    void showFrame(AnimationState state);
    void scheduleReturn(int delayMs);

    SkinManager& m_skins;
    QString m_resourceDir;
    AnimationState m_currentState = AnimationState::idle;
    Presentation m_presentation = Presentation::placeholder;
    QString m_currentSkinName;
    std::optional<Skin> m_currentSkin;
    QUrl m_frames[4];
    QUrl m_frameSource;
    QUrl m_bodySource, m_leftPawSource, m_rightPawSource;
    QColor m_bodyColor;
    QUrl m_hatSource;
    double m_baseScale = 1.0;
    LaterAction m_return; // to idle
    LaterAction m_strikeEnd;
};
