/*
 * Decides whether a URL handed over by another player may be fetched, and how. check lets backend
 * storage URLs through unchanged and refuses local names. It then resolves the host once through
 * lookUp and accepts only when every address passes isPublic; the result puts the first address in
 * place of the name and carries the original authority as a Host header. isPublic unwraps an IPv4
 * address carried inside IPv6 through embeddedIPv4 and judges it by the same IPv4 list as a plain
 * one.
 */
#include "Platform/PeerAddress.h"

#include "Platform/Realtime/AsyncValue.h"

#include <QCoreApplication>
#include <QHostInfo>
#include <QtEndian>

namespace {

bool isPublicIPv4(quint32 address)
{
    const QHostAddress four(address);
    for (const auto& [network, bits] : {std::pair{"0.0.0.0", 8}, {"10.0.0.0", 8}, {"100.64.0.0", 10}, {"127.0.0.0", 8}, {"169.254.0.0", 16},
             {"172.16.0.0", 12}, {"192.0.0.0", 24}, {"192.168.0.0", 16}, {"198.18.0.0", 15}, {"224.0.0.0", 4}, {"240.0.0.0", 4}}) {
        if (four.isInSubnet(QHostAddress(QLatin1String(network)), bits))
            return false;
    }
    return true;
}

// An IPv4 address an IPv6 one carries and is delivered to: IPv4-compatible (::a.b.c.d), NAT64
// (64:ff9b::a.b.c.d) and 6to4 (2002:aabb:ccdd::).
std::optional<quint32> embeddedIPv4(const Q_IPV6ADDR& bytes)
{
    // zero(from, to) is true when bytes from to to-1 are all zero; twelve leading zero bytes mark
    // the IPv4-compatible form, whose last four bytes are the IPv4 address.
    const auto zero = [&](int from, int to) { return std::all_of(bytes.c + from, bytes.c + to, [](quint8 b) { return b == 0; }); };
    if (zero(0, 12))
        return qFromBigEndian<quint32>(bytes.c + 12);
    static const quint8 nat64[12] = {0x00, 0x64, 0xff, 0x9b, 0, 0, 0, 0, 0, 0, 0, 0};
    if (std::equal(bytes.c, bytes.c + 12, nat64))
        return qFromBigEndian<quint32>(bytes.c + 12);
    // 6to4 keeps the IPv4 address in bytes 2 to 5, so 2002:0a00:0001:: carries 10.0.0.1.
    if (bytes.c[0] == 0x20 && bytes.c[1] == 0x02)
        return qFromBigEndian<quint32>(bytes.c + 2);
    return std::nullopt;
}

// The host as one spelling: an address literal in its normal form (127.1 and 2130706433 are
// 127.0.0.1), a name in lower case.
QString normalHost(const QString& host)
{
    QHostAddress literal;
    return literal.setAddress(host) ? literal.toString() : host.toLower();
}

bool isBackendStorage(const QUrl& url, const QUrl& backend)
{
    return backend.isValid() && !backend.host().isEmpty() && url.scheme() == backend.scheme()
        && normalHost(url.host()) == normalHost(backend.host())
        && url.port(url.scheme() == QLatin1String("https") ? 443 : 80)
        == backend.port(backend.scheme() == QLatin1String("https") ? 443 : 80)
        && url.path().startsWith(PeerAddress::storagePath) && !url.path().contains(QLatin1String("/../"));
}

QCoro::Task<QList<QHostAddress>> lookUp(QString host)
{
    QHostAddress literal;
    // An address literal needs no lookup.
    if (literal.setAddress(host))
        co_return {literal};
    auto found = std::make_shared<AsyncValue<QList<QHostAddress>>>();
    // The shared AsyncValue outlives the wait, so an answer arriving after the 5-second timeout is
    // set and ignored; a timeout yields an empty list, which check refuses.
    QHostInfo::lookupHost(host, qApp, [found](const QHostInfo& info) { found->set(info.addresses()); });
    co_return (co_await AsyncValue<QList<QHostAddress>>::wait(found, 5000)).value_or(QList<QHostAddress>());
}

}

bool PeerAddress::isPublic(const QHostAddress& address)
{
    bool isIPv4 = false;
    const quint32 v4 = address.toIPv4Address(&isIPv4);
    if (isIPv4)
        return isPublicIPv4(v4);
    if (address.protocol() != QAbstractSocket::IPv6Protocol || address.isLoopback() || address.isLinkLocal() || address.isSiteLocal()
        || address.isUniqueLocalUnicast() || address.isMulticast() || address == QHostAddress::AnyIPv6)
        return false;
    const Q_IPV6ADDR bytes = address.toIPv6Address();
    if (bytes.c[0] == 0x00 && bytes.c[1] == 0x64 && bytes.c[2] == 0xff && bytes.c[3] == 0x9b && bytes.c[4] == 0x00 && bytes.c[5] == 0x01)
        return false; // 64:ff9b:1::/48, NAT64 for a local network
    const std::optional<quint32> carried = embeddedIPv4(bytes);
    // An IPv6 address that carries no IPv4 and passed the checks above is public; one that carries
    // IPv4 is judged by that address.
    return !carried || isPublicIPv4(*carried);
}

QCoro::Task<std::optional<PeerAddress::Target>> PeerAddress::check(QUrl url, QUrl backend)
{
    // A URL without a host or with user info is refused before any lookup.
    if (!url.isValid() || !HttpAccess::isHttpUrl(url) || url.host().isEmpty() || !url.userInfo().isEmpty())
        co_return std::nullopt;
    // Backend storage is fetched as given, with no lookup and no Host header.
    if (isBackendStorage(url, backend))
        co_return Target{url, {}};
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
        || host.endsWith(QLatin1String(".localhost"), Qt::CaseInsensitive) || host.endsWith(QLatin1String(".local"), Qt::CaseInsensitive))
        co_return std::nullopt;
    // A name is judged by every address it has, and the first of them is the one connected to.
    const QList<QHostAddress> addresses = co_await lookUp(host);
    // One non-public address among several refuses the whole name, so a name cannot pair a public
    // address with a local one.
    if (addresses.isEmpty() || !std::all_of(addresses.begin(), addresses.end(), isPublic))
        co_return std::nullopt;
    QUrl pinned = url;
    pinned.setHost(addresses.first().toString());
    co_return Target{pinned, {{QByteArrayLiteral("Host"), url.authority(QUrl::FullyEncoded).toLatin1()}}};
}
