#include "Platform/Log.h"

#include <gtest/gtest.h>

TEST(Log, WhatCouldForgeOrHideTextIsEscapedAndTheRestKept)
{
    const struct {
        QString text;
        QString written;
    } cases[] = {
        {QStringLiteral("plain name, caf\u00e9 \u732b"), QStringLiteral("plain name, caf\u00e9 \u732b")},
        {QStringLiteral("a\nforged line\r\t"), QStringLiteral("a\\nforged line\\r\\t")},
        {QStringLiteral("x\u0085y\u2028z"), QStringLiteral("x\\u0085y\\u2028z")},
        {QStringLiteral("skin\u202egnp.exe"), QStringLiteral("skin\\u202egnp.exe")},
        {QStringLiteral("\u2066a\u2069\u200f\u061c"), QStringLiteral("\\u2066a\\u2069\\u200f\\u061c")},
        {QStringLiteral("ad\u200bmin\ufeff\u2060"), QStringLiteral("ad\\u200bmin\\ufeff\\u2060")},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(Log::escaped(testCase.text), testCase.written) << testCase.text.toStdString();
}
