#pragma once
// The asset cache: clips, images, templates, profiles and the mixer, loaded once per path from
// content/. Paths are relative to content/ and may not leave it.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>

#include "engine/data/Json.h"
#include "engine/data/Resource.h"

namespace sb {

class Assets {
public:
    // A loader reads the file at fullPath; it returns null and sets error when it cannot.
    using Loader = std::function<std::shared_ptr<Resource>(const std::string& fullPath, std::string& error)>;
    static void registerLoader(std::type_index type, Loader loader);

    static void setContentDir(std::string dir);
    static const std::string& contentDir();
    // The file under content/ for a relative path; empty and an error for a path that is
    // absolute or climbs out with "..".
    static std::string resolve(const std::string& path, std::string& error);

    static std::shared_ptr<Resource> load(std::type_index type, const std::string& path, std::string& error);
    template <class T>
    static std::shared_ptr<T> load(const std::string& path, std::string& error) {
        return std::dynamic_pointer_cast<T>(load(typeid(T), path, error));
    }
    // Loads or logs the error and returns null.
    template <class T>
    static std::shared_ptr<T> load(const std::string& path);
    static void clearCache();
};

template <class T>
struct AssetLoaderRegistration {
    explicit AssetLoaderRegistration(Assets::Loader loader) { Assets::registerLoader(typeid(T), std::move(loader)); }
};

// The JSON in a file (comments allowed); nullopt and an error when it cannot be read or parsed.
std::optional<Json> readJsonFile(const std::string& fullPath, std::string& error);

// Registers a loader for an asset kept as a JSON file: `read` fills the asset from the file's
// JSON and returns an error, empty when it is fine.
template <class T>
struct JsonAssetLoader {
    using Reader = std::string (*)(const Json& json, T& out);
    explicit JsonAssetLoader(Reader read) {
        Assets::registerLoader(typeid(T), [read](const std::string& fullPath, std::string& error) -> std::shared_ptr<Resource> {
            auto json = readJsonFile(fullPath, error);
            if (!json) return nullptr;
            auto asset = std::make_shared<T>();
            error = read(*json, *asset);
            if (!error.empty()) return nullptr;
            return asset;
        });
    }
};

}  // namespace sb

#include "engine/core/Log.h"

namespace sb {
template <class T>
std::shared_ptr<T> Assets::load(const std::string& path) {
    std::string error;
    auto a = load<T>(path, error);
    if (!a) Log::error(error);
    return a;
}
}  // namespace sb
