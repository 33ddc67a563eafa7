#pragma once

#include "HttpClient.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>

// The one table of requests and answers every redeem-bonk-code must give (tests/contract), played
// against a function at url. freshCode(tier) makes an unused code of that tier in its backend.
namespace RedeemContract {

inline QJsonObject table()
{
    QFile file(QStringLiteral(WUMPETS_CONTRACT_DIR "/redeem-bonk-code.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    return QJsonDocument::fromJson(file.readAll()).object();
}

inline QByteArray withCodes(QString body, const std::function<QString(int)>& freshCode, QHash<QString, QString>& codes)
{
    for (const int tier : {1, 2, 3}) {
        const QString slot = QStringLiteral("${tier%1}").arg(tier);
        if (body.contains(slot)) {
            if (!codes.contains(slot))
                codes.insert(slot, freshCode(tier));
            body.replace(slot, codes.value(slot));
        }
    }
    return body.toUtf8();
}

inline QJsonValue expected(const QJsonObject& table, const QJsonValue& answer)
{
    if (answer.isString())
        return QJsonObject{{"success", false}, {"error", table.value(answer.toString())}};
    return answer;
}

// Every case, in order, from one client.
inline void playCases(const QUrl& url, const std::function<QString(int)>& freshCode, const HttpClient::Headers& headers = {})
{
    const QJsonObject contract = table();
    HttpClient http;
    QHash<QString, QString> codes;
    for (const QJsonValue& value : contract.value("cases").toArray()) {
        const QJsonObject c = value.toObject();
        const HttpClient::Reply reply = http.post(url, withCodes(c.value("body").toString(), freshCode, codes), headers);
        const std::string name = c.value("name").toString().toStdString();
        EXPECT_EQ(reply.status, c.value("status").toInt()) << name;
        EXPECT_EQ(QJsonValue(QJsonDocument::fromJson(reply.body).object()), expected(contract, c.value("answer")))
            << name << ": " << reply.body.toStdString();
    }
}

// After limit failed guesses from one client, even a good code from it is refused. The function
// must have been started with that limit.
inline void playRateLimit(const QUrl& url, const std::function<QString(int)>& freshCode, const HttpClient::Headers& headers = {})
{
    const QJsonObject limit = table().value("rateLimit").toObject();
    HttpClient http;
    QHash<QString, QString> codes;
    for (int i = 0; i < limit.value("limit").toInt(); ++i)
        EXPECT_EQ(http.post(url, limit.value("guess").toString().toUtf8(), headers).status, 404);
    const HttpClient::Reply blocked = http.post(url, withCodes(limit.value("then").toString(), freshCode, codes), headers);
    EXPECT_EQ(blocked.status, limit.value("status").toInt());
    EXPECT_EQ(QJsonValue(QJsonDocument::fromJson(blocked.body).object()), limit.value("answer"));
}

}
