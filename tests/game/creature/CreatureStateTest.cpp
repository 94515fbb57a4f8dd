// The creature's state machine: its transitions and the ones that must not exist, the patrol
// wait, the chase kill, the search, the roar, door waits, the attack, the pause, and the sound
// and animation that each state brings.
#include <functional>

#include "tests/game/creature/CreatureLevel.h"

namespace creature_test {
namespace {

// The bool parameters each state leaves, as the figure's controller reads them.
// ("isIdle" after an attack keeps its value: the attack test looks at it.)
void expectAnimation(const Level& l) {
    bool waiting = l.flag("isWaiting");
    switch (l.state()) {
        case State::Patrolling:
            EXPECT_EQ(l.anim("isIdle"), waiting);
            EXPECT_EQ(l.anim("isPatrolling"), !waiting);
            EXPECT_FALSE(l.anim("isChasing"));
            break;
        case State::Chasing:
            EXPECT_FALSE(l.anim("isIdle"));
            EXPECT_FALSE(l.anim("isPatrolling"));
            EXPECT_TRUE(l.anim("isChasing"));
            break;
        case State::Searching:
            EXPECT_FALSE(l.anim("isIdle"));
            EXPECT_TRUE(l.anim("isPatrolling"));
            EXPECT_FALSE(l.anim("isChasing"));
            break;
        case State::Camping:
            EXPECT_TRUE(l.anim("isIdle"));
            EXPECT_FALSE(l.anim("isPatrolling"));
            EXPECT_FALSE(l.anim("isChasing"));
            break;
        case State::Attacking:
            EXPECT_FALSE(l.anim("isPatrolling"));
            EXPECT_FALSE(l.anim("isChasing"));
            break;
        case State::Roaring: break;
    }
}

TEST(CreatureStates, TakesEveryTransitionOfItsTableAndNoOther) {
    auto see = [](Level& l, float chance) {
        l.hide(false);
        l.ai->roarChance = chance;
        l.ahead(6);
        l.h.step();
    };
    auto camp = [](Level& l, const char* exit = "HideExit") {
        l.ai->StartCamping(Ref<Transform>(l.h.find(exit)->transform()));
    };
    struct Case {
        const char* label;
        std::function<void(Level&)> act;
        State expected;
    };
    const Case cases[] = {
        {"Patrolling to Roaring: a detection drawn below roarChance", [](Level& l) { l.toRoaring(); }, State::Roaring},
        {"Patrolling to Chasing: any other detection", [](Level& l) { l.toChasing(); }, State::Chasing},
        {"Searching to Roaring", [&](Level& l) { l.toSearching(); see(l, 1); }, State::Roaring},
        {"Searching to Chasing", [&](Level& l) { l.toSearching(); see(l, 0); }, State::Chasing},
        {"Searching to Patrolling when the search is over", [](Level& l) { l.toSearching(); l.h.step(frames(5)); }, State::Patrolling},
        {"Roaring to Chasing when the roar is over", [](Level& l) { l.toRoaring(); l.h.step(frames(2)); }, State::Chasing},
        {"Chasing to Searching: lost, near the last known position", [](Level& l) { l.toSearching(); }, State::Searching},
        {"Chasing to Searching: lost for one frame, it searches where it sees the player standing",
         [](Level& l) {
             l.toChasing();
             l.hide(true);
             l.h.step();
             l.hide(false);
             ASSERT_TRUE(l.h.stepUntil([&] { return l.state() != State::Chasing; }, frames(5)));
             EXPECT_GT(math::distance(l.body->position(), l.player->transform()->position()), l.ai->attackDistance);
         },
         State::Searching},
        {"Chasing to Attacking: within attackDistance", [](Level& l) { l.toChasing(); l.ahead(1.5f); l.h.step(); }, State::Attacking},
        {"Chasing to Camping", [&](Level& l) { l.toChasing(); camp(l); }, State::Camping},
        {"Searching to Camping", [&](Level& l) { l.toSearching(); camp(l); }, State::Camping},
        {"Roaring to Camping", [&](Level& l) { l.toRoaring(); camp(l); }, State::Camping},
        {"Camping to Attacking: the player comes out", [](Level& l) { l.toCamping(); l.hide(false); l.h.step(); }, State::Attacking},
        {"Patrolling to Attacking on touch", [](Level& l) { l.touch(); }, State::Attacking},
        {"Chasing to Attacking on touch", [](Level& l) { l.toChasing(); l.touch(); }, State::Attacking},
        {"Searching to Attacking on touch", [](Level& l) { l.toSearching(); l.touch(); }, State::Attacking},
        {"Roaring to Attacking on touch", [](Level& l) { l.toRoaring(); l.touch(); }, State::Attacking},
        {"Camping to Attacking on touch", [](Level& l) { l.toCamping(); l.touch(); }, State::Attacking},
        {"Patrolling to Attacking when the player's body bumps into it",
         [](Level& l) {
             // From behind, holding the breath: nothing but the contact tells the creature.
             l.holdBreath(true);
             auto* rb = l.player->getComponent<Rigidbody>();
             rb->setKinematic(false);
             l.put(l.body->position() - l.body->forward() * 3.0f);
             l.h.step();
             rb->setVelocity(l.body->forward() * 8.0f);
             l.h.stepUntil([&] { return l.state() != State::Patrolling; }, frames(2));
         },
         State::Attacking},
        // Transitions that must not exist.
        {"a patrolling creature never camps", [&](Level& l) { camp(l); l.h.step(); }, State::Patrolling},
        {"a second hiding spot does not redirect a camping one",
         [&](Level& l) {
             l.toCamping();
             camp(l, "CampHere");
             l.h.step();
             EXPECT_EQ(l.field("campingTarget"), "HideExit");
         },
         State::Camping},
        {"camping outlasts any search or roar time", [](Level& l) { l.toCamping(); l.h.step(frames(6)); }, State::Camping},
        {"a detection during a chase never roars",
         [](Level& l) {
             l.toChasing();
             l.ai->roarChance = 1;
             for (int i = 0; i < 30; ++i) {
                 l.ahead(6);
                 l.h.step();
             }
         },
         State::Chasing},
        {"touching anything but the player does nothing",
         [](Level& l) {
             Collision c;
             c.gameObject = l.h.find("TallWall");
             l.ai->OnCollisionEnter(c);
             l.h.step();
         },
         State::Patrolling},
        {"the attack is final",
         [&](Level& l) {
             l.touch();
             camp(l);
             see(l, 0);
             l.h.step(frames(6));
         },
         State::Attacking},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Level l({"WP0", "WP1", "WP2"});
        l.start();
        c.act(l);
        EXPECT_EQ(l.state(), c.expected) << name(l.state());
        expectAnimation(l);
    }
}

// A waypoint counts as reached at a remaining distance below 0.5; the wait lasts
// waitTimeAtWaypoint with "isIdle" on, and drawing the same waypoint again waits once more.
// A wait cut short by a detection keeps its time for the next waypoint reached on patrol.
TEST(CreaturePatrol, WaitsAtEachWaypointAndKeepsAWaitThatWasCutShort) {
    {
        SCOPED_TRACE("waiting");
        Level l({"WP0"});
        l.h.find("WP0")->transform()->setPosition({0, 0, 0});  // where it stands: drawn every time
        l.start();
        for (int frame = 1; frame <= 400; ++frame) {
            bool completes = frame == 192 || frame == 384;  // 3 s of 1/64 s frames
            ASSERT_EQ(l.anim("isIdle"), !completes) << "frame " << frame;
            ASSERT_EQ(l.anim("isPatrolling"), completes) << "frame " << frame;
            l.h.step();
        }
    }
    {
        SCOPED_TRACE("a wait cut short");
        Level l({"WP0"});
        l.h.find("WP0")->transform()->setPosition({0, 0, 0});
        l.start();
        l.h.step(frames(2) - 1);
        EXPECT_EQ(l.number("waitTimer"), 2.0f);
        l.toChasing();
        EXPECT_FALSE(l.flag("isWaiting"));
        l.hide(true);
        l.put({12, 1, -6});
        ASSERT_TRUE(l.h.stepUntil([&] { return l.state() == State::Patrolling; }, frames(12)));
        EXPECT_EQ(l.number("waitTimer"), 2.0f);
        ASSERT_TRUE(l.h.stepUntil([&] { return l.anim("isIdle"); }, frames(6))) << "back at its waypoint";
        EXPECT_NEAR(l.number("waitTimer"), 2.0f + kFrame, 1e-4f);
        int idle = 0;
        while (l.anim("isIdle") && idle < 200) {
            l.h.step();
            ++idle;
        }
        EXPECT_EQ(idle, frames(1) - 1) << "waits only the second that was left";
    }
}

TEST(CreatureChase, KillsWithinAttackDistanceOrAtTheEndOfItsPath) {
    struct Case {
        const char* label;
        std::function<void(Level&)> act;
        bool kills;
        float farther;  // the kill comes from at least this far (0: within attackDistance)
    };
    const Case cases[] = {
        {"at exactly attackDistance, behind a partition",
         [](Level& l) {
             l.placeCreature({10, 0, 0});
             l.start();
             l.put(l.body->position() + Vec3(0, 0, -1.8f));  // sensed at close range
             l.h.step();
         },
         true, 0},
        {"just beyond attackDistance, behind a partition: lost there, it searches",
         [](Level& l) {
             l.placeCreature({10, 0, 0});
             l.start();
             l.put(l.body->position() + Vec3(0, 0, -1.85f));
             l.h.step();
             EXPECT_EQ(l.state(), State::Searching);
         },
         false, 0},
        {"at the end of a partial path toward a player out of reach",
         [](Level& l) {
             l.body->setRotation(math::euler(0, 180, 0));
             l.placeCreature({-12, 0, -4});
             l.start();
             l.put({-12, 3, -12});  // on top of the plinth
             l.h.step();
             ASSERT_EQ(l.state(), State::Chasing);
             l.h.stepUntil([&] { return l.state() != State::Chasing; }, frames(10));
         },
         true, 3},
        {"a hidden player that the chase comes upon",
         [](Level& l) {
             l.start();
             l.toChasing();
             l.hide(true);
             l.ahead(3);  // between the creature and where it saw the player last
             l.h.stepUntil([&] { return l.state() != State::Chasing; }, frames(10));
         },
         true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Level l;
        l.ai->roarChance = 0;
        c.act(l);
        float d = math::distance(l.body->position(), l.player->transform()->position());
        EXPECT_EQ(l.state() == State::Attacking, c.kills) << name(l.state());
        EXPECT_EQ(l.player->getComponent<game::PlayerMovement>()->isDead, c.kills);
        if (c.kills && c.farther == 0) {
            EXPECT_LE(d, l.ai->attackDistance + 0.05f);
        }
        if (c.kills && c.farther > 0) {
            EXPECT_GT(d, c.farther);
        }
    }
}

// 60 degrees a second to the right for 5 s, then back to the waypoint it was heading for before
// the chase, with no new draw.
TEST(CreatureSearch, TurnsThreeHundredDegreesThenReturnsToItsEarlierWaypoint) {
    Level l({"WP0", "WP1", "WP2"});
    l.agent->angularSpeed = 0;  // the agent leaves the heading alone: every turn is the search's
    l.start();
    ASSERT_TRUE(l.h.stepUntil([&] { return l.field("currentWaypointIndex") != 0; }, frames(40)));
    int index = l.field("currentWaypointIndex").get<int>();
    l.toSearching();
    float turned = 0;
    int searchFrames = 0;
    while (l.state() == State::Searching && searchFrames < 1000) {
        Vec3 before = l.body->forward();
        l.h.step();
        ++searchFrames;
        float delta = yawDelta(before, l.body->forward());
        EXPECT_NEAR(delta, 60 * kFrame, 1e-3f) << "frame " << searchFrames;
        EXPECT_FLOAT_EQ(l.agent->speed, l.ai->patrolSpeed) << "it searches at patrol speed";
        EXPECT_NEAR(l.body->forward().y, 0, 1e-5f);
        turned += delta;
    }
    EXPECT_EQ(searchFrames, frames(5));
    EXPECT_NEAR(turned, 300, 0.05f);
    EXPECT_EQ(l.state(), State::Patrolling);
    EXPECT_EQ(l.field("currentWaypointIndex"), index);
    EXPECT_EQ(l.agent->destination(), l.ai->waypoints[size_t(index)]->position());
}

TEST(CreatureRoar, StandsStillForTwoSecondsFacingThePlayerThenChases) {
    Level l({"WP0"});
    l.h.find("WP0")->transform()->setPosition({0, 0, 0});  // it stands at its waypoint
    l.start();
    l.toRoaring();
    Vec3 place = l.body->position();
    l.h.step();
    EXPECT_EQ(l.animator->currentState(), "Roar");
    for (int roarFrame = 3; roarFrame < frames(2); ++roarFrame) {
        // The player circles the creature; it keeps facing the player.
        float a = float(roarFrame) * 2 * math::kDegToRad;
        l.put(place + Vec3(std::sin(a), 0, std::cos(a)) * 6.0f);
        l.h.step();
        ASSERT_EQ(l.state(), State::Roaring) << "frame " << roarFrame;
        EXPECT_TRUE(l.agent->isStopped());
        EXPECT_EQ(l.body->position(), place);
        EXPECT_LT(facingError(l.body, l.player->transform()->position()), 0.1f);
    }
    l.h.step();
    EXPECT_EQ(l.state(), State::Chasing);
    EXPECT_FALSE(l.agent->isStopped());
    EXPECT_TRUE(l.anim("isChasing"));
    l.h.step(10);
    EXPECT_GT(math::distance(l.body->position(), place), 0.01f) << "the chase is under way";
}

// A sliding door tells the creature to wait; it does in Patrolling, Searching and Roaring, and
// not in Chasing and Camping. A detection during the wait changes the state but not the wait.
TEST(CreatureDoorWait, StopsTheAgentForTheWaitUnlessChasingOrCamping) {
    struct Case {
        const char* label;
        std::function<void(Level&)> enter;
        bool obeys;
        bool detectDuring = false;
    };
    const Case cases[] = {
        {"patrolling", [](Level&) {}, true},
        {"patrolling, the player seen during the wait", [](Level&) {}, true, true},
        {"searching", [](Level& l) { l.toSearching(); }, true},
        {"roaring (the wait's end clears the roar's stop too)", [](Level& l) { l.toRoaring(); }, true},
        {"chasing",
         [](Level& l) {
             l.toChasing();
             l.ahead(14);  // in view, and out of reach for the while
         },
         false},
        {"camping", [](Level& l) { l.toCamping(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Level l({"WP0", "WP1", "WP2"});
        l.start();
        l.h.step(10);  // under way
        c.enter(l);
        State before = l.state();
        l.ai->WaitForDoorToOpen(1.0f);
        EXPECT_EQ(l.agent->isStopped(), c.obeys);
        Vec3 halfway;
        for (int frame = 1; frame < frames(1); ++frame) {
            if (c.detectDuring && frame == 10) {
                l.ai->roarChance = 0;
                l.ahead(8);
            }
            l.h.step();
            if (frame == frames(0.5f)) halfway = l.body->position();
            ASSERT_EQ(l.agent->isStopped(), c.obeys) << "frame " << frame;
        }
        float moved = math::distance(l.body->position(), halfway);
        if (c.obeys) {
            EXPECT_LT(moved, 1e-4f) << "stands";
        } else {
            EXPECT_GT(moved, 0.1f) << "walks on";
        }
        EXPECT_EQ(l.state(), c.detectDuring ? State::Chasing : before);
        l.h.step();
        EXPECT_FALSE(l.agent->isStopped()) << "the wait is over";
    }
}

// Sent to camp, the creature walks up to the exit, whatever stopping distance its hunt left it
// (the chase's attackDistance, more than the 1.5 m at which it counts as arrived), then stops,
// faces the exit and stands idle for as long as the player hides.
TEST(CreatureCamping, ArrivesAtTheExitStopsAndFacesIt) {
    const std::pair<const char*, std::function<void(Level&)>> hunts[] = {
        {"after a chase", [](Level& l) { l.toChasing(); }},
        {"after a search", [](Level& l) { l.toSearching(); }},
        {"after a roar", [](Level& l) { l.toRoaring(); }},
    };
    for (auto& [label, hunt] : hunts) {
        SCOPED_TRACE(label);
        Level l;
        l.start();
        hunt(l);
        l.hide(true);
        Vec3 exit = l.h.find("HideExit")->transform()->position();
        l.ai->StartCamping(Ref<Transform>(l.h.find("HideExit")->transform()));
        // It sets off at chase speed, whatever stopped it before (a roar stops the agent).
        EXPECT_FALSE(l.agent->isStopped());
        EXPECT_FLOAT_EQ(l.agent->speed, l.ai->chaseSpeed);
        float from = math::distance(l.body->position(), exit);
        l.h.step(frames(0.5f));
        EXPECT_LT(math::distance(l.body->position(), exit), from - 0.5f) << "it walks toward the exit";
        ASSERT_TRUE(l.h.stepUntil([&] { return l.agent->isStopped(); }, frames(10))) << "it arrives";
        EXPECT_LT(l.agent->remainingDistance(), 1.5f);
        l.h.step(frames(1));  // it brakes to a stand
        Vec3 stood = l.body->position();
        EXPECT_LT(math::distance(stood, exit), 1.5f);
        EXPECT_LT(facingError(l.body, exit), 0.1f);
        l.h.step(frames(2));
        EXPECT_LT(math::distance(l.body->position(), stood), 1e-3f) << "and stays";
        EXPECT_LT(facingError(l.body, exit), 0.1f);
        EXPECT_EQ(l.state(), State::Camping);
        expectAnimation(l);
    }
}

TEST(CreatureAttack, ActsOnceAndLeavesTheCreatureInert) {
    Level l({"WP0"}, Level::Player::Playing);
    l.h.find("WP0")->transform()->setPosition({0, 0, 0});  // waiting, "isIdle" on
    l.start();
    ASSERT_TRUE(l.anim("isIdle"));
    l.touch();
    EXPECT_EQ(l.state(), State::Attacking);
    EXPECT_TRUE(l.player->getComponent<game::PlayerMovement>()->isDead);
    EXPECT_EQ(sb::test::fieldValue(game::GameManager::Instance.get(), "isGameOver"), true);
    // The death sequence that the game over starts holds the body where it stood.
    auto* playerBody = l.player->getComponent<Rigidbody>();
    Vec3 stood = l.player->transform()->position();
    EXPECT_TRUE(playerBody->isKinematic());
    EXPECT_TRUE(l.agent->isStopped());
    EXPECT_FALSE(l.agent->hasPath());
    EXPECT_TRUE(l.anim("doAttack"));
    EXPECT_TRUE(l.anim("isIdle"));
    EXPECT_FALSE(l.anim("isPatrolling"));
    EXPECT_FALSE(l.anim("isChasing"));
    EXPECT_EQ(l.sounds(), std::vector<std::string>{"+audio/creature_attack.wav"});
    l.h.step();
    EXPECT_EQ(l.animator->currentState(), "Attack");
    EXPECT_FALSE(l.anim("doAttack"));  // taken by the figure

    // Later touches and calls do nothing; no state sound is chosen again.
    l.touch();
    l.ai->StartCamping(Ref<Transform>(l.h.find("HideExit")->transform()));
    l.ai->WaitForDoorToOpen(0.5f);
    EXPECT_FALSE(l.anim("doAttack"));
    EXPECT_EQ(l.state(), State::Attacking);
    Vec3 place = l.body->position();
    l.h.step(frames(1.5f));
    EXPECT_EQ(l.state(), State::Attacking);
    EXPECT_EQ(l.body->position(), place);
    EXPECT_EQ(l.animator->currentState(), "Attack");
    EXPECT_LT(math::distance(l.player->transform()->position(), stood), 1e-4f);
    EXPECT_EQ(l.sounds(), std::vector<std::string>{}) << "the attack sound has ended and nothing followed";
}

// At time scale 0 the per-frame step does nothing: no perception, no logic, no timer.
TEST(CreaturePause, TimeScaleZeroFreezesEveryState) {
    struct Case {
        const char* label;
        std::function<void(Level&)> enter;
        const char* timer;
    };
    const Case cases[] = {
        {"waiting at a waypoint", [](Level& l) { l.h.step(frames(1)); }, "waitTimer"},
        {"roaring", [](Level& l) { l.toRoaring(); }, "roarTimer"},
        {"searching", [](Level& l) { l.toSearching(); l.h.step(frames(1)); }, "searchTimer"},
        {"chasing", [](Level& l) { l.toChasing(); l.h.step(10); }, "searchTimer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Level l({"WP0"});
        l.h.find("WP0")->transform()->setPosition({0, 0, 0});
        l.start();
        c.enter(l);
        State state = l.state();
        float timer = l.number(c.timer);
        Vec3 place = l.body->position();
        Quat turn = l.body->rotation();
        auto sounds = l.sounds();
        Time::setTimeScale(0);
        l.hide(false);
        l.holdBreath(false);
        for (int i = 0; i < 100; ++i) {
            l.ahead(i % 2 ? 0.5f : 1.0f);  // within touch and close range, in view
            l.h.step();
        }
        EXPECT_EQ(l.state(), state);
        EXPECT_EQ(l.number(c.timer), timer);
        EXPECT_EQ(l.body->position(), place);
        EXPECT_EQ(l.body->rotation(), turn);
        EXPECT_EQ(l.sounds().size(), sounds.size());
        Time::setTimeScale(1);
        l.h.step();
        if (state == State::Roaring) {
            EXPECT_EQ(l.number(c.timer), timer + kFrame);
        } else {
            EXPECT_NE(l.state(), state) << "perceives the player at once";
        }
    }
}

// A state's sound starts in the per-frame step after the state was entered; a state left before
// that step never sounds.
TEST(CreatureSound, ANewStateSoundsFromTheNextStep) {
    using Sounds = std::vector<std::string>;
    const std::string patrol = "audio/creature_patrol.wav", chase = "audio/creature_chase.wav",
                      search = "audio/creature_search.wav";
    struct Case {
        const char* label;
        std::function<void(Level&)> enter;  // ends in the step that enters the state (or just after it)
        Sounds then, next;
        bool playsOn = false;  // the loop is not started again
    };
    const Case cases[] = {
        {"the level starts patrolling", [](Level&) {}, {patrol}, {patrol}},
        {"a chase", [](Level& l) { l.toChasing(); }, {patrol}, {chase}},
        {"a roar stops the loop and roars once", [](Level& l) { l.toRoaring(); }, {patrol}, {"+audio/creature_roar.wav"}},
        {"a search", [](Level& l) { l.toSearching(); }, {chase}, {search}},
        {"back to patrolling",
         [&](Level& l) {
             l.toSearching();
             l.h.stepUntil([&] { return l.state() == State::Patrolling; }, frames(6));
         },
         {search},
         {patrol}},
        {"back to patrolling with the same loop: it plays on",
         [&](Level& l) {
             l.ai->searchClip = l.ai->patrolClip;
             l.toSearching();
             l.h.stepUntil([&] { return l.state() == State::Patrolling; }, frames(6));
         },
         {patrol},
         {patrol},
         true},
        {"camping is silent, and the chase it cut short never sounded", [](Level& l) { l.toCamping(); }, {patrol}, {}},
        {"an attack in the frame of the detection",
         [](Level& l) {
             l.ahead(1.5f);
             l.h.step();
             ASSERT_EQ(l.state(), State::Attacking);
         },
         {"+audio/creature_attack.wav"},
         {"+audio/creature_attack.wav"}},
        {"a chase without its clip goes on with the patrol loop",
         [](Level& l) {
             l.ai->chaseClip = nullptr;
             l.toChasing();
         },
         {patrol},
         {patrol}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Level l;
        l.ai->roarChance = 0;
        l.start();
        c.enter(l);
        EXPECT_EQ(l.sounds(), c.then);
        l.h.step();
        EXPECT_EQ(l.sounds(), c.next);
        auto* source = l.body->gameObject()->getComponent<AudioSource>();
        if (c.next == Sounds{chase}) {
            EXPECT_TRUE(source->loop);
            EXPECT_LE(source->time(), 2 * kFrame) << "from the start";
        }
        if (c.playsOn) {
            EXPECT_GT(source->time(), 10 * kFrame);
        }
    }
}

}  // namespace
}  // namespace creature_test
