#include "Platform/JsonReader.h"
#include "Platform/JsonWriter.h"
#include "QtPrinters.h"

#include <QJsonArray>
#include <gtest/gtest.h>

TEST(JsonWriter, WritesCompactJsonWithSeparatorsInPlace)
{
    JsonWriter json;
    json.beginObject().member(QLatin1StringView("a"), qint64(1)).key(QLatin1StringView("list")).beginArray();
    json.beginObject().endObject().value(true).beginArray().endArray().value(QStringLiteral("x"));
    json.endArray().member(QLatin1StringView("none"), std::optional<QString>()).member(QLatin1StringView("b"), false).endObject();
    EXPECT_EQ(json.bytes(), R"({"a":1,"list":[{},true,[],"x"],"b":false})");
}

TEST(JsonWriter, TextAndNumbersReadBackExactly)
{
    const QString texts[] = {"plain", "quote \" and \\ backslash", "line\nbreak\ttab\r\b\f", QString(QChar(0x01)) + QChar(0x1F),
        "ünïcödé ✓ 🐾", QStringLiteral("lone ") + QChar(0xD800) + QStringLiteral(" and ") + QChar(0xDC00) + QChar(0xD83D), ""};
    const double numbers[] = {10, 0.1, -3.5, 787000000.123456, 1e300, -0.0, 9007199254740993.0};
    JsonWriter json;
    json.beginArray();
    for (const QString& text : texts)
        json.value(text);
    for (double number : numbers)
        json.value(number);
    json.endArray();

    const QJsonArray back = JsonReader::parse(json.bytes()).toArray();
    ASSERT_EQ(back.size(), 14);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(back[i].toString(), texts[i]);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(back[7 + i].toDouble(), numbers[i]) << numbers[i];
    EXPECT_TRUE(json.bytes().contains(",10,0.1,"));
}
