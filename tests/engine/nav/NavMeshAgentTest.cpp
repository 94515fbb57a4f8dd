// Navigation-mesh agents: walking round a wall, stopping distance, remaining distance, partial
// paths, agents off the mesh, the stopped flag, turning, the bake's agent size, and a
// kinematic body that follows its agent.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/data/SceneFile.h"
#include "tests/engine/physics/PhysicsFixtures.h"

namespace sb::test {
namespace {

float flatDistance(Vec3 a, Vec3 b) {
    a.y = b.y = 0;
    return math::distance(a, b);
}

GameObject* makeAgent(Scene& s, Vec3 position) {
    GameObject* o = s.createObject("Agent");
    o->transform()->setPosition(position);
    o->addComponent<NavMeshAgent>();
    return o;
}

// A 20 x 20 m floor with its top at y = 0 and a wall across it from x = -5 to 5 at z = 0.
void floorAndWall(Scene& s) {
    makeBox(s, "Floor", {0, -0.5f, 0}, {20, 1, 20});
    makeBox(s, "Wall", {0, 1, 0}, {10, 2, 0.5f});
}

TEST(NavMeshAgent, WalksRoundAWallToItsTarget) {
    Harness h;
    h.buildScene([](Scene& s) {
        floorAndWall(s);
        makeAgent(s, {0, 0, -5});
    });
    auto* agent = h.get<NavMeshAgent>("Agent");
    Transform* t = h.find("Agent")->transform();
    ASSERT_TRUE(agent->isOnNavMesh());
    EXPECT_NEAR(t->position().y, 0, 0.01f);  // on the floor, not on the mesh's rounding above it
    ASSERT_TRUE(agent->setDestination({0, 0, 5}));
    EXPECT_TRUE(agent->hasPath());
    EXPECT_FALSE(agent->pathPending());
    // Round a wall end, keeping the agent's clearance of about 0.6 m from it: about 15.6 m.
    float first = agent->remainingDistance();
    EXPECT_NEAR(first, 2 * std::hypot(5.6f, 5 - 0.85f) + 1.7f, 0.3f);

    float previous = first, farthestSideways = 0;
    for (int frame = 0; frame < 600 && agent->remainingDistance() > 0; ++frame) {
        Vec3 before = t->position();
        h.step();
        Vec3 now = t->position();
        if ((before.z < 0) != (now.z < 0)) {
            EXPECT_GT(std::abs(now.x), 5.3f) << "crossed the wall";
        }
        farthestSideways = std::max(farthestSideways, std::abs(now.x));
        float remaining = agent->remainingDistance();
        EXPECT_LE(remaining, previous + 1e-3f) << "frame " << frame;
        previous = remaining;
        EXPECT_NEAR(now.y, 0, 0.01f);
    }
    EXPECT_NEAR(agent->remainingDistance(), 0, 1e-3);
    EXPECT_LT(flatDistance(t->position(), {0, 0, 5}), 0.02f);
    EXPECT_GT(farthestSideways, 5.3f);
    EXPECT_TRUE(agent->hasPath());
    h.step(5);
    EXPECT_NEAR(math::length(agent->velocity()), 0, 1e-4);
}

// The path an agent walks is the one a fresh query from where it stands gives, every frame,
// whatever happened to it on the way: a probe agent is put where the walker stands each frame
// and asked for the same destination.
TEST(NavMeshAgent, ItsPathIsAFreshQuerysFromWhereItStands) {
    struct Case {
        const char* label;
        void (*event)(NavMeshAgent& walker, Transform& t);  // at 1.5 s into the walk
        Vec3 finalTarget;
    };
    const Case cases[] = {
        {"walking on", [](NavMeshAgent&, Transform&) {}, {0, 0, 5}},
        {"a new destination", [](NavMeshAgent& a, Transform&) { a.setDestination({-3, 0, 4}); }, {-3, 0, 4}},
        {"stopped a while", [](NavMeshAgent& a, Transform&) { a.setStopped(true); }, {0, 0, 5}},
        {"moved by code", [](NavMeshAgent&, Transform& t) { t.setPosition({-6.5f, 0, -2}); }, {0, 0, 5}},
        {"path reset, then the same destination",
         [](NavMeshAgent& a, Transform&) {
             a.resetPath();
             a.setDestination({0, 0, 5});
         },
         {0, 0, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Harness h;
        h.buildScene([](Scene& s) {
            floorAndWall(s);
            makeAgent(s, {4, 0, -5});
            GameObject* probe = makeAgent(s, {8, 0, 8});
            probe->setName("Probe");
        });
        auto* walker = h.get<NavMeshAgent>("Agent");
        auto* probe = h.get<NavMeshAgent>("Probe");
        probe->speed = 0;
        Transform* t = h.find("Agent")->transform();
        ASSERT_TRUE(walker->setDestination({0, 0, 5}));
        int checked = 0;
        for (int frame = 0; frame < 900 && walker->remainingDistance() > 0; ++frame) {
            if (frame == 90) c.event(*walker, *t);
            if (frame == 150) walker->setStopped(false);
            h.step();
            ASSERT_TRUE(probe->warp(t->position()));
            ASSERT_TRUE(probe->setDestination(walker->destination()));
            ASSERT_NEAR(walker->remainingDistance(), probe->remainingDistance(), 0.02f) << "frame " << frame;
            ++checked;
        }
        EXPECT_GT(checked, 200);
        EXPECT_LT(flatDistance(t->position(), c.finalTarget), 0.02f);
    }
}

TEST(NavMeshAgent, StopsAtItsStoppingDistance) {
    struct Case {
        float stoppingDistance;
        bool autoBraking;
        bool roundAWall;  // the stopping point lies past a corner of the path
    };
    const Case cases[] = {{0, true, false}, {1, true, false}, {2.5f, true, false}, {1, false, false}, {1.8f, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stopping distance " << c.stoppingDistance << (c.autoBraking ? "" : ", no braking")
                                        << (c.roundAWall ? ", round a wall" : ""));
        Harness h;
        h.buildScene([&](Scene& s) {
            if (c.roundAWall) {
                floorAndWall(s);
            } else {
                makeFloor(s);
            }
            makeAgent(s, {c.roundAWall ? 4.0f : 0.0f, 0, -5});
        });
        auto* agent = h.get<NavMeshAgent>("Agent");
        agent->stoppingDistance = c.stoppingDistance;
        agent->autoBraking = c.autoBraking;
        ASSERT_TRUE(agent->setDestination({0, 0, 5}));
        h.run(c.roundAWall ? 12 : 6);
        Transform* t = h.find("Agent")->transform();
        if (!c.roundAWall) {
            EXPECT_NEAR(flatDistance(t->position(), {0, 0, 5}), c.stoppingDistance, 0.02f);
        }
        EXPECT_NEAR(agent->remainingDistance(), c.stoppingDistance, 0.02f);
        EXPECT_LE(agent->remainingDistance(), c.stoppingDistance) << "an agent that has arrived is within its stopping distance";
        EXPECT_NEAR(math::length(agent->velocity()), 0, 1e-4);
        EXPECT_TRUE(agent->hasPath());
    }
}

TEST(NavMeshAgent, AnUnreachableTargetGivesThePartialPathEndingNearestToIt) {
    Harness h;
    h.buildScene([](Scene& s) {
        makeFloor(s);
        // A plinth from x = 4.5 to 7.5 whose top is walkable but out of reach.
        makeBox(s, "Plinth", {6, 1, 6}, {3, 2, 3});
        makeAgent(s, {8, 0, -4});
    });
    auto* agent = h.get<NavMeshAgent>("Agent");
    Vec3 target(5, 2, 6);  // on top, near its side at x = 4.5
    ASSERT_TRUE(agent->setDestination(target));
    h.run(8);
    // It walks round to the foot of that side, an agent's clearance from it, on the floor.
    Vec3 p = h.find("Agent")->transform()->position();
    EXPECT_NEAR(p.x, 4.5f - 0.6f, 0.15f);
    EXPECT_NEAR(p.z, 6, 0.15f);
    EXPECT_NEAR(p.y, 0, 0.01f);
    EXPECT_NEAR(agent->remainingDistance(), 0, 1e-3);
    EXPECT_TRUE(agent->hasPath());
}

// A field too large to bake in one piece bakes in tiles on several threads: paths run across
// them, round a wall that spans several, and a target out of reach still gives the nearest end.
TEST(NavMeshAgent, ALargeLevelBakesInTilesThatJoin) {
    struct Case {
        const char* label;
        Vec3 target;
        Vec3 arrival;
    };
    const Case cases[] = {
        {"across the field and round the wall", {25, 0, 25}, {25, 0, 25}},
        {"to the top of a plinth out of reach", {20, 2, -20}, {20 - 1.5f - 0.6f, 0, -20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Harness h;
        h.buildScene([](Scene& s) {
            makeBox(s, "Field", {0, -0.5f, 0}, {60, 1, 60});
            makeBox(s, "Wall", {-5, 1, 0}, {50, 2, 0.5f});  // from x = -30 to 20
            makeBox(s, "Plinth", {20, 1, -20}, {3, 2, 3});
            makeAgent(s, {-25, 0, -25})->getComponent<NavMeshAgent>()->speed = 10;
        });
        auto* agent = h.get<NavMeshAgent>("Agent");
        ASSERT_TRUE(agent->isOnNavMesh());
        ASSERT_TRUE(agent->setDestination(c.target));
        EXPECT_GT(agent->remainingDistance(), 40);
        ASSERT_TRUE(h.stepUntil([&] { return agent->remainingDistance() == 0; }, 60 * 30));
        Vec3 p = h.find("Agent")->transform()->position();
        EXPECT_LT(flatDistance(p, c.arrival), 0.3f);
        EXPECT_NEAR(p.y, 0, 0.01f);
    }
}

TEST(NavMeshAgent, AnAgentOffTheMeshSaysSo) {
    struct Case {
        const char* label;
        Vec3 position;
        bool onMesh;
    };
    const Case cases[] = {
        {"on the floor", {3, 0, 3}, true},
        {"a little above it", {3, 0.8f, 3}, true},
        {"beside the floor", {25, 0, 0}, false},
        {"high above it", {3, 6, 3}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Harness h;
        h.buildScene([&](Scene& s) {
            makeFloor(s);
            makeAgent(s, c.position);
        });
        auto* agent = h.get<NavMeshAgent>("Agent");
        EXPECT_EQ(agent->isOnNavMesh(), c.onMesh);
        EXPECT_EQ(agent->setDestination({-3, 0, -3}), c.onMesh);
        EXPECT_EQ(h.log().count("is not on the navigation mesh"), c.onMesh ? 0 : 1);
        h.run(1);
        Vec3 p = h.find("Agent")->transform()->position();
        if (c.onMesh) {  // it walked
            EXPECT_NEAR(p.y, 0, 0.01f);  // put down on the ground
            EXPECT_LT(flatDistance(p, {3, 0, 3}), 4.0f);
            EXPECT_GT(flatDistance(p, {3, 0, 3}), 2.0f);
        } else {
            EXPECT_EQ(p, c.position);
            EXPECT_FALSE(agent->hasPath());
            EXPECT_EQ(agent->remainingDistance(), 0);
        }
    }
}

TEST(NavMeshAgent, TheStoppedFlagHaltsItWithoutLosingItsPath) {
    Harness h;
    h.buildScene([](Scene& s) {
        makeFloor(s);
        makeAgent(s, {0, 0, -8});
    });
    auto* agent = h.get<NavMeshAgent>("Agent");
    Transform* t = h.find("Agent")->transform();
    ASSERT_TRUE(agent->setDestination({0, 0, 8}));
    h.run(1);
    float walked = t->position().z;
    agent->setStopped(true);
    h.run(1);
    // It brakes within speed² / (2 acceleration) and stands.
    float halted = t->position().z;
    EXPECT_LT(halted - walked, 3.5f * 3.5f / 16 + 0.01f);
    h.run(1);
    EXPECT_EQ(t->position().z, halted);
    EXPECT_TRUE(agent->isStopped());
    EXPECT_TRUE(agent->hasPath());
    EXPECT_NEAR(agent->remainingDistance(), 8 - halted, 1e-3);
    EXPECT_EQ(agent->destination(), Vec3(0, 0, 8));

    agent->setStopped(false);
    h.run(6);
    EXPECT_LT(flatDistance(t->position(), {0, 0, 8}), 0.02f);

    // A reset path leaves it standing where it is, with nowhere to go.
    ASSERT_TRUE(agent->setDestination({0, 0, -8}));
    h.run(1);
    agent->resetPath();
    agent->setVelocity({0, 0, 0});
    Vec3 at = t->position();
    h.run(1);
    EXPECT_EQ(t->position(), at);
    EXPECT_FALSE(agent->hasPath());
    EXPECT_EQ(agent->remainingDistance(), 0);
}

TEST(NavMeshAgent, TurnsTowardItsMotionAtItsAngularSpeed) {
    Harness h;
    h.buildScene([](Scene& s) {
        makeFloor(s);
        makeAgent(s, {0, 0, 0});  // facing +Z
    });
    auto* agent = h.get<NavMeshAgent>("Agent");
    Transform* t = h.find("Agent")->transform();
    ASSERT_TRUE(agent->setDestination({8, 0, 0}));
    float previousYaw = 0;
    for (int frame = 0; frame < 30; ++frame) {
        h.step();
        float yaw = std::atan2(t->forward().x, t->forward().z) * math::kRadToDeg;
        EXPECT_LE(yaw - previousYaw, 120.0f / 60.0f + 1e-3f);
        previousYaw = yaw;
    }
    EXPECT_NEAR(previousYaw, 60, 0.5f);  // half a second at 120 degrees a second
    h.run(1);
    EXPECT_NEAR(std::atan2(t->forward().x, t->forward().z) * math::kRadToDeg, 90, 0.5f);
    EXPECT_NEAR(t->up().y, 1, 1e-5);
}

TEST(NavMeshAgent, TheSceneSettingsGiveTheBakesAgentSize) {
    // A wall across the floor with a 0.9 m gap: too narrow for the default 0.5 m agent, wide
    // enough for a 0.3 m one.
    struct Case {
        const char* settings;
        bool throughTheGap;
    };
    const Case cases[] = {{"{}", false}, {R"({"navigation": {"agentRadius": 0.3, "cellSize": 0.1}})", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        Harness h;
        h.buildScene([&](Scene& s) {
            sceneio::setSettings(s, Json::parse(c.settings));
            makeFloor(s);
            makeBox(s, "Left", {-5.45f, 1, 0}, {10, 2, 0.5f});
            makeBox(s, "Right", {5.45f, 1, 0}, {10, 2, 0.5f});
            makeAgent(s, {0, 0, -3});
        });
        auto* agent = h.get<NavMeshAgent>("Agent");
        ASSERT_TRUE(agent->setDestination({0, 0, 3}));
        EXPECT_EQ(agent->remainingDistance() < 6.5f, c.throughTheGap) << agent->remainingDistance();
    }
}

TEST(NavMeshAgent, AgentSizesOutsideTheirRangeRefuseTheScene) {
    const std::pair<const char*, const char*> cases[] = {
        {R"("agentRadius": "wide")", R"("agentRadius" must be a number from 0 to 50 metres, got "wide")"},
        {R"("agentRadius": 4e8)", R"("agentRadius" must be a number from 0 to 50 metres, got 400000000.0)"},
        {R"("agentHeight": 0)", R"("agentHeight" must be a number from 0.01 to 100 metres)"},
        {R"("agentHeight": 5e8)", R"("agentHeight" must be a number from 0.01 to 100 metres)"},
        {R"("agentClimb": -1)", R"("agentClimb" must be a number from 0 to 100 metres)"},
        {R"("agentSlope": 90)", R"("agentSlope" must be a number from 0 to 89.9 degrees)"},
        {R"("cellSize": 0.001)", R"("cellSize" must be a number from 0.01 to 10 metres)"},
        {R"("cellHeight": 1e30)", R"("cellHeight" must be a number from 0.01 to 10 metres)"},
    };
    for (auto& [setting, message] : cases) {
        Harness h;
        std::string error = h.loadSceneText(std::string(R"({"settings": {"navigation": {)") + setting +
                                            R"(}}, "objects": [{"name": "Floor", "components": [{"type": "BoxCollider"}]}]})");
        EXPECT_NE(error.find(std::string("TestScene.json: settings: navigation: ") + message), std::string::npos)
            << setting << " -> " << error;
    }
}

TEST(NavMeshAgent, ValuesThatAreNotFiniteNeverReachTheAgent) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        std::function<bool(NavMeshAgent&)> act;  // whether the call was taken
    };
    const Case cases[] = {
        {"destination", [&](NavMeshAgent& a) { return a.setDestination({nan, 0, 5}); }},
        {"warp", [&](NavMeshAgent& a) { return a.warp({0, inf, 0}); }},
        {"velocity", [&](NavMeshAgent& a) { a.setVelocity({inf, 0, 0}); return math::length(a.velocity()) > 0; }},
        {"speed", [&](NavMeshAgent& a) { a.speed = nan; return a.setDestination({0, 0, 5}) && false; }},
        {"baseOffset", [&](NavMeshAgent& a) { a.baseOffset = -inf; return a.setDestination({0, 0, 5}) && false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        h.buildScene([](Scene& s) {
            floorAndWall(s);
            makeAgent(s, {0, 0, -5});
        });
        auto* agent = h.get<NavMeshAgent>("Agent");
        Transform* t = h.find("Agent")->transform();
        Vec3 before = t->position();
        EXPECT_FALSE(c.act(*agent));
        EXPECT_FALSE(c.act(*agent));
        h.step(30);
        EXPECT_EQ(t->position(), before);
        EXPECT_TRUE(agent->isOnNavMesh());
        EXPECT_EQ(h.log().count("is not a finite number; ignored"), 1);
    }
    // A destination far beyond the mesh, but finite, still gives the nearest reachable point.
    Harness h;
    h.buildScene([](Scene& s) {
        floorAndWall(s);
        makeAgent(s, {0, 0, -5});
    });
    auto* agent = h.get<NavMeshAgent>("Agent");
    ASSERT_TRUE(agent->setDestination({1e6f, 0, -1e6f}));
    EXPECT_TRUE(math::isFinite(h.get<NavMeshAgent>("Agent")->velocity()));
    h.run(1);
    EXPECT_TRUE(math::isFinite(h.find("Agent")->transform()->position()));
}

TEST(NavMeshAgent, AKinematicBodyOnTheAgentFollowsIt) {
    Harness h;
    h.buildScene([](Scene& s) {
        floorAndWall(s);
        GameObject* agent = makeAgent(s, {0, 0, -5});
        // The agent's own collider is no obstacle in the bake.
        auto* capsule = agent->addComponent<CapsuleCollider>();
        capsule->setRadius(0.4f);
        capsule->setCenter({0, 1, 0});
        agent->addComponent<Rigidbody>()->setKinematic(true);
        makeCapsule(s, "Bodyless", {3, 0, -5}, 0.4f, 2)->addComponent<NavMeshAgent>();
    });
    auto* agent = h.get<NavMeshAgent>("Agent");
    ASSERT_TRUE(agent->isOnNavMesh());
    ASSERT_TRUE(h.get<NavMeshAgent>("Bodyless")->isOnNavMesh());
    ASSERT_TRUE(agent->setDestination({0, 0, 5}));
    ASSERT_TRUE(h.stepUntil([&] { return agent->remainingDistance() == 0; }, 600));
    h.step(2);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 5, 5}, {0, -1, 0}, 10, hit));
    EXPECT_EQ(hit.gameObject()->name(), "Agent");
    EXPECT_NEAR(hit.point.y, 2, 0.02f);
}

// The kinematic body on a walking agent slides along with it: after every physics step the
// world finds its capsule where the agent stood, while it walks along a wall, while it stands
// still for a while, and when it walks on; a dynamic ball in its way is pushed aside.
TEST(NavMeshAgent, AKinematicBodySlidesAlongWithItsAgent) {
    Harness h(oneStepFrames());
    h.buildScene([](Scene& s) {
        floorAndWall(s);
        GameObject* agent = makeAgent(s, {-4, 0, -1.2f});
        auto* capsule = agent->addComponent<CapsuleCollider>();
        capsule->setRadius(0.4f);
        capsule->setCenter({0, 1, 0});
        agent->addComponent<Rigidbody>()->setKinematic(true);
        GameObject* ball = s.createObject("Ball");
        ball->transform()->setPosition({2, 0.3f, -1.2f});
        ball->addComponent<SphereCollider>()->setRadius(0.3f);
        ball->addComponent<Rigidbody>();
    });
    auto* agent = h.get<NavMeshAgent>("Agent");
    Transform* t = h.find("Agent")->transform();
    ASSERT_TRUE(agent->setDestination({4, 0, -1.2f}));  // along the wall, 1.2 m from it
    int steps = 0;
    for (int frame = 0; frame < 400; ++frame) {
        if (frame == 100) agent->setStopped(true);   // stands for four seconds
        if (frame == 300) agent->setStopped(false);
        Vec3 stood = t->position();  // the body takes this pose in the next step
        h.step();
        RaycastHit hit;
        ASSERT_TRUE(Physics::raycast(stood + Vec3(0, 5, 0), {0, -1, 0}, 10, hit)) << "frame " << frame;
        ASSERT_EQ(hit.gameObject()->name(), "Agent") << "frame " << frame;
        EXPECT_NEAR(hit.point.y, 2, 0.02f) << "frame " << frame;
        ++steps;
    }
    EXPECT_EQ(steps, 400);
    EXPECT_LT(flatDistance(t->position(), {4, 0, -1.2f}), 0.02f);
    Vec3 ball = h.find("Ball")->transform()->position();
    EXPECT_GT(std::abs(ball.z + 1.2f) + std::abs(ball.x - 2), 0.3f) << "the ball in its way was pushed";
}

}  // namespace
}  // namespace sb::test
