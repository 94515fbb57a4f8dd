/*
 * Loads assets through the loader registered for their type and shares one resource per type and
 * path. A load tries the cache, finds the loader, turns the relative path into a full one and runs
 * the loader on it. Only successes are cached, so a failed load starts over on the next call.
 */
#include "engine/data/Assets.h"

#include "engine/core/Files.h"

#include <filesystem>
#include <map>

namespace sb {

namespace {
struct AssetState {
    std::map<std::type_index, Assets::Loader> loaders;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<Resource>> cache;
    std::string contentDir = STILLBREATH_CONTENT_DIR;
};
// Built on the first call, so a loader registered from a static constructor in another source file
// finds the maps ready, whatever order those constructors run in.
AssetState& state() {
    static AssetState s;
    return s;
}
}  // namespace

void Assets::registerLoader(std::type_index type, Loader loader) { state().loaders[type] = std::move(loader); }

void Assets::setContentDir(std::string dir) {
    state().contentDir = std::move(dir);
    // Keys hold relative paths, so entries from the old directory would answer for the new one.
    state().cache.clear();
}

const std::string& Assets::contentDir() { return state().contentDir; }

std::string Assets::resolve(const std::string& path, std::string& error) {
    namespace fs = std::filesystem;
    fs::path p(path);
    if (path.empty()) {
        error = "empty asset path";
        return {};
    }
    if (p.is_absolute() || path.find('\\') != std::string::npos) {
        error = "asset path \"" + path + "\" must be relative to content/";
        return {};
    }
    // Compares whole path parts: "a..b" passes, while "a/../b" is refused even though it would end
    // up inside.
    for (auto& part : p)
        if (part == "..") {
            error = "asset path \"" + path + "\" leaves content/";
            return {};
        }
    return (fs::path(state().contentDir) / p).string();
}

std::shared_ptr<Resource> Assets::load(std::type_index type, const std::string& path, std::string& error) {
    auto& s = state();
    auto key = std::make_pair(type, path);
    if (auto it = s.cache.find(key); it != s.cache.end()) return it->second;
    auto loader = s.loaders.find(type);
    if (loader == s.loaders.end()) {
        error = "no loader for the asset kind of \"" + path + "\"";
        return nullptr;
    }
    std::string full = resolve(path, error);
    if (full.empty()) return nullptr;
    if (!std::filesystem::is_regular_file(full)) {
        error = "asset \"" + path + "\" not found under content/";
        return nullptr;
    }
    std::string loadError;
    auto resource = loader->second(full, loadError);
    if (!resource) {
        error = "asset \"" + path + "\": " + (loadError.empty() ? "cannot be read" : loadError);
        return nullptr;
    }
    // Asset fields are written out as this path, so it has to be the relative one that load()
    // takes.
    resource->path = path;
    s.cache[key] = resource;
    return resource;
}

void Assets::clearCache() { state().cache.clear(); }

std::optional<Json> readJsonFile(const std::string& fullPath, std::string& error) {
    std::string text;
    if (error = files::read(fullPath, text); !error.empty()) return std::nullopt;
    // JsonTooDeep is also a std::exception, so it must be caught first to keep its message without
    // the prefix.
    try {
        return parseJson(text);
    } catch (const JsonTooDeep& e) {
        error = e.what();
        return std::nullopt;
    } catch (const std::exception& e) {
        error = std::string("not valid JSON: ") + e.what();
        return std::nullopt;
    }
}

}  // namespace sb
