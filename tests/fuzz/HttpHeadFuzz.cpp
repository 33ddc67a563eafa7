// The backend's HTTP head parser: any bytes give a head or nothing, and a head read back from its
// parts reads the same.
#include "FuzzMain.h"
#include "HttpHead.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<HttpHead> head = HttpHead::parse(bytes);
    if (!head)
        return 0;
    FUZZ_CHECK(!head->method.isEmpty());
    QByteArray again = head->method + ' ' + head->target + ' ' + head->version + "\r\n";
    for (const auto& [name, value] : head->fields)
        again += name + ": " + value + "\r\n";
    again += "\r\n";
    const std::optional<HttpHead> reread = HttpHead::parse(again);
    FUZZ_CHECK(reread && reread->method == head->method && reread->target == head->target && reread->version == head->version
        && reread->fields == head->fields);
    head->field("connection");
    head->fieldHasToken("connection", "upgrade");
    head->path();
    return 0;
}
