// The realtime message decoder, both protocol versions and the binary broadcast: what decodes,
// encoded again, decodes to the same message, and a payload kept as it arrived is that payload.
#include "FuzzMain.h"
#include "Platform/Realtime/PhoenixMessage.h"

#include <QJsonDocument>

namespace {

// vsn 1.0.0 messages from a server carry no join_ref.
bool same(const PhoenixMessage& a, const PhoenixMessage& b, PhoenixMessage::Version version)
{
    return a.topic == b.topic && a.event == b.event && a.payload == b.payload && a.ref == b.ref
        && (version == PhoenixMessage::Version::v1 || a.joinRef == b.joinRef);
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ensureApplication();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);
    for (const auto version : {PhoenixMessage::Version::v1, PhoenixMessage::Version::v2}) {
        const std::optional<PhoenixMessage> message = PhoenixMessage::fromText(text, version);
        if (!message)
            continue;
        FUZZ_CHECK(message->payloadJson.isEmpty() || QJsonDocument::fromJson(message->payloadJson).object() == message->payload);
        const std::optional<PhoenixMessage> again = PhoenixMessage::fromText(message->toText(version), version);
        FUZZ_CHECK(again && same(*again, *message, version));
    }
    PhoenixMessage::fromBinary(bytes);
    return 0;
}
