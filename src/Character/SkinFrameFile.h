#pragma once

#include "Models/SkinFrame.h"
#include "Platform/HttpAccess.h"

#include <QString>

// One downloaded skin frame, checked before it lands in a skin folder: a folder whose four files
// exist counts as complete for good, so a cut-short body or a page that is not a picture must
// never get there.
namespace SkinFrameFile {
// The largest width and height a frame may declare; larger ones are refused before decoding.
constexpr int maxSide = 1024;

// Throws CloudSkinError::downloadFailed(frame), with a line naming `what`, unless the body is as
// long as its Content-Length and decodes as a PNG of at most maxSide pixels a side.
void check(const HttpAccess::Response& response, const QString& what, SkinFrame frame);
// Writes the body to path through a temporary file that is renamed into place only when the
// body is as long as its Content-Length and decodes as a PNG of at most maxSide pixels a side.
// Throws CloudSkinError::downloadFailed(frame) (with a line saying why) or Error when the file
// cannot be written.
void save(const HttpAccess::Response& response, const QString& path, SkinFrame frame);
// Writes a body check() accepted, as save() does; throws Error when the file cannot be written.
void write(const HttpAccess::Response& response, const QString& path);
}
