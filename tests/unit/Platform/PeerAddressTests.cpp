/*
 * Table-driven check that PeerAddress::isPublic refuses loopback, private, shared, link-local,
 * unspecified and multicast addresses. It also refuses such an address when it is carried inside
 * an IPv4-mapped, IPv4-compatible, NAT64 or 6to4 IPv6 address, while the same forms wrapping a
 * public IPv4 address are accepted.
 */
#include "Platform/PeerAddress.h"

#include <gtest/gtest.h>

TEST(PeerAddress, OnlyPublicAddressesAreFetchedFromHoweverTheyAreWritten)
{
    const struct {
        const char* address;
        bool isPublic;
    } cases[] = {
        {"93.184.216.34", true},
        {"2606:2800:220:1::1", true},
        {"127.0.0.1", false},
        {"10.1.2.3", false},
        {"100.64.0.1", false},
        {"172.16.5.4", false},
        {"192.168.1.1", false},
        {"169.254.1.1", false},
        {"0.0.0.0", false},
        {"224.0.0.1", false},
        {"::1", false},
        {"::", false},
        {"fe80::1", false},
        {"fd00::1", false},
        {"::ffff:127.0.0.1", false}, // IPv4-mapped
        {"::ffff:93.184.216.34", true},
        {"::127.0.0.1", false}, // IPv4-compatible
        {"64:ff9b::7f00:1", false}, // NAT64 of 127.0.0.1
        {"64:ff9b::5db8:d822", true}, // NAT64 of a public address
        {"64:ff9b:1::5db8:d822", false},
        {"2002:7f00:1::1", false}, // 6to4 of 127.0.0.1
        {"2002:c0a8:101::1", false}, // 6to4 of 192.168.1.1
        {"2002:5db8:d822::1", true},
    };
    // The streamed address names the failing entry, since every case runs in this one loop.
    for (const auto& c : cases)
        EXPECT_EQ(PeerAddress::isPublic(QHostAddress(QString::fromLatin1(c.address))), c.isPublic) << c.address;
}
