// The WebSocket frame reader, on both ends: any bytes give a frame, a wait for more, or a refusal
// with 1002 or 1009; a frame never takes more than it was given nor a payload over the bound; a
// client's payload masked again gives back the bytes it came from, and a server's is those bytes.
#include "FuzzMain.h"
#include "Platform/WebSocketFrame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    constexpr quint64 bound = 4096;
    for (const WebSocketFrame::Sender sender : {WebSocketFrame::Sender::client, WebSocketFrame::Sender::server}) {
        const WebSocketFrame frame = WebSocketFrame::read(bytes, bound, sender);
        switch (frame.result) {
        case WebSocketFrame::Result::incomplete:
            break;
        case WebSocketFrame::Result::refused:
            FUZZ_CHECK(frame.closeCode == 1002 || frame.closeCode == 1009);
            break;
        case WebSocketFrame::Result::frame: {
            FUZZ_CHECK(quint64(frame.payload.size()) <= bound && frame.consumed <= bytes.size());
            const qsizetype start = frame.consumed - frame.payload.size();
            const bool masked = sender == WebSocketFrame::Sender::client;
            const quint8* mask = masked ? reinterpret_cast<const quint8*>(bytes.data()) + start - 4 : nullptr;
            for (qsizetype i = 0; i < frame.payload.size(); ++i)
                FUZZ_CHECK(char(quint8(frame.payload[i]) ^ (mask ? mask[i % 4] : 0)) == bytes[start + i]);
            break;
        }
        }
    }
    return 0;
}
