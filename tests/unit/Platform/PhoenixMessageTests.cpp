/*
 * Checks that PhoenixMessage::fromText and toJson round-trip messages in both the v1 object form
 * and the v2 array form. When the reader can pin the payload's exact text, that raw JSON is kept
 * in payloadJson and written out unchanged. Otherwise payloadJson stays empty and the parsed
 * payload is written again. Topic, event and ref strings holding quotes, backslashes, control
 * characters and non-ASCII text must come out as valid JSON that reads back equal.
 */
#include "Platform/Realtime/PhoenixMessage.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using Version = PhoenixMessage::Version;

// A relayed payload goes out byte for byte as it came in; where the reader cannot tell its text
// for certain, the payload is written again, and either way it reads back the same.
TEST(PhoenixMessage, ARelayedPayloadKeepsItsTextOrIsWrittenAgain)
{
    // The inputs place a "}" or "{" inside strings, so finding the payload's end needs
    // string-aware scanning. An escaped key or a repeated key leaves the payload's text uncertain,
    // and those rows expect an empty payloadJson.
    const struct {
        const char* what;
        Version version;
        QByteArray text;
        QByteArray payloadJson; // empty: written again
    } cases[] = {
        {"v1 with spacing", Version::v1, R"({ "topic" : "realtime:r", "event":"broadcast", "payload" : {"a": [1, {"b":"}"}]} , "ref":"1"})",
            R"({"a": [1, {"b":"}"}]})"},
        {"v1, payload first", Version::v1, R"({"payload":{"x":"\"{"},"topic":"t","event":"e","ref":null})", R"({"x":"\"{"})"},
        {"v2", Version::v2, R"([null, "3", "realtime:r", "broadcast", {"event":"tap","n":1.5e3}])", R"({"event":"tap","n":1.5e3})"},
        {"an escaped key", Version::v1, R"({"topic":"t","event":"e","p\u0061yload":{"a":1},"ref":"1"})", ""},
        {"the key twice", Version::v1, R"({"topic":"t","event":"e","payload":{"a":1},"payload":{"a":2},"ref":"1"})", ""},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        const std::optional<PhoenixMessage> message = PhoenixMessage::fromText(QString::fromUtf8(testCase.text), testCase.version);
        ASSERT_TRUE(message);
        EXPECT_EQ(message->payloadJson, testCase.payloadJson);
        const QByteArray written = message->toJson(testCase.version);
        if (!testCase.payloadJson.isEmpty()) {
            // The kept text must appear verbatim in the output, spacing included, as in "{"a": [1,
            // ...".
            EXPECT_TRUE(written.contains(testCase.payloadJson)) << written.toStdString();
        }
        // The second read compares parsed fields rather than bytes, so it holds for rewritten
        // payloads as well as kept ones.
        const std::optional<PhoenixMessage> again = PhoenixMessage::fromText(QString::fromUtf8(written), testCase.version);
        ASSERT_TRUE(again) << written.toStdString();
        EXPECT_EQ(again->payload, message->payload);
        EXPECT_EQ(again->topic, message->topic);
        EXPECT_EQ(again->ref, message->ref);
    }
}

// Names from clients are written as JSON strings whatever they hold.
TEST(PhoenixMessage, TextInTheEnvelopeIsEscaped)
{
    PhoenixMessage message;
    message.topic = QStringLiteral("realtime:\"a\\b\"\n\x01 é 😀");
    // This event closes a string and starts a new field, so a comparison below fails unless the
    // writer escapes quotes.
    message.event = QStringLiteral("}\",\"event\":\"x");
    message.ref = QStringLiteral("\t");
    message.joinRef = std::nullopt;
    message.payload = {{QStringLiteral("k"), QStringLiteral("v")}};
    for (const Version version : {Version::v1, Version::v2}) {
        const QByteArray written = message.toJson(version, PhoenixMessage::Sender::client);
        QJsonParseError error;
        // QJsonDocument is an independent parser here, confirming valid JSON apart from
        // PhoenixMessage's own reader.
        QJsonDocument::fromJson(written, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << written.toStdString();
        const std::optional<PhoenixMessage> again = PhoenixMessage::fromText(QString::fromUtf8(written), version);
        ASSERT_TRUE(again) << written.toStdString();
        EXPECT_EQ(again->topic, message.topic);
        EXPECT_EQ(again->event, message.event);
        EXPECT_EQ(again->ref, message.ref);
        EXPECT_EQ(again->joinRef, message.joinRef);
        EXPECT_EQ(again->payload, message.payload);
    }
}
