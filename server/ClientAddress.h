#pragma once

#include <QHostAddress>
#include <QString>

// The client that a bound per address counts: an IPv4 address (also when it arrives mapped into
// IPv6), or an IPv6 address's /64, since one host or home is routinely handed a whole /64 and
// could otherwise be a new client at every connection.
namespace ClientAddress {
QString key(const QHostAddress& address);
}
