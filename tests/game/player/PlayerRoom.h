#pragma once
// The player room (tests/data/player/PlayerRoom.json) played through the harness: a floor, a wall
// behind the player, the player with its camera, the breath vignette, the inventory and its panel,
// two pick-ups and the touch controls. Its content folder links the game's own input
// configuration and sounds beside the room's templates, profiles and icons.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/interaction/SimpleInventory.h"
#include "game/player/BreathController.h"
#include "game/player/PlayerMovement.h"
#include "tests/support/Harness.h"
#include "tests/support/Registry.h"

namespace game::test {

// A content folder of links: input.json and audio/ from the game, the rest from tests/data/player.
struct PlayerContent {
    sb::test::TempDir dir;
    PlayerContent() {
        namespace fs = std::filesystem;
        fs::path game = STILLBREATH_CONTENT_DIR;
        fs::path room = fs::path(STILLBREATH_TEST_DATA) / "player";
        fs::create_symlink(game / "input.json", dir.path() / "input.json");
        fs::create_directory_symlink(game / "audio", dir.path() / "audio");
        for (const char* sub : {"templates", "profiles", "icons"}) fs::create_directory_symlink(room / sub, dir.path() / sub);
    }
    sb::test::HarnessOptions options(float frameTime) const {
        sb::test::HarnessOptions o;
        o.contentDir = dir.path().string();
        o.frameTime = frameTime;
        return o;
    }
};

inline sb::Engine::FieldOverride set(std::string path, std::string component, std::string field, sb::Json value) {
    return {std::move(path), std::move(component), std::move(field), std::move(value)};
}
inline sb::Engine::FieldOverride scheme(const char* controlType) {
    return set("Player", "PlayerMovement", "controlType", controlType);
}
inline sb::Engine::FieldOverride inputMode(const char* mode) {
    return set("Inventory", "SimpleInventory", "currentInputMode", mode);
}

// Private state and the designer's view, read through the registry (tests/support/Registry.h).
inline sb::Json state(const sb::Component* c, std::string_view field) { return sb::test::fieldValue(c, field); }
using sb::test::DesignerField;
using sb::test::expectDesignerView;

struct Step {
    std::string clip;
    float pitch = 0, gain = 0;
};

class PlayerRoom : private PlayerContent, public sb::test::Harness {
public:
    static constexpr const char* kFile = STILLBREATH_TEST_DATA "/player/PlayerRoom.json";

    explicit PlayerRoom(std::vector<sb::Engine::FieldOverride> overrides = {}, float frameTime = 1.0f / 60.0f)
        : PlayerContent(), Harness(options(frameTime)) {
        for (auto& o : overrides) engine().addFieldOverride(std::move(o));
        loadSceneFile(kFile);
    }
    // Another scene on the same content.
    struct Text {
        std::string json;
    };
    explicit PlayerRoom(const Text& scene, std::vector<sb::Engine::FieldOverride> overrides = {},
                        float frameTime = 1.0f / 60.0f)
        : PlayerContent(), Harness(options(frameTime)) {
        for (auto& o : overrides) engine().addFieldOverride(std::move(o));
        std::string error = loadSceneText(scene.json);
        EXPECT_EQ(error, "");
    }

    // The room's scene text without some of its objects (by scene path).
    static Text without(const std::vector<std::string>& paths) {
        std::ifstream in(kFile);
        std::stringstream text;
        text << in.rdbuf();
        sb::Json scene = sb::parseJson(text.str());
        for (const std::string& path : paths) {
            sb::Json* list = &scene["objects"];
            size_t begin = 0;
            for (size_t slash; (slash = path.find('/', begin)) != std::string::npos; begin = slash + 1)
                for (auto& o : *list)
                    if (o["name"] == path.substr(begin, slash - begin)) list = &o["children"];
            std::string name = path.substr(begin);
            for (size_t i = list->size(); i-- > 0;)
                if ((*list)[i]["name"] == name) list->erase(i);
        }
        return {scene.dump()};
    }

    sb::GameObject* player() { return find("Player"); }
    PlayerMovement* movement() { return get<PlayerMovement>("Player"); }
    BreathController* breath() { return get<BreathController>("Player"); }
    SimpleInventory* inventory() { return get<SimpleInventory>("Inventory"); }
    sb::Rigidbody* body() { return get<sb::Rigidbody>("Player"); }
    sb::CapsuleCollider* capsule() { return get<sb::CapsuleCollider>("Player"); }
    sb::AudioSource* playerAudio() { return get<sb::AudioSource>("Player"); }
    sb::Transform* camera() { return find("Player/Camera")->transform(); }

    float horizontalSpeed() {
        sb::Vec3 v = body()->velocity();
        return std::sqrt(v.x * v.x + v.z * v.z);
    }
    float yaw() { return player()->transform()->eulerAngles().y; }
    float pitchState() { return state(movement(), "xRotation").get<float>(); }

    std::vector<sb::AudioVoiceState> voices() { return scene().system<sb::AudioSystem>().voices(); }

    // Steps frame by frame and returns the footsteps that started (a voice starts at time 0 and
    // its clock moves from the next frame on).
    std::vector<Step> stepCountingFootsteps(int frames) {
        std::vector<Step> steps;
        for (int i = 0; i < frames; ++i) {
            step();
            for (auto& v : voices())
                if (v.oneShot && v.time == 0 && v.clip.find("footstep") != std::string::npos)
                    steps.push_back({v.clip, v.pitch, v.gain});
        }
        return steps;
    }
};

}  // namespace game::test
