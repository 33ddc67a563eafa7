#pragma once

#include <QHash>
#include <QHttpServerResponse>
#include <QStringList>
#include <QUrlQuery>
#include <variant>

class BackendDatabase;
class QHttpServerRequest;

// The PostgREST forms clients use on the table `skins`: select=* (or a column list) and
// <column>=eq.<value> filters, combined with AND. Every client asks the same few queries of a
// catalogue that rarely changes, so answers are kept by query string until it does.
class RestApi {
public:
    static constexpr int maxFilters = 32;

    RestApi(BackendDatabase& database, QString publicBase)
        : m_database(database)
        , m_publicBase(std::move(publicBase))
    {
    }

    QHttpServerResponse get(const QString& table, const QHttpServerRequest& request) const;

    // What a query string asks of `skins`: the columns (none: all) and the equalities.
    struct Query {
        QStringList selected;
        QList<QPair<QString, QString>> equalities;
    };
    // The query, or the error answer that refuses it.
    static std::variant<Query, QHttpServerResponse> readQuery(const QUrlQuery& query);

    // A PostgREST-style error: {"code","message","details","hint"}.
    static QHttpServerResponse error(QHttpServerResponse::StatusCode status, const QString& code, const QString& message,
        const QString& details = {}, const QString& hint = {});

    static constexpr qsizetype maxKeptAnswers = 64;

private:
    struct Answer {
        QByteArray body;
        qsizetype rows = 0;
    };
    Answer build(const Query& query) const;
    static QHttpServerResponse respond(const Answer& answer);

    BackendDatabase& m_database;
    QString m_publicBase;
    mutable QHash<QString, Answer> m_answers; // by query string, for one catalogue version
    mutable qint64 m_answersVersion = -1;
};
