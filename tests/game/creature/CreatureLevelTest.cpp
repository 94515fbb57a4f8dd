// A whole hunt on the test level with the whole player: the creature patrols its waypoints, does
// not sense a player holding the breath behind it, senses the same player breathing, chases, loses
// the player and searches, patrols again, sees the player, roars, chases and kills, and the run
// ends on the game-over screen.
#include "tests/game/creature/CreatureLevel.h"

namespace creature_test {
namespace {

TEST(CreatureLevel, PatrolsSensesChasesLosesSearchesSeesAndKills) {
    Level l({"WP0", "WP1", "WP2"}, Level::Player::Playing);
    l.ai->roarChance = 0;
    l.start();
    auto stepUntil = [&](const std::function<bool()>& condition, float seconds) {
        return l.h.stepUntil(condition, frames(seconds));
    };
    // The player stands `distance` straight behind the creature, at its height.
    auto behind = [&](float distance) { l.put(l.body->position() - l.body->forward() * distance); };

    // Patrol: to the first waypoint, a wait there, then on to the next one.
    ASSERT_TRUE(stepUntil([&] { return l.anim("isIdle"); }, 8));
    Vec3 wp0 = l.h.find("WP0")->transform()->position();
    EXPECT_LT(math::distance(l.body->position() - Vec3(0, 1, 0), wp0), 0.5f);
    l.h.step(10);
    EXPECT_EQ(l.animator->currentState(), "Idle");
    // (The draw may give the same waypoint again: it then waits there once more.)
    ASSERT_TRUE(stepUntil([&] { return math::distance(l.body->position() - Vec3(0, 1, 0), wp0) > 1; }, 12));
    EXPECT_TRUE(l.anim("isPatrolling"));
    EXPECT_EQ(l.animator->currentState(), "Walk");
    EXPECT_EQ(l.state(), State::Patrolling);

    // Holding the breath (Left Shift) hides the player from the close-range sense after a
    // second: 1.85 m behind it, it walks on. Out of breath, the same player is sensed.
    l.h.play("0 key LeftShift down");
    ASSERT_TRUE(stepUntil([&] { return l.breath->isHoldingBreath; }, 2));
    for (int i = 0; i < frames(1); ++i) {
        behind(1.85f);
        l.h.step();
        ASSERT_EQ(l.state(), State::Patrolling) << "frame " << i;
    }
    l.h.play("0 key LeftShift up");
    ASSERT_TRUE(stepUntil([&] {
        if (l.state() == State::Patrolling) behind(1.85f);
        return l.state() != State::Patrolling;
    }, 1));
    EXPECT_FALSE(l.breath->isHoldingBreath);
    EXPECT_EQ(l.state(), State::Chasing);
    Vec3 sensedAt = l.player->transform()->position();

    // The player gets away, far out of view: the creature goes to where it sensed the player and
    // searches there, then patrols again.
    l.put({18, 1, -18});
    ASSERT_TRUE(stepUntil([&] { return l.state() != State::Chasing; }, 3));
    EXPECT_EQ(l.state(), State::Searching);
    EXPECT_LT(math::distance(l.body->position(), sensedAt), 2.0f);
    ASSERT_TRUE(stepUntil([&] { return l.state() != State::Searching; }, 6));
    EXPECT_EQ(l.state(), State::Patrolling);
    EXPECT_EQ(l.animator->currentState(), "Walk");  // as while searching

    // Holding the breath again, the player steps into its view 8 m ahead: it sees the player,
    // roars, and chases the player, who stands still, down.
    l.h.play("0 key LeftShift down");
    ASSERT_TRUE(stepUntil([&] { return l.breath->isHoldingBreath; }, 2));
    l.ai->roarChance = 1;
    Vec3 standing = l.body->position() + l.body->forward() * 8.0f;
    ASSERT_FALSE(Physics::raycast(l.head->position(), math::normalized(standing - l.head->position()),
                                  math::distance(l.head->position(), standing), l.ai->obstacleMask))
        << "nothing between";
    l.put(standing);
    l.h.step();
    EXPECT_EQ(l.state(), State::Roaring);
    l.h.step();
    EXPECT_EQ(l.animator->currentState(), "Roar");
    ASSERT_TRUE(stepUntil([&] { return l.state() != State::Roaring; }, 2.5f));
    EXPECT_EQ(l.state(), State::Chasing);
    l.h.step(5);
    EXPECT_EQ(l.animator->currentState(), "Run");
    ASSERT_TRUE(stepUntil([&] { return l.state() != State::Chasing; }, 5));
    EXPECT_EQ(l.state(), State::Attacking);
    EXPECT_LE(math::distance(l.body->position(), l.player->transform()->position()), l.ai->attackDistance + 0.05f);
    EXPECT_TRUE(l.player->getComponent<game::PlayerMovement>()->isDead);

    // The death sequence, then the game-over screen at time scale 0.
    GameObject* panel = l.h.find("Canvas/GameOver");
    ASSERT_TRUE(stepUntil([&] { return panel->activeSelf(); }, 5));
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_EQ(l.animator->currentState(), "Attack");
    EXPECT_EQ(l.state(), State::Attacking);
}

}  // namespace
}  // namespace creature_test
