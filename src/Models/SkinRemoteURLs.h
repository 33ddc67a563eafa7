#pragma once

#include "Models/SkinFrame.h"
#include "Platform/JsonWriter.h"

#include <QString>

// Where each frame of a skin can be downloaded, as absolute URL text.
struct SkinRemoteURLs {
    QString idle;
    QString tapLeft;
    QString tapRight;
    QString tapBoth;

    const QString& url(SkinFrame frame) const;

    friend bool operator==(const SkinRemoteURLs&, const SkinRemoteURLs&) = default;

    void write(JsonWriter& json) const;
    static SkinRemoteURLs fromJson(const QJsonValue& value, const QString& context = QStringLiteral("SkinRemoteURLs"));
};
