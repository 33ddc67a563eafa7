#pragma once

#include <QString>

// The per-user folders of the XDG base directory rules, each with our "Wumpets" folder inside.
// The XDG variables are honoured so that tests and second profiles can point elsewhere.
namespace Paths {
QString dataDir(); // $XDG_DATA_HOME/Wumpets: the player's progress
QString cacheDir(); // $XDG_CACHE_HOME/Wumpets: downloaded skin frames
QString configDir(); // $XDG_CONFIG_HOME/Wumpets: config.json
QString stateDir(); // $XDG_STATE_HOME/Wumpets: logs
QString runtimeDir(); // $XDG_RUNTIME_DIR, or a private folder in the temp dir
QString autostartDir(); // $XDG_CONFIG_HOME/autostart: the entries started at login
QString preferencesFile();
// Creates path (and its parents) as a folder only the user can enter, or narrows one of the
// user's to that. Throws Error when it is a link, not a folder, or another user's: a folder in
// a shared place such as /tmp may have been made by someone else first.
void makePrivateFolder(const QString& path);
}
