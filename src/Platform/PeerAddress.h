#pragma once

#include "Platform/HttpAccess.h"

#include <QCoroTask>
#include <QHostAddress>
#include <QUrl>
#include <optional>

// Addresses another player hands us (a hat, a skin's frames) are fetched only from the backend's
// own storage (its exact scheme, host and port, under its storage path) or from a public address,
// never from this machine or its network, which a member would otherwise reach through us. A name
// is looked up once, and the request goes to the address that was judged, naming the host in its
// Host header and for the certificate: a second lookup cannot lead elsewhere.
namespace PeerAddress {

struct Target {
    QUrl url; // what to fetch, with the checked address in place of a name
    HttpAccess::Headers headers; // the Host the request is for
};

inline const QString storagePath = QStringLiteral("/storage/v1/object/public/");

// Nothing when the address may not be fetched.
QCoro::Task<std::optional<Target>> check(QUrl url, QUrl backend);
// Neither this machine, a private or shared network, nor such an address wrapped in IPv6
// (IPv4-mapped, IPv4-compatible, NAT64 or 6to4).
bool isPublic(const QHostAddress& address);

}
