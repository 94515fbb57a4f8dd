#pragma once
// The furniture's test room (tests/data/furniture/FurnitureRoom.json) played through the harness,
// by default at 1/64 s frames: at the default door speed a door move then grows its progress by
// exactly 1/32 a frame, so a move ends on a whole frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Time.h"
#include "engine/data/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/creature/SmartEnemyAI.h"
#include "game/furniture/HidingSpot.h"
#include "game/furniture/SimpleContainer.h"
#include "game/furniture/WardrobeTrap.h"
#include "game/player/PlayerMovement.h"
#include "tests/game/player/PlayerRoom.h"
#include "tests/support/Harness.h"

namespace furniture_test {

using namespace sb;
using game::test::state;

constexpr float kFrame = 1.0f / 64.0f;
constexpr int kMoveFrames = 32;  // one door move at the default speed

inline test::HarnessOptions options(float frameTime) {
    test::HarnessOptions o;
    o.contentDir = STILLBREATH_TEST_DATA;
    o.frameTime = frameTime;
    return o;
}

// The angle in degrees between two rotations.
inline float angleBetween(const Quat& a, const Quat& b) {
    Quat d = glm::inverse(glm::normalize(a)) * glm::normalize(b);
    return 2 * std::atan2(glm::length(Vec3(d.x, d.y, d.z)), std::abs(d.w)) * math::kRadToDeg;
}

// A rotation as the dump writes it, [x, y, z, w].
inline Quat rotation(const Json& j) {
    return Quat(j[3].get<float>(), j[0].get<float>(), j[1].get<float>(), j[2].get<float>());
}

struct Room {
    test::Harness h;

    // Loads the room; `overrides` set registered fields as the file would.
    explicit Room(float frameTime = kFrame, std::vector<Engine::FieldOverride> overrides = {}) : h(options(frameTime)) {
        for (auto& o : overrides) h.engine().addFieldOverride(std::move(o));
        h.loadSceneFile(STILLBREATH_TEST_DATA "/furniture/FurnitureRoom.json");
    }

    GameObject* player() { return h.find("Player"); }
    game::HidingSpot* locker() { return h.get<game::HidingSpot>("Locker"); }
    game::SimpleContainer* cabinet() { return h.get<game::SimpleContainer>("Cabinet"); }
    game::WardrobeTrap* wardrobe() { return h.get<game::WardrobeTrap>("Wardrobe"); }
    game::SmartEnemyAI* hunter(int i) { return h.get<game::SmartEnemyAI>("Hunter" + std::to_string(i)); }
    Transform* at(const std::string& path) { return h.find(path)->transform(); }

    bool flag(const Component* c, const char* field) { return state(c, field).get<bool>(); }
    Quat rotationState(const Component* c, const char* field) { return rotation(state(c, field)); }

    // Clips that started on a source this frame (a voice's clock moves from the next frame on).
    std::vector<std::string> started(const AudioSource* source) {
        std::vector<std::string> clips;
        for (auto& v : h.scene().system<AudioSystem>().voices())
            if (v.source == source && v.time == 0) clips.push_back(v.clip);
        return clips;
    }
};

}  // namespace furniture_test

namespace furniture_test {

// The three pieces of the room, reached through the registry as the probe reaches them.
struct Piece {
    const char* label;
    const char* object;
    const char* type;
    const char* left;
    const char* right;
    bool closesIn;  // each step turns a door from where it stands (the wardrobe runs at a constant speed)
};
inline const Piece kPieces[] = {
    {"the cabinet", "Cabinet", "SimpleContainer", "Cabinet/DoorL", "Cabinet/DoorR", true},
    {"the wardrobe", "Wardrobe", "WardrobeTrap", "Wardrobe/DoorL", "Wardrobe/DoorR", false},
    {"the locker", "Locker", "HidingSpot", "Locker/LeafL", "Locker/LeafR", true},
};

inline Component* component(Room& r, const Piece& p) {
    return r.h.find(p.object)->getComponent(*TypeRegistry::find(p.type));
}
inline void interact(Room& r, const Piece& p) {
    Component* c = component(r, p);
    c->typeInfo()->method("Interact")->call(*c, Json());
}
inline bool busy(Room& r, const Piece& p) { return r.flag(component(r, p), "isAnimating"); }
inline Engine::FieldOverride set(const Piece& p, const char* field, Json value) {
    return {p.object, p.type, field, std::move(value)};
}

}  // namespace furniture_test
