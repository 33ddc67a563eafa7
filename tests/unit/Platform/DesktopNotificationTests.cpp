#include "Platform/DesktopNotification.h"

#include <gtest/gtest.h>

TEST(DesktopNotification, ABodyFromAServerStaysText)
{
    const struct {
        const char* text;
        const char* sent;
    } cases[] = {
        {"Room is full", "Room is full"},
        {"<a href=\"http://x\">click</a>", "&lt;a href=\"http://x\"&gt;click&lt;/a&gt;"},
        {"<img src=\"file:///etc/passwd\"/>", "&lt;img src=\"file:///etc/passwd\"/&gt;"},
        {"Tom & Jerry &amp;", "Tom &amp; Jerry &amp;amp;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DesktopNotification::markupEscaped(QString::fromUtf8(c.text)).toStdString(), c.sent) << c.text;
}
