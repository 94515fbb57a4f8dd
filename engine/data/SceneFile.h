#pragma once
// Reading scene files, instantiating templates and dumping scenes through the type registry.
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/data/Json.h"

namespace sb {
class Scene;
class Template;

namespace sceneio {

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
