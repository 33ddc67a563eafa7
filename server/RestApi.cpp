/*
 * Answers GET requests on the table skins in PostgREST's query and error format. get checks the
 * table name, drops kept answers once the catalogue version changes, and returns a kept answer for
 * an identical encoded query string. Otherwise it parses the query with readQuery, builds the JSON
 * with build, keeps that answer and sends it through respond. readQuery refuses an unknown column,
 * any operator but eq, a non-boolean operand for a boolean column, or too many filters, each with
 * an error from error.
 */
#include "RestApi.h"

#include "BackendDatabase.h"

#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

namespace {

using Status = QHttpServerResponse::StatusCode;

// A linear search of skinColumns by name; null for an unknown name, which readQuery turns into
// error 42703.
const BackendDatabase::Column* findColumn(const QString& name)
{
    for (const BackendDatabase::Column& column : BackendDatabase::skinColumns()) {
        if (name == QLatin1String(column.name))
            return &column;
    }
    return nullptr;
}

QHttpServerResponse jsonResponse(const QByteArray& body, Status status)
{
    QHttpServerResponse response(QByteArrayLiteral("application/json; charset=utf-8"), body, status);
    return response;
}

}

// An empty details or hint becomes JSON null, so the body always carries all four keys.
QHttpServerResponse RestApi::error(Status status, const QString& code, const QString& message, const QString& details, const QString& hint)
{
    const QJsonObject body{
        {QStringLiteral("code"), code},
        {QStringLiteral("message"), message},
        {QStringLiteral("details"), details.isEmpty() ? QJsonValue() : QJsonValue(details)},
        {QStringLiteral("hint"), hint.isEmpty() ? QJsonValue() : QJsonValue(hint)},
    };
    return jsonResponse(QJsonDocument(body).toJson(QJsonDocument::Compact), status);
}

std::variant<RestApi::Query, QHttpServerResponse> RestApi::readQuery(const QUrlQuery& query)
{
    Query read;
    // These are references into read, so appending to them fills the Query that is returned.
    auto& [selected, equalities] = read;
    const auto items = query.queryItems(QUrl::FullyDecoded);
    for (const auto& [name, value] : items) {
        if (name == QLatin1String("select")) {
            // SkipEmptyParts turns "select=a,,b" into a and b; "select=" adds nothing, which build
            // treats as all columns.
            for (const QString& column : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                const QString trimmed = column.trimmed();
                if (trimmed != QLatin1String("*") && !findColumn(trimmed))
                    return error(
                        Status::BadRequest, QStringLiteral("42703"), QStringLiteral("column skins.%1 does not exist").arg(trimmed));
                selected.append(trimmed);
            }
            continue;
        }
        const BackendDatabase::Column* column = findColumn(name);
        if (!column)
            return error(Status::BadRequest, QStringLiteral("42703"), QStringLiteral("column skins.%1 does not exist").arg(name));
        // Only "eq." is accepted: "eq.5" gives the operand "5", while "gt.5" is refused. A column
        // filtered twice keeps both terms.
        if (!value.startsWith(QLatin1String("eq.")))
            return error(Status::BadRequest, QStringLiteral("PGRST100"),
                QStringLiteral("\"failed to parse filter (%1)\" (line 1, column 1)").arg(value), QStringLiteral("unexpected operator"),
                QStringLiteral("This server supports only the eq operator."));
        const QString operand = value.mid(3);
        if (column->type == BackendDatabase::Column::Type::boolean && operand != QLatin1String("true") && operand != QLatin1String("false"))
            return error(
                Status::BadRequest, QStringLiteral("22P02"), QStringLiteral("invalid input syntax for type boolean: \"%1\"").arg(operand));
        // The limit is checked after the append, so 32 filters pass and the 33rd is refused.
        equalities.append({name, operand});
        // Each filter is one more term for SQLite to plan; a table of eleven columns needs few.
        if (equalities.size() > maxFilters)
            return error(Status::BadRequest, QStringLiteral("PGRST100"), QStringLiteral("Too many filters in one query"),
                QStringLiteral("The query has more than %1 filters.").arg(maxFilters), QStringLiteral("Combine the filters into fewer."));
    }
    return read;
}

QHttpServerResponse RestApi::get(const QString& table, const QHttpServerRequest& request) const
{
    if (table != QLatin1String("skins"))
        return error(Status::NotFound, QStringLiteral("PGRST205"),
            QStringLiteral("Could not find the table 'public.%1' in the schema cache").arg(table));

    const qint64 version = m_database.catalogueVersion();
    // This check comes before the lookup, so an answer built from an older catalogue is never
    // returned.
    if (version != m_answersVersion) {
        m_answers.clear();
        m_answersVersion = version;
    }
    // The key is the raw encoded query, so the same filters in another order or encoding get
    // separate entries.
    const QString key = request.url().query(QUrl::FullyEncoded);
    if (const auto kept = m_answers.constFind(key); kept != m_answers.cend())
        return respond(*kept);

    std::variant<Query, QHttpServerResponse> read = readQuery(QUrlQuery(request.url()));
    if (auto* refusal = std::get_if<QHttpServerResponse>(&read))
        return std::move(*refusal);
    const Answer answer = build(std::get<Query>(read));
    // The whole store is emptied at 64 entries, and the new answer becomes the first of a fresh
    // set.
    if (m_answers.size() >= maxKeptAnswers)
        m_answers.clear(); // a client making up queries gets no more room than this
    m_answers.insert(key, answer);
    return respond(answer);
}

RestApi::Answer RestApi::build(const Query& query) const
{
    const auto& [selected, equalities] = query;
    QJsonArray rows = m_database.selectSkins(equalities, m_publicBase);
    // Each row is cut down to the selected columns. A "*" anywhere in the list keeps full rows.
    if (!selected.isEmpty() && !selected.contains(QLatin1String("*"))) {
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QJsonObject full = rows[i].toObject();
            QJsonObject picked;
            for (const QString& column : selected)
                picked.insert(column, full.value(column));
            rows[i] = picked;
        }
    }
    return {QJsonDocument(rows).toJson(QJsonDocument::Compact), rows.size()};
}

QHttpServerResponse RestApi::respond(const Answer& answer)
{
    QHttpServerResponse response = jsonResponse(answer.body, Status::Ok);
    response.setHeader(QByteArrayLiteral("Content-Range"),
        answer.rows == 0 ? QByteArrayLiteral("*/*") : QByteArray("0-" + QByteArray::number(answer.rows - 1) + "/*"));
    return response;
}
