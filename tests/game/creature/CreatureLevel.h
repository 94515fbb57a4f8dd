#pragma once
// The creature's test level (tests/data/scenes/CreatureTest.json) with helpers that put the
// player where a case needs it and bring the creature into each of its states the way the game
// does. Frames last 1/64 s, a time that adds up exactly, so a timer reaches 2 or 5 seconds on a
// whole frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/data/TypeRegistry.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Animator.h"
#include "game/creature/SmartEnemyAI.h"
#include "game/flow/GameManager.h"
#include "game/player/BreathController.h"
#include "game/player/PlayerMovement.h"
#include "tests/support/Harness.h"
#include "tests/support/Registry.h"

namespace creature_test {

using namespace sb;
using game::SmartEnemyAI;
using State = SmartEnemyAI::State;

constexpr float kFrame = 1.0f / 64.0f;
inline int frames(float seconds) { return int(seconds / kFrame + 0.5f); }

inline test::HarnessOptions options() {
    test::HarnessOptions o;
    o.contentDir = STILLBREATH_TEST_DATA;
    o.frameTime = kFrame;
    return o;
}

inline const char* name(State s) {
    static const char* names[] = {"Patrolling", "Chasing", "Searching", "Roaring", "Attacking", "Camping"};
    return names[int(s)];
}

struct Level {
    // How the player takes part: a plain body that the test places (kinematic, its controller
    // and breath switched off, so the test sets isHoldingBreath), or the whole player.
    enum class Player { Placed, Playing };

    test::Harness h{options()};
    SmartEnemyAI* ai = nullptr;
    NavMeshAgent* agent = nullptr;
    Animator* animator = nullptr;
    Transform* body = nullptr;
    Transform* head = nullptr;
    GameObject* player = nullptr;
    Collider* playerCollider = nullptr;
    game::BreathController* breath = nullptr;

    // Loads the level; `waypoints` names the creature's patrol points (empty: it stands).
    explicit Level(std::vector<std::string> waypoints = {}, Player mode = Player::Placed) {
        h.loadScene("CreatureTest");
        GameObject* creature = h.find("Creature");
        ai = creature->getComponent<SmartEnemyAI>();
        agent = creature->getComponent<NavMeshAgent>();
        animator = creature->getComponent<Animator>();
        body = creature->transform();
        head = h.find("Creature/Head")->transform();
        player = h.find("Player");
        playerCollider = player->getComponent<Collider>();
        breath = player->getComponent<game::BreathController>();
        ai->waypoints.clear();
        for (auto& w : waypoints) ai->waypoints.emplace_back(h.find(w)->transform());
        if (mode == Player::Placed) {
            player->getComponent<Rigidbody>()->setKinematic(true);
            player->getComponent<game::PlayerMovement>()->setEnabled(false);
            breath->setEnabled(false);
        }
    }

    // The creature's private state, read the way the scene dump reads it.
    Json field(const char* name) const { return sb::test::fieldValue(ai, name); }
    float number(const char* name) const { return field(name).get<float>(); }
    bool flag(const char* name) const { return field(name).get<bool>(); }
    Vec3 vector(const char* name) const {
        Json j = field(name);
        return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
    }
    bool inSight() const { return flag("playerInSight"); }
    State state() const { return ai->currentState; }
    bool anim(const char* parameter) const { return animator->getBool(parameter); }

    void put(Vec3 position) { player->transform()->setPosition(position); }
    // The player standing `distance` ahead of the creature's body, at the body's height.
    void ahead(float distance) { put(body->position() + body->forward() * distance); }
    void hide(bool hidden) { playerCollider->setEnabled(!hidden); }
    void holdBreath(bool held) { breath->isHoldingBreath = held; }
    // Puts the creature on a point of the navigation mesh (its pivot stands baseOffset above it).
    void placeCreature(Vec3 ground) { ASSERT_TRUE(agent->warp(ground + Vec3(0, 1, 0))); }

    // The creature's own sounds: its clip, then "+" and each one-shot.
    std::vector<std::string> sounds() {
        std::vector<std::string> out;
        auto* source = body->gameObject()->getComponent<AudioSource>();
        for (auto& v : h.scene().system<AudioSystem>().voices())
            if (v.source == source) out.push_back((v.oneShot ? "+" : "") + v.clip);
        return out;
    }

    // The level starts with the player far behind the creature.
    void start() {
        put({0, 1, -18});
        h.step();
    }
    // Perception sees the player 6 m ahead and starts a chase (no roar).
    void toChasing() {
        ai->roarChance = 0;
        ahead(6);
        h.step();
        ASSERT_EQ(state(), State::Chasing);
    }
    void toRoaring() {
        ai->roarChance = 1;
        ahead(6);
        h.step();
        ASSERT_EQ(state(), State::Roaring);
    }
    // A chase whose player hides and slips away: the creature reaches the last known position
    // and searches there.
    void toSearching() {
        toChasing();
        hide(true);
        put(body->position() + Vec3(12, 0, -6));
        ASSERT_TRUE(h.stepUntil([&] { return state() != State::Chasing; }, frames(10)));
        ASSERT_EQ(state(), State::Searching);
    }
    // A chase whose player hides in a spot whose exit is `exit`.
    void toCamping(const std::string& exit = "HideExit") {
        toChasing();
        hide(true);
        ai->StartCamping(Ref<Transform>(h.find(exit)->transform()));
        ASSERT_EQ(state(), State::Camping);
    }
    void touch() {
        Collision c;
        c.gameObject = player;
        c.collider = playerCollider;
        ai->OnCollisionEnter(c);
    }
};

// Signed turn about the vertical from one forward axis to another, in degrees (positive: right).
inline float yawDelta(Vec3 from, Vec3 to) {
    float a = std::atan2(from.x, from.z), b = std::atan2(to.x, to.z);
    return std::remainder(b - a, 2 * math::kPi) * math::kRadToDeg;
}

// The angle between the creature's forward axis and the flat direction to a point.
inline float facingError(const Transform* t, Vec3 point) {
    Vec3 d = point - t->position();
    d.y = 0;
    Vec3 f = t->forward();
    f.y = 0;
    return math::angle(f, d);
}

}  // namespace creature_test
