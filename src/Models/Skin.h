#pragma once

#include "Models/SkinRemoteURLs.h"

#include <QImage>
#include <QMap>
#include <optional>

// One appearance of the character, whatever its origin (built in, custom or cloud). id is its
// identity; name is what it is looked up by and what "selectedSkin" holds.
struct Skin {
    QString id;
    QString name;
    QString displayName;
    std::optional<QString> directoryPath;
    bool isBuiltIn = false;
    std::optional<QString> color;
    std::optional<SkinRemoteURLs> remoteURLs;
    std::optional<QString> bundlePath;
    QMap<QString, QImage> hats; // in memory only

    // The bundle directory decides if it has a bundlePath; otherwise the directory does.
    bool hasAllFrames() const;
    // The frame from the bundle if it loads there, else from the directory; nothing otherwise.
    std::optional<QImage> getFrame(SkinFrame frame) const;
    // The file getFrame would read the frame from.
    std::optional<QString> getFramePath(SkinFrame frame) const;

    void write(JsonWriter& json) const;
    static Skin fromJson(const QJsonValue& value, const QString& context = QStringLiteral("Skin"));

    // True when all four frame files exist in folder (existence only, in frame order).
    static bool folderHasAllFrames(const QString& folder);
};
