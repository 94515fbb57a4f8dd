// The creature as the first level sets it up: a chase that loses the player turns into a search
// where the player was last seen.
#include <gtest/gtest.h>

#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "game/creature/SmartEnemyAI.h"
#include "tests/support/Harness.h"

using namespace sb;
using game::SmartEnemyAI;

TEST(Level01Creature, ALostChaseBecomesASearch) {
    test::Harness h;
    h.loadScene("Level_01");
    h.step();
    auto* creature = h.get<SmartEnemyAI>("Creature");
    ASSERT_NE(creature, nullptr);
    creature->roarChance = 0;
    // The creature at the far end of the lab, the player in plain sight across it.
    Transform* body = creature->transform();
    ASSERT_TRUE(creature->agent->warp(Vec3(9, 0, 13)));
    body->lookAt(Vec3(4, body->position().y, 16));
    GameObject* player = h.find("Player");
    player->transform()->setPosition(Vec3(5.5f, 1, 15));
    ASSERT_TRUE(h.stepUntil([&] { return creature->currentState == SmartEnemyAI::State::Chasing; }, 30))
        << "creature at " << body->position().x << " " << body->position().y << " " << body->position().z << " facing "
        << body->forward().x << " " << body->forward().z << "; player at " << player->transform()->position().x << " "
        << player->transform()->position().y << " " << player->transform()->position().z;
    // The player vanishes from its senses; it goes to where it last saw the player and searches.
    player->getComponent<Collider>()->setEnabled(false);
    EXPECT_TRUE(h.stepUntil([&] { return creature->currentState == SmartEnemyAI::State::Searching; }, 600))
        << "state " << int(creature->currentState);
}
