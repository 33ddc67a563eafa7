#include "Platform/AppConfig.h"

#include "Platform/Log.h"
#include "Platform/Paths.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

AppConfig AppConfig::load(const QString& path)
{
    AppConfig config;
    QFile file(path);
    if (!file.exists())
        return config;
    if (!file.open(QIODevice::ReadOnly)) {
        Log::line(QStringLiteral("Could not read %1 (%2); using the default configuration.").arg(path, file.errorString()));
        return config;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (!document.isObject()) {
        Log::line(QStringLiteral("%1 is not a JSON object (%2); using the default configuration.")
                      .arg(path, error.error == QJsonParseError::NoError ? QStringLiteral("wrong type") : error.errorString()));
        return config;
    }
    const QJsonObject json = document.object();
    const std::pair<const char*, QString*> members[] = {
        {"backendURL", &config.backendURL},
        {"anonKey", &config.anonKey},
        {"communityInviteURL", &config.communityInviteURL},
        {"webSiteDomain", &config.webSiteDomain},
    };
    for (const auto& [name, field] : members) {
        const QJsonValue value = json.value(QLatin1String(name));
        if (value.isString())
            *field = value.toString();
        else if (!value.isUndefined())
            Log::line(QStringLiteral("%1: \"%2\" must be a string; using the default.").arg(path, QLatin1String(name)));
    }
    while (config.backendURL.endsWith(QLatin1Char('/')))
        config.backendURL.chop(1);
    return config;
}

const AppConfig& AppConfig::shared()
{
    static const AppConfig config = load(Paths::configDir() + QStringLiteral("/config.json"));
    return config;
}
