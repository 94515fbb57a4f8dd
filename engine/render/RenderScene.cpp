/*
 * Holds a scene's lists of render components and its environment settings. Components add and
 * remove themselves through renderSceneOf as they are enabled and disabled. The settings pass
 * through readEnvironment twice: through the setting declarations, which check one value at a
 * time, and in sceneLoaded, which fills the environment and then looks up the key light. Each
 * frame afterUpdate steps the particle systems.
 */
#include "engine/render/RenderScene.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/data/SceneFile.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"

namespace sb {

// After animation (300) and audio (400): particles follow their emitters where they stand now.
static SceneSystemType<RenderScene> registration(500);

RenderScene& renderSceneOf(const Component& c) { return c.scene()->system<RenderScene>(); }

// add appends, so the list is in order of enabling, and >= lets a later camera win a tie: of
// depths 0, 5 and 5 the third is chosen.
Camera* RenderScene::viewCamera() const {
    Camera* best = nullptr;
    for (Camera* c : cameras_)
        if (!best || c->depth >= best->depth) best = c;
    return best;
}

namespace {
// Takes three or four numbers, with alpha 1 when it is not given. out is written only once all of
// them have been read, so a bad colour leaves it as it was.
bool readColor(const Json& j, Color& out) {
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return false;
    float v[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return false;
        v[i] = j[i].get<float>();
    }
    out = {v[0], v[1], v[2], v[3]};
    return true;
}
// out is written before the finite check and can hold a refused value, so readEnvironment reads
// the fog into a copy.
bool readNumber(const Json& j, float& out) {
    if (!j.is_number()) return false;
    out = j.get<float>();
    return std::isfinite(out);
}
}  // namespace

// Stops at the first error: settings read before it stay in out, and those after it are not
// reached. Settings that are absent leave out unchanged.
std::string RenderScene::readEnvironment(const Json& settings, Environment& out) {
    if (!settings.is_object()) return {};
    if (settings.contains("ambientLight") && !readColor(settings["ambientLight"], out.ambient))
        return "settings: \"ambientLight\" must be [r, g, b]";
    if (settings.contains("background") && !readColor(settings["background"], out.background))
        return "settings: \"background\" must be [r, g, b]";
    if (settings.contains("keyLight")) {
        if (!settings["keyLight"].is_string()) return "settings: \"keyLight\" must be the scene path of a light";
        out.keyLight = settings["keyLight"].get<std::string>();
    }
    if (!settings.contains("fog")) return {};
    const Json& fog = settings["fog"];
    if (!fog.is_object()) return "settings: \"fog\" must be an object with \"color\" and \"density\" or \"start\" and \"end\"";
    // Fog is all or nothing: out gets it only after every key and the checks across keys have
    // passed.
    Environment e = out;
    bool hasDensity = false, hasRange = false;
    for (auto& [key, value] : fog.items()) {
        bool ok = true;
        if (key == "color") ok = readColor(value, e.fogColor);
        else if (key == "density") ok = hasDensity = readNumber(value, e.fogDensity) && e.fogDensity >= 0;
        else if (key == "start") ok = hasRange = readNumber(value, e.fogStart);
        else if (key == "end") ok = hasRange = readNumber(value, e.fogEnd);
        else return "settings: fog: unknown key \"" + key + "\"";
        if (!ok) return "settings: fog: bad value for \"" + key + "\": " + value.dump();
    }
    if (hasDensity && hasRange) return "settings: fog: give either \"density\" or \"start\" and \"end\", not both";
    // Either end may be given alone, and the other keeps its value in out. With the defaults, a
    // start of 20 runs to 100, while a start of 120 is refused.
    if (hasRange && !(e.fogEnd > e.fogStart)) return "settings: fog: \"end\" must be beyond \"start\"";
    // Fog with only a colour, or with no keys at all, is exponential at the density already in
    // out.
    e.fog = hasRange ? FogMode::Linear : FogMode::Exponential;
    out = e;
    return {};
}

namespace {
// The file reader refuses a scene whose environment settings cannot be read.
std::string checkEnvironment(const std::string& key, const Json& value) {
    // Reads the one setting into a throwaway environment, just for the error. The prefix is cut so
    // that the message starts with the setting itself; an empty result means the value is good.
    Environment e;
    std::string error = RenderScene::readEnvironment(Json{{key, value}}, e);
    const std::string prefix = "settings: ";
    return error.rfind(prefix, 0) == 0 ? error.substr(prefix.size()) : error;
}
sceneio::SettingDeclaration ambientSetting("ambientLight", [](const Json& v) { return checkEnvironment("ambientLight", v); });
sceneio::SettingDeclaration backgroundSetting("background", [](const Json& v) { return checkEnvironment("background", v); });
sceneio::SettingDeclaration fogSetting("fog", [](const Json& v) { return checkEnvironment("fog", v); });
sceneio::SettingDeclaration keyLightSetting("keyLight", [](const Json& v) { return checkEnvironment("keyLight", v); });
}  // namespace

void RenderScene::sceneLoaded() {
    std::string where = scene().file().empty() ? scene().name() : scene().file();
    // An error is logged and loading goes on with whatever was read.
    if (auto error = readEnvironment(sceneio::settings(scene()), environment_); !error.empty())
        Log::error(where + ": " + error);
    if (environment_.keyLight.empty()) return;
    // The path can only be resolved here, once the objects exist; the check on the setting sees
    // just a string. If no light is found, the error is logged and keyLight() gives null.
    GameObject* o = scene().find(environment_.keyLight);
    Light* light = o ? o->getComponent<Light>() : nullptr;
    if (!light) Log::error(where + ": settings: \"keyLight\": no light at \"" + environment_.keyLight + "\"");
    keyLight_ = Ref<Light>(light);
}

void RenderScene::afterUpdate(float dt) {
    // A copy: a system may stop (and so unregister) itself while it steps.
    std::vector<ParticleSystem*> systems = particles_;
    for (ParticleSystem* p : systems) p->simulate(dt);
}

}  // namespace sb
