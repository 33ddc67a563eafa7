/*
 * Checks the key under which a client address is counted: IPv4 as written, an IPv4-mapped IPv6
 * address as its IPv4 form, and other IPv6 addresses as their /64 network.
 */
#include "ClientAddress.h"

#include <gtest/gtest.h>

TEST(ClientAddress, AnIPv6ClientIsCountedByItsSlash64)
{
    const struct {
        const char* address;
        const char* key;
    } cases[] = {
        {"192.0.2.7", "192.0.2.7"},
        {"::ffff:192.0.2.7", "192.0.2.7"}, // the same client on a dual-stack socket
        {"2001:db8:1:2:aaaa:bbbb:cccc:dddd", "2001:db8:1:2::/64"},
        {"2001:db8:1:2::1", "2001:db8:1:2::/64"},
        {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
        {"::1", "::/64"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClientAddress::key(QHostAddress(QString::fromLatin1(c.address))).toStdString(), c.key) << c.address;
}
