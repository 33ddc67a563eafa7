/*
 * Locates a skin's frame images on disk, trying the bundle directory before the skin's own
 * directory, and reads and writes a skin's JSON form. The presence checks only test that the files
 * exist, while getFramePath also requires each file to load as an image. getFrame builds on
 * getFramePath.
 */
#include "Models/Skin.h"

#include <QFileInfo>

bool Skin::folderHasAllFrames(const QString& folder)
{
    for (const SkinFrame frame : allCases<SkinFrame>()) {
        if (!QFileInfo::exists(folder + QLatin1Char('/') + frameFileName(frame)))
            return false;
    }
    return true;
}

bool Skin::hasAllFrames() const
{
    // A bundle that lacks any frame does not settle the answer; the directory is then checked on
    // its own.
    if (bundlePath && folderHasAllFrames(*bundlePath))
        return true;
    return directoryPath && folderHasAllFrames(*directoryPath);
}

std::optional<QString> Skin::getFramePath(SkinFrame frame) const
{
    // Each frame is looked up separately, so one frame can come from the bundle and another from
    // the directory.
    for (const std::optional<QString>* folder : {&bundlePath, &directoryPath}) {
        if (!*folder)
            continue;
        const QString path = **folder + QLatin1Char('/') + frameFileName(frame);
        // A file that exists but fails to load is passed over, e.g. a damaged idle.png in the
        // bundle falls back to the directory's copy.
        if (!QImage(path).isNull())
            return path;
    }
    return std::nullopt;
}

std::optional<QImage> Skin::getFrame(SkinFrame frame) const
{
    const std::optional<QString> path = getFramePath(frame);
    return path ? std::optional<QImage>(QImage(*path)) : std::nullopt;
}

void Skin::write(JsonWriter& json) const
{
    json.beginObject()
        .member(QLatin1StringView("id"), id)
        .member(QLatin1StringView("name"), name)
        .member(QLatin1StringView("displayName"), displayName)
        .member(QLatin1StringView("directoryPath"), directoryPath)
        .member(QLatin1StringView("isBuiltIn"), isBuiltIn)
        .member(QLatin1StringView("color"), color);
    // remoteURLs is left out entirely when absent, and the hats map is never written.
    if (remoteURLs) {
        json.key(QLatin1StringView("remoteURLs"));
        remoteURLs->write(json);
    }
    json.member(QLatin1StringView("bundlePath"), bundlePath).endObject();
}

Skin Skin::fromJson(const QJsonValue& value, const QString& context)
{
    const JsonReader json(value, context);
    Skin skin;
    skin.id = json.string(QStringLiteral("id"));
    skin.name = json.string(QStringLiteral("name"));
    skin.displayName = json.string(QStringLiteral("displayName"));
    skin.directoryPath = json.optionalString(QStringLiteral("directoryPath"));
    skin.isBuiltIn = json.boolean(QStringLiteral("isBuiltIn"));
    skin.color = json.optionalString(QStringLiteral("color"));
    if (const std::optional<QJsonValue> urls = json.present(QStringLiteral("remoteURLs")))
        skin.remoteURLs = SkinRemoteURLs::fromJson(*urls, json.where(QStringLiteral("remoteURLs")));
    skin.bundlePath = json.optionalString(QStringLiteral("bundlePath"));
    return skin;
}
