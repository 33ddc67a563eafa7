/*
 * Checks WebSocketFrame::read and write and WebSocketMessage's joining of fragments. read takes
 * the buffered bytes, a payload size limit and the expected sender. It returns frame with the
 * payload and the bytes consumed, incomplete when more bytes are needed, or refused with an RFC
 * 6455 close code. WebSocketMessage::add receives each frame's opcode, fin bit and payload and
 * returns a Step: a whole text or binary message, or a refusal with a close code.
 */
#include "Platform/WebSocketFrame.h"
#include "Platform/WebSocketMessage.h"

#include <gtest/gtest.h>

TEST(WebSocketFrame, EachEndTakesOnlyWhatItsPeerMaySend)
{
    // 0x81 is FIN with the text opcode, and 0x02 is an unmasked length of 2.
    const QByteArray fromServer = QByteArray::fromHex("8102") + "hi";
    // 0x82 sets the mask bit with length 2, and four zero mask bytes follow, so "hi" is unchanged
    // by unmasking.
    const QByteArray fromClient = QByteArray::fromHex("818200000000") + "hi"; // masked with zeros
    const struct {
        QByteArray bytes;
        WebSocketFrame::Sender sender;
        WebSocketFrame::Result result;
        quint16 closeCode;
    } cases[] = {
        {fromServer, WebSocketFrame::Sender::server, WebSocketFrame::Result::frame, 0},
        {fromClient, WebSocketFrame::Sender::client, WebSocketFrame::Result::frame, 0},
        {fromServer, WebSocketFrame::Sender::client, WebSocketFrame::Result::refused, 1002},
        {fromClient, WebSocketFrame::Sender::server, WebSocketFrame::Result::refused, 1002},
        {fromServer.left(3), WebSocketFrame::Sender::server, WebSocketFrame::Result::incomplete, 0},
        {QByteArray::fromHex("817f0000000040000000"), WebSocketFrame::Sender::server, WebSocketFrame::Result::refused, 1009},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.bytes.toHex().toStdString());
        const WebSocketFrame frame = WebSocketFrame::read(testCase.bytes, 1024, testCase.sender);
        EXPECT_EQ(frame.result, testCase.result);
        EXPECT_EQ(frame.closeCode, testCase.closeCode);
        if (frame.result == WebSocketFrame::Result::frame) {
            EXPECT_EQ(frame.payload, QByteArray("hi"));
            EXPECT_EQ(frame.consumed, testCase.bytes.size());
        }
    }
}

TEST(WebSocketFrame, WhatOneEndWritesTheOtherReadsBackAtEveryLengthForm)
{
    // The sizes straddle the length forms: up to 125 fits the 7-bit field, 126 and 65535 need the
    // 16-bit extension, and 65536 needs the 64-bit one.
    for (const qsizetype size : {0, 125, 126, 65535, 65536}) {
        const QByteArray payload(size, 'p');
        for (const auto& [sender, mask] : {std::pair{WebSocketFrame::Sender::server, std::optional<quint32>()},
                 std::pair{WebSocketFrame::Sender::client, std::optional<quint32>(0x5a3c9e01)}}) {
            // A server writes unmasked frames and a client writes masked ones, matching the sender
            // read expects.
            const QByteArray bytes = WebSocketFrame::write(1, payload, mask); // text
            // The limit of 1 << 20 is above the largest payload, so only the encoding is under
            // test.
            const WebSocketFrame frame = WebSocketFrame::read(bytes, 1 << 20, sender);
            ASSERT_EQ(frame.result, WebSocketFrame::Result::frame) << size;
            EXPECT_TRUE(frame.final);
            EXPECT_EQ(frame.opcode, 1);
            EXPECT_EQ(frame.payload, payload) << size;
            EXPECT_EQ(frame.consumed, bytes.size());
        }
    }
}

TEST(WebSocketMessage, JoinsFragmentsAndRefusesWhatBreaksTheSequence)
{
    using Kind = WebSocketMessage::Step::Kind;
    struct Frame {
        quint8 opcode;
        bool final;
        QByteArray payload;
    };
    const struct {
        const char* what;
        std::vector<Frame> frames;
        Kind last;
        quint16 closeCode;
        QString text;
    } cases[] = {
        {"a whole text", {{1, true, "hello"}}, Kind::text, 0, "hello"},
        {"fragments", {{1, false, "he"}, {0, false, "l"}, {0, true, "lo"}}, Kind::text, 0, "hello"},
        {"binary", {{2, true, "\xff"}}, Kind::binary, 0, {}},
        {"a continuation without a message", {{0, true, "x"}}, Kind::refused, 1002, {}},
        {"a new message inside one", {{1, false, "a"}, {1, true, "b"}}, Kind::refused, 1002, {}},
        {"an unknown opcode", {{3, true, "x"}}, Kind::refused, 1002, {}},
        {"text that is not UTF-8", {{1, true, "\xc3\x28"}}, Kind::refused, 1007, {}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        WebSocketMessage message;
        WebSocketMessage::Step step;
        for (const Frame& frame : testCase.frames)
            step = message.add(frame.opcode, frame.final, frame.payload);
        EXPECT_EQ(step.kind, testCase.last);
        EXPECT_EQ(step.closeCode, testCase.closeCode);
        EXPECT_EQ(step.text, testCase.text);
        if (testCase.last != Kind::refused) {
            // A size of 0 shows the fragments buffered for a message are dropped once it is
            // delivered.
            EXPECT_EQ(message.size(), 0); // nothing kept once a message is whole
        }
    }
}
