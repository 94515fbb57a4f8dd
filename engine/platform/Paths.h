#pragma once
#include <string>

namespace sb::paths {

// $STILLBREATH_DATA_DIR, else $XDG_DATA_HOME/stillbreath, else ~/.local/share/stillbreath.
std::string userDataDir();
// The preference file: $STILLBREATH_PREFS, else prefs.json in the user data directory.
std::string defaultPreferencesFile();

}  // namespace sb::paths
