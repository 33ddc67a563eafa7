#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <optional>

// The request line and header fields of one HTTP/1.1 request, read before anything else of it.
struct HttpHead {
    QByteArray method;
    QByteArray target;
    QByteArray version; // "HTTP/1.1", "HTTP/1.0"
    QList<QPair<QByteArray, QByteArray>> fields; // names in lower case

    // The value of a field, or nothing; a field given twice is joined with ", " as HTTP allows.
    std::optional<QByteArray> field(const QByteArray& lowerCaseName) const;
    // Whether a comma-separated field lists a token, ignoring case ("Connection: keep-alive, Upgrade").
    bool fieldHasToken(const QByteArray& lowerCaseName, const QByteArray& token) const;
    QByteArray path() const { return target.left(target.indexOf('?')); }

    // The head in bytes, which end with the empty line; nothing when it is not well formed.
    static std::optional<HttpHead> parse(const QByteArray& bytes);
};
