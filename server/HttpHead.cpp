/*
 * Parses the raw head of a request into method, target, version and lower-cased field names, and
 * looks fields up by name. Repeated fields are merged, so a token check such as Upgrade sees every
 * value that was sent.
 */
#include "HttpHead.h"

std::optional<QByteArray> HttpHead::field(const QByteArray& lowerCaseName) const
{
    std::optional<QByteArray> value;
    for (const auto& [name, fieldValue] : fields) {
        if (name != lowerCaseName)
            continue;
        value = value ? *value + ", " + fieldValue : fieldValue;
    }
    return value;
}

bool HttpHead::fieldHasToken(const QByteArray& lowerCaseName, const QByteArray& token) const
{
    const std::optional<QByteArray> value = field(lowerCaseName);
    if (!value)
        return false;
    for (const QByteArray& part : value->split(',')) {
        if (part.trimmed().compare(token, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

std::optional<HttpHead> HttpHead::parse(const QByteArray& bytes)
{
    // Splitting on LF and then trimming each line also removes the CR of CRLF line ends.
    const QList<QByteArray> lines = bytes.split('\n');
    if (lines.isEmpty())
        return std::nullopt;
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    // Exactly three space-separated parts are required, so a doubled space fails. Only HTTP/1.x
    // versions pass.
    if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1."))
        return std::nullopt;
    HttpHead head;
    head.method = requestLine[0];
    head.target = requestLine[1];
    head.version = requestLine[2];
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        // Blank lines, the one that ends the head among them, are skipped rather than treated as
        // errors.
        if (line.isEmpty())
            continue;
        const qsizetype colon = line.indexOf(':');
        // A colon at index 0 means an empty field name; that, or no colon at all, rejects the
        // whole head.
        if (colon <= 0)
            return std::nullopt;
        head.fields.append({line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
    }
    return head;
}
