#pragma once

#include "Character/CharacterSprite.h"
#include "Models/RoomPlayer.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QTimer>
#include <QUrl>
#include <optional>

class HttpAccess;

// One remote member's character: the sprite wearing the member's skin and hat, and the name under
// it. Positions are in the scene's own coordinates, origin bottom left, y upwards, like the local
// character's scene.
class RemoteCharacterScene : public QObject {
    Q_OBJECT
    Q_PROPERTY(CharacterSprite* characterSprite READ characterSprite CONSTANT)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(QPointF spritePosition READ spritePosition NOTIFY layoutChanged)
    Q_PROPERTY(QPointF labelPosition READ labelPosition NOTIFY layoutChanged)
    Q_PROPERTY(double labelSize READ labelSize NOTIFY layoutChanged)

public:
    static constexpr double baseSize = 200;
    // What a peer's hat may be: its download and its picture.
    static constexpr qint64 maxHatBytes = 512 * 1024;
    // How many decoded hats the hat folder keeps, the newest.
    static constexpr qsizetype maxKeptHats = 32;

    struct Services {
        SkinManager& skins;
        Preferences& preferences;
        HttpAccess& http;
        QString resourceDir;
        QString hatCacheDir; // decoded hats are kept here as PNG files named by their address's hash
        // Hats come from the backend's own storage or from public addresses (PeerAddress).
        QUrl backend = {};
        int hatFetchIntervalMs = 60'000; // at most one hat fetch per member in this time
    };

    // The member's skin is loaded and the character plays idle at once.
    RemoteCharacterScene(QSizeF size, Services services, std::optional<RoomPlayer> player, QObject* parent = nullptr);

    CharacterSprite* characterSprite() const { return m_sprite; }
    QString name() const { return m_player ? m_player->name : QString(); }
    const QString& currentSkin() const { return m_currentSkin; }
    const std::optional<QString>& currentHatURL() const { return m_currentHatURL; }
    QPointF spritePosition() const { return m_spritePosition; }
    QPointF labelPosition() const { return m_labelPosition; }
    double labelSize() const { return m_labelSize; }

    void setSize(QSizeF size);
    // Shows a member record: a changed skin is loaded, the name shown, a new hat fetched, a
    // dropped one taken off.
    void configure(const RoomPlayer& player);
    // Draws the current skin again (its frames have just arrived).
    void reloadSkin();
    void triggerEvent(WumpetsEvent event);

Q_SIGNALS:
    void nameChanged();
    void layoutChanged();

private:
    static QCoro::Task<void> loadHat(QPointer<RemoteCharacterScene> self, QString url);
    void requestHat();
    void applyHat(const QString& url, const QByteArray& data);
    static void keepNewestHats(const QString& folder);

    Services m_services;
    CharacterSprite* m_sprite;
    std::optional<RoomPlayer> m_player;
    QString m_currentSkin = QStringLiteral("cat");
    std::optional<QString> m_currentHatURL;
    QElapsedTimer m_lastHatFetch;
    QTimer m_hatTimer; // a change within the interval is fetched when it ends, the latest only
    QPointF m_spritePosition;
    QPointF m_labelPosition;
    double m_labelSize = 12;
};
