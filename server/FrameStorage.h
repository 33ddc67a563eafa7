#pragma once

#include <QHttpServerResponse>

// Serves the public bucket "skins": <skin id>/<frame>.png from the storage folder. Only the four
// frame names and plain ids are served, so no request can reach a file outside the folder.
class FrameStorage {
public:
    explicit FrameStorage(QString storageFolder)
        : m_folder(std::move(storageFolder))
    {
    }

    QHttpServerResponse get(const QString& bucket, const QString& skinId, const QString& file) const;

private:
    QString m_folder;
};
