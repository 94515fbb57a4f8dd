/*
 * Picks the per-user file locations from environment variables, read afresh at each call, and
 * returns the paths without creating anything.
 */
#include "engine/platform/Paths.h"

#include <cstdlib>

namespace sb::paths {

static std::string env(const char* name) {
    const char* v = std::getenv(name);
    // Set but empty counts as unset, so the next choice is tried.
    return v && *v ? std::string(v) : std::string();
}

std::string userDataDir() {
    if (auto d = env("STILLBREATH_DATA_DIR"); !d.empty()) return d;
    if (auto x = env("XDG_DATA_HOME"); !x.empty()) return x + "/stillbreath";
    if (auto h = env("HOME"); !h.empty()) return h + "/.local/share/stillbreath";
    // Without a home, relative to the working directory.
    return ".stillbreath";
}

std::string defaultPreferencesFile() {
    if (auto p = env("STILLBREATH_PREFS"); !p.empty()) return p;
    return userDataDir() + "/prefs.json";
}

}  // namespace sb::paths
