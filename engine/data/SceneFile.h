#pragma once
// Reading scene files, instantiating templates and dumping scenes through the type registry.
#include <functional>
#include <string>
#include <vector>

#include "engine/data/Json.h"

namespace sb {
class Scene;
class Template;

namespace sceneio {

// A file's objects nest no deeper than this (a template's counted from the root of the scene it
// goes into), and stand no farther than this many metres from their parent, at no larger scale.
inline constexpr int kMaxHierarchyDepth = 2000;
inline constexpr float kMaxCoordinate = 1e6f;

// A field set from outside the file (--set PATH/Component.field=VALUE), applied to every scene
// file read as if the file had said it.
struct FieldOverride {
    std::string objectPath, component, field;
    Json value;
};

// The scene file's "settings" block (ambient light, fog, gravity, navigation); an empty object
// for a scene without one.
const Json& settings(const Scene& scene);
void setSettings(Scene& scene, Json settings);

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
                          const std::vector<FieldOverride>& overrides = {});
std::string readSceneText(const std::string& text, const std::string& fileLabel, Scene& scene,
                          const std::vector<FieldOverride>& overrides = {});

// The pointer's lock and visibility, which the dump's header shows; the caller, who holds the
// input state, hands them in.
struct PointerState {
    bool locked = false;
    bool visible = true;
};

// The scene as JSON: every object with its world pose and every registered field.
Json dumpScene(const Scene& scene, PointerState pointer);
std::string writeDump(const Scene& scene, PointerState pointer, const std::string& file);

// Parses "Path/To/Object/Component.field=VALUE"; VALUE is JSON, or else a plain string.
bool parseOverride(const std::string& text, FieldOverride& out, std::string& error);

}  // namespace sceneio
}  // namespace sb
