#include "Character/RemoteCharacterScene.h"

#include "Platform/Error.h"
#include "Platform/HttpAccess.h"
#include "Platform/Log.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QImageReader>
#include <QPointer>
#include <QSaveFile>

RemoteCharacterScene::RemoteCharacterScene(QSizeF size, Services services, std::optional<RoomPlayer> player, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_sprite(new CharacterSprite(m_services.skins, player ? player->skin : QStringLiteral("cat"), m_services.resourceDir, this))
    , m_player(std::move(player))
{
    // The member's own skin from the start, never the local player's.
    setSize(size);
    if (m_player) {
        m_sprite->loadSkin(m_player->skin);
        m_currentSkin = m_player->skin;
    }
    m_sprite->playIdle();
}

void RemoteCharacterScene::setSize(QSizeF size)
{
    const double k = size.width() / baseSize;
    m_spritePosition = QPointF(size.width() / 2, size.height() / 2 + 15 * k);
    m_labelPosition = QPointF(size.width() / 2, 15 * k);
    m_labelSize = 12 * k;
    m_sprite->setBaseScale(k);
    Q_EMIT layoutChanged();
}

void RemoteCharacterScene::reloadSkin()
{
    m_sprite->loadSkin(m_currentSkin);
}

void RemoteCharacterScene::configure(const RoomPlayer& player)
{
    m_player = player;
    if (player.skin != m_currentSkin) {
        m_sprite->loadSkin(player.skin);
        m_currentSkin = player.skin;
    }
    Q_EMIT nameChanged();
    if (player.hatURL) {
        if (player.hatURL == m_currentHatURL)
            return;
        m_currentHatURL = player.hatURL;
        loadHat(this, *player.hatURL);
    } else if (m_currentHatURL) {
        m_sprite->equipHat(std::nullopt);
        m_currentHatURL.reset();
    }
}

void RemoteCharacterScene::triggerEvent(WumpetsEvent event)
{
    switch (event) {
    case WumpetsEvent::tapLeft: m_sprite->playTapLeft(); break;
    case WumpetsEvent::tapRight: m_sprite->playTapRight(); break;
    case WumpetsEvent::tapBoth: m_sprite->playTapBoth(); break;
    case WumpetsEvent::idle: m_sprite->playIdle(); break;
    }
}

QCoro::Task<void> RemoteCharacterScene::loadHat(QPointer<RemoteCharacterScene> self, QString url)
{
    const QUrl address(url, QUrl::StrictMode);
    if (!address.isValid() || !HttpAccess::isHttpUrl(address))
        co_return; // not a web address: nothing to fetch
    HttpAccess::Response response;
    try {
        response = co_await self->m_services.http.get(address, {}, 15'000, maxHatBytes);
    } catch (const Error& error) {
        Log::line(QStringLiteral("Failed to load remote player hat: ") + error.description());
        co_return;
    }
    if (!self || !response.isSuccess())
        co_return;
    self->applyHat(url, response.body);
}

void RemoteCharacterScene::applyHat(const QString& url, const QByteArray& data)
{
    // A hat that arrives after the member changed or dropped it is discarded.
    if (m_currentHatURL != url)
        return;
    QBuffer buffer;
    buffer.setData(data);
    QImageReader reader(&buffer);
    const QSize declared = reader.size();
    if (!declared.isValid() || declared.width() > maxHatSide || declared.height() > maxHatSide)
        return; // not a picture, or one too large to decode
    const QImage image = reader.read();
    if (image.isNull())
        return;
    // Kept under a name of our own making: nothing the peer sent reaches the file system as a path.
    const QString name = QString::fromLatin1(QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha256).toHex());
    const QString path = m_services.hatCacheDir + QLatin1Char('/') + name + QStringLiteral(".png");
    QSaveFile file(path);
    if (!QDir().mkpath(m_services.hatCacheDir) || !file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
        Log::line(QStringLiteral("Failed to keep remote player hat: ") + file.errorString());
        return;
    }
    m_sprite->equipHat(QUrl::fromLocalFile(path));
}
