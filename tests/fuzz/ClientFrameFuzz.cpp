// The backend's WebSocket frame reader: any bytes give a frame, a wait for more, or a refusal with
// 1002 or 1009; a frame never takes more than it was given nor a payload over the bound, and its
// payload masked again gives back the bytes it came from.
#include "ClientFrame.h"
#include "FuzzMain.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    constexpr quint64 bound = 4096;
    const ClientFrame frame = ClientFrame::read(bytes, bound);
    switch (frame.result) {
    case ClientFrame::Result::incomplete:
        break;
    case ClientFrame::Result::refused:
        FUZZ_CHECK(frame.closeCode == 1002 || frame.closeCode == 1009);
        break;
    case ClientFrame::Result::frame: {
        FUZZ_CHECK(quint64(frame.payload.size()) <= bound && frame.consumed <= bytes.size());
        const qsizetype start = frame.consumed - frame.payload.size();
        const auto* mask = reinterpret_cast<const quint8*>(bytes.data()) + start - 4;
        for (qsizetype i = 0; i < frame.payload.size(); ++i)
            FUZZ_CHECK(char(quint8(frame.payload[i]) ^ mask[i % 4]) == bytes[start + i]);
        break;
    }
    }
    return 0;
}
