#pragma once

#include <QString>
#include <QStringList>

class BackendDatabase;

// Fills a new database: the skin catalogue with its frames in the storage folder, and one demo
// bonk code per tier.
namespace CatalogueSeeder {
// Frames are drawn into storageFolder/skins/<id>/; rows list them by their storage path, so the
// public address follows the server's own. Returns the demo codes.
QStringList seed(BackendDatabase& database, const QString& storageFolder);
// A new code of the form FLUMB-XXXX-XXXX from the secure random source.
QString newCode();
}
