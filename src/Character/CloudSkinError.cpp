/*
 * Builds each CloudSkinError through a named factory that pairs its Case with a fixed description;
 * only downloadFailed adds detail, the frame's name, so callers can branch on errorCase() rather
 * than on text.
 */
#include "Character/CloudSkinError.h"

CloudSkinError::CloudSkinError(Case errorCase, const QString& description)
    : Error(description)
    , m_case(errorCase)
{
}

CloudSkinError CloudSkinError::downloadFailed(const QString& frame)
{
    return {Case::downloadFailed, QStringLiteral("Failed to download skin frame: ") + frame};
}

CloudSkinError CloudSkinError::invalidURL()
{
    return {Case::invalidURL, QStringLiteral("Invalid URL for cloud skin service")};
}

CloudSkinError CloudSkinError::fetchFailed()
{
    return {Case::fetchFailed, QStringLiteral("Failed to fetch skins from cloud")};
}

CloudSkinError CloudSkinError::skinNotFound()
{
    return {Case::skinNotFound, QStringLiteral("Skin not found in cloud")};
}
