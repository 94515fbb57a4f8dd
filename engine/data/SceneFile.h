#pragma once
// Reading scene files, instantiating templates and dumping scenes through the type registry.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/data/Json.h"

namespace sb {
class Scene;
class Template;

namespace sceneio {

// A key of a scene file's "settings" block and the check of its value (an error, empty when
// fine). The module that reads a setting declares it, so a bad value refuses the file.
using SettingCheck = std::function<std::string(const Json& value)>;
void declareSetting(const std::string& key, SettingCheck check);

struct SettingDeclaration {
    SettingDeclaration(const std::string& key, SettingCheck check) { declareSetting(key, std::move(check)); }
};

// Fills an empty scene from a file. Returns an error naming the file, the object, the component
// and the field; on error the scene must be discarded.
std::string readSceneFile(const std::string& file, Scene& scene,
                          const std::vector<Engine::FieldOverride>& overrides = {});
std::string readSceneText(const std::string& text, const std::string& fileLabel, Scene& scene,
                          const std::vector<Engine::FieldOverride>& overrides = {});

// The scene as JSON: every object with its world pose and every registered field.
Json dumpScene(const Scene& scene);
std::string writeDump(const Scene& scene, const std::string& file);

// Parses "Path/To/Object/Component.field=VALUE"; VALUE is JSON, or else a plain string.
bool parseOverride(const std::string& text, Engine::FieldOverride& out, std::string& error);

}  // namespace sceneio
}  // namespace sb
