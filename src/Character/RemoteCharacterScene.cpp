#include "Character/RemoteCharacterScene.h"

#include "Character/HatPicture.h"
#include "Platform/Error.h"
#include "Platform/HttpAccess.h"
#include "Platform/Log.h"
#include "Platform/PeerAddress.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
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
    m_hatTimer.setSingleShot(true);
    connect(&m_hatTimer, &QTimer::timeout, this, [this] {
        if (m_currentHatURL)
            requestHat();
    });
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
        requestHat();
    } else if (m_currentHatURL) {
        m_sprite->equipHat(std::nullopt);
        m_currentHatURL.reset();
    }
}

void RemoteCharacterScene::triggerEvent(WumpetsEvent event)
{
    switch (event) {
    case WumpetsEvent::tapLeft:
        m_sprite->playTapLeft();
        break;
    case WumpetsEvent::tapRight:
        m_sprite->playTapRight();
        break;
    case WumpetsEvent::tapBoth:
        m_sprite->playTapBoth();
        break;
    case WumpetsEvent::idle:
        m_sprite->playIdle();
        break;
    }
}

void RemoteCharacterScene::requestHat()
{
    // At most one fetch per member per interval, so that changing a hat address over and over
    // cannot make us send request after request; the latest address is fetched when it ends.
    if (m_hatTimer.isActive())
        return;
    const qint64 wait = m_lastHatFetch.isValid() ? m_services.hatFetchIntervalMs - m_lastHatFetch.elapsed() : 0;
    if (wait > 0) {
        m_hatTimer.start(int(wait));
        return;
    }
    m_lastHatFetch.start();
    loadHat(this, *m_currentHatURL);
}

QCoro::Task<void> RemoteCharacterScene::loadHat(QPointer<RemoteCharacterScene> self, QString url)
{
    const QUrl address(url, QUrl::StrictMode);
    if (!address.isValid() || !HttpAccess::isHttpUrl(address))
        co_return; // not a web address: nothing to fetch
    const std::optional<PeerAddress::Target> target = co_await PeerAddress::check(address, self->m_services.backend);
    if (!target) {
        Log::line(QStringLiteral("Refused a remote player's hat from %1: not the backend's storage or a public address")
                      .arg(Log::escaped(address.host().left(253))));
        co_return;
    }
    if (!self)
        co_return;
    HttpAccess::Response response;
    try {
        // The address was judged above; a redirect could lead anywhere, so none is followed.
        response = co_await self->m_services.http.get(target->url, target->headers, 15'000, maxHatBytes, 0);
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
    const std::optional<QImage> image = HatPicture::read(data);
    if (!image)
        return;
    // Kept under a name of our own making: nothing the peer sent reaches the file system as a path.
    const QString name = QString::fromLatin1(QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha256).toHex());
    const QString path = m_services.hatCacheDir + QLatin1Char('/') + name + QStringLiteral(".png");
    QSaveFile file(path);
    if (!QDir().mkpath(m_services.hatCacheDir) || !file.open(QIODevice::WriteOnly) || !image->save(&file, "PNG") || !file.commit()) {
        Log::line(QStringLiteral("Failed to keep remote player hat: ") + file.errorString());
        return;
    }
    m_sprite->equipHat(QUrl::fromLocalFile(path));
    keepNewestHats(m_services.hatCacheDir);
}

void RemoteCharacterScene::keepNewestHats(const QString& folder)
{
    // Members change hats once a minute each, for as long as a room lasts: only the newest are kept.
    const QFileInfoList hats = QDir(folder).entryInfoList({QStringLiteral("*.png")}, QDir::Files, QDir::Time);
    for (qsizetype i = maxKeptHats; i < hats.size(); ++i)
        QFile::remove(hats.at(i).filePath());
}
