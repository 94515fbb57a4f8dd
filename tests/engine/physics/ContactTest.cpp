// Trigger enter, stay and exit across physics steps, and collision begin, as the scripts of each
// collider's own object receive them.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/data/SceneFile.h"
#include "engine/physics/PhysicsWorld.h"
#include "tests/engine/physics/PhysicsFixtures.h"

namespace sb::test {
namespace {


Json noGravity() { return Json::parse(R"({"gravity": [0, 0, 0]})"); }

enum class Mover { DynamicBody, KinematicBody, BodylessCollider };

// A 2 m trigger cube at the origin and a 0.25 m sphere that starts at z = -3 and crosses it.
void zoneAndMover(Scene& s, Mover kind) {
    sceneio::setSettings(s, noGravity());
    GameObject* zone = makeBox(s, "Zone", {0, 0, 0}, {2, 2, 2});
    zone->getComponent<BoxCollider>()->setTrigger(true);
    zone->addComponent<ContactRecorder>();
    // A wall touching the zone must not count: neither of them moves.
    makeBox(s, "Wall", {1.25f, 0, 0}, {0.5f, 4, 0.5f})->addComponent<ContactRecorder>();
    GameObject* mover = makeSphere(s, "Mover", {3, 0, -3}, 0.25f);
    mover->addComponent<ContactRecorder>();
    if (kind != Mover::BodylessCollider) {
        auto* rb = mover->addComponent<Rigidbody>();
        rb->setKinematic(kind == Mover::KinematicBody);
    }
}

// Moves the mover to x = 0 and then 0.1 m along +Z per step (by velocity for a dynamic body).
void moveAlong(Harness& h, Mover kind, int steps) {
    GameObject* mover = h.find("Mover");
    if (kind == Mover::DynamicBody) mover->getComponent<Rigidbody>()->setVelocity({0, 0, 5});
    for (int i = 0; i < steps; ++i) {
        if (kind != Mover::DynamicBody) mover->transform()->translate({0, 0, 0.1f}, Space::World);
        h.step();
    }
}

std::vector<std::string> withoutStays(const std::vector<std::string>& events) {
    std::vector<std::string> out;
    for (auto& e : events)
        if (e.rfind("Stay", 0) != 0) out.push_back(e);
    return out;
}

const std::pair<const char*, Mover> kMovers[] = {{"dynamic body", Mover::DynamicBody},
                                                 {"kinematic body", Mover::KinematicBody},
                                                 {"collider moved by code", Mover::BodylessCollider}};

TEST(PhysicsContacts, TriggerEnterStayAndExitAsSomethingCrossesAZone) {
    for (auto [label, kind] : kMovers) {
        SCOPED_TRACE(label);
        Harness h(oneStepFrames());
        h.buildScene([kind = kind](Scene& s) { zoneAndMover(s, kind); });
        h.find("Mover")->transform()->setPosition({0, 0, -3});
        h.step();
        auto* zone = h.get<ContactRecorder>("Zone");
        auto* mover = h.get<ContactRecorder>("Mover");
        EXPECT_TRUE(zone->events.empty());

        // Near z = -1.25 the sphere meets the cube; from z = 1.25 on it has left.
        moveAlong(h, kind, 60);
        EXPECT_EQ(withoutStays(zone->events), (std::vector<std::string>{"Enter Mover", "Exit Mover"}));
        EXPECT_EQ(withoutStays(mover->events), (std::vector<std::string>{"Enter Zone", "Exit Zone"}));
        // A stay for every step inside: the sphere spends 2.5 m, 25 steps, overlapping.
        EXPECT_NEAR(zone->count("Stay Mover"), 24, 2);
        EXPECT_EQ(zone->count("Stay Mover"), mover->count("Stay Zone"));
        auto enter = std::find(zone->events.begin(), zone->events.end(), "Enter Mover");
        auto exit = std::find(zone->events.begin(), zone->events.end(), "Exit Mover");
        EXPECT_TRUE(std::all_of(enter + 1, exit, [](auto& e) { return e == "Stay Mover"; }));
        EXPECT_TRUE(h.get<ContactRecorder>("Wall")->events.empty());
    }
}

TEST(PhysicsContacts, WhatComesToMeetAMoverThatMetNothingMeetsIt) {
    // A kinematic mover that nothing could touch (no dynamic body, no zone on a layer it meets)
    // is not looked up against the others as it moves; what comes later must still meet it.
    struct Case {
        const char* label;
        void (*arrive)(Harness&);
        const char* recorder;  // the object told of the meeting
        const char* first;     // what it is told first
    };
    const Case cases[] = {
        {"a zone made ahead of it",
         [](Harness& h) {
             GameObject* zone = makeBox(h.scene(), "Zone", {0, 0, 0}, {2, 2, 2});
             zone->getComponent<BoxCollider>()->setTrigger(true);
             zone->addComponent<ContactRecorder>();
         },
         "Zone", "Enter Mover"},
        {"a zone's layer made to meet its own",
         [](Harness& h) { h.scene().system<PhysicsWorld>().setLayersCollide(0, 5, true); }, "Far", "Enter Mover"},
        {"a body put ahead of it",
         [](Harness& h) {
             GameObject* box = makeBox(h.scene(), "Box", {0, 0, 0}, {1, 1, 1});
             box->addComponent<Rigidbody>();
             box->addComponent<ContactRecorder>();
         },
         "Box", "Collision Mover"},
    };
    for (auto [moverLabel, kind] : kMovers) {
        if (kind == Mover::DynamicBody) continue;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(moverLabel) + ", " + c.label);
            Harness h(oneStepFrames());
            h.buildScene([kind = kind](Scene& s) {
                sceneio::setSettings(s, noGravity());
                // A zone on a layer that does not meet the mover's, where it will pass.
                s.system<PhysicsWorld>().setLayersCollide(0, 5, false);
                GameObject* far = makeBox(s, "Far", {0, 0, 1}, {2, 2, 1}, 5);
                far->getComponent<BoxCollider>()->setTrigger(true);
                far->addComponent<ContactRecorder>();
                GameObject* mover = makeSphere(s, "Mover", {0, 0, -4}, 0.25f);
                if (kind == Mover::KinematicBody) mover->addComponent<Rigidbody>()->setKinematic(true);
            });
            moveAlong(h, kind, 10);  // alone so far, moving
            c.arrive(h);
            h.step();
            moveAlong(h, kind, 50);
            auto* recorder = h.get<ContactRecorder>(c.recorder);
            ASSERT_FALSE(recorder->events.empty());
            EXPECT_EQ(recorder->events.front(), c.first);
        }
    }
}

TEST(PhysicsContacts, PlacedOutOfAZoneItLeavesIt) {
    // A capsule put far out of a zone in one go (not moved there) while a kinematic shutter that
    // rose inside the zone stands still in it, as a sliding door's leaf does.
    for (auto [label, kind] : kMovers) {
        SCOPED_TRACE(label);
        Harness h(oneStepFrames());
        h.buildScene([kind = kind](Scene& s) {
            sceneio::setSettings(s, noGravity());
            GameObject* zone = makeBox(s, "Zone", {0, 0, 0}, {3, 3, 4});
            zone->getComponent<BoxCollider>()->setTrigger(true);
            zone->addComponent<ContactRecorder>();
            makeBox(s, "Shutter", {0, -0.3f, 0}, {1.8f, 2.4f, 0.2f})->addComponent<Rigidbody>()->setKinematic(true);
            GameObject* mover = makeCapsule(s, "Mover", {0, 0, -10}, 0.35f, 2);
            if (kind != Mover::BodylessCollider) mover->addComponent<Rigidbody>()->setKinematic(kind == Mover::KinematicBody);
        });
        h.step();
        Transform* mover = h.find("Mover")->transform();
        mover->setPosition({0, 0, 0.8f});
        for (int i = 0; i < 10; ++i) {
            h.find("Shutter")->transform()->translate({0, 0.06f, 0}, Space::World);
            h.step();
        }
        h.step(20);
        auto* zone = h.get<ContactRecorder>("Zone");
        ASSERT_EQ(withoutStays(zone->events), (std::vector<std::string>{"Enter Shutter", "Enter Mover"}));
        mover->setPosition({0, 0, -10});
        h.step(2);
        EXPECT_EQ(withoutStays(zone->events), (std::vector<std::string>{"Enter Shutter", "Enter Mover", "Exit Mover"}));
        EXPECT_EQ(zone->events.back(), "Stay Shutter");
        mover->setPosition({0, 0, 0.8f});
        h.step(2);
        EXPECT_EQ(withoutStays(zone->events).back(), "Enter Mover") << "and in again";
    }
}

TEST(PhysicsContacts, LeavingTheWorldInsideAZoneSendsNoExit) {
    struct Case {
        const char* label;
        void (*leave)(Harness&);
        void (*comeBack)(Harness&);
    };
    const Case cases[] = {
        {"collider switched off", [](Harness& h) { h.find("Mover")->getComponent<SphereCollider>()->setEnabled(false); },
         [](Harness& h) { h.find("Mover")->getComponent<SphereCollider>()->setEnabled(true); }},
        {"object deactivated", [](Harness& h) { h.find("Mover")->setActive(false); },
         [](Harness& h) { h.find("Mover")->setActive(true); }},
        {"zone switched off", [](Harness& h) { h.find("Zone")->getComponent<BoxCollider>()->setEnabled(false); },
         [](Harness& h) { h.find("Zone")->getComponent<BoxCollider>()->setEnabled(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Harness h(oneStepFrames());
        h.buildScene([](Scene& s) { zoneAndMover(s, Mover::KinematicBody); });
        h.find("Mover")->transform()->setPosition({0, 0, 0});
        h.step(3);
        auto* zone = h.get<ContactRecorder>("Zone");
        auto* mover = h.get<ContactRecorder>("Mover");
        ASSERT_EQ(zone->count("Enter Mover"), 1);

        c.leave(h);
        zone->events.clear();
        mover->events.clear();
        h.step(5);
        EXPECT_TRUE(zone->events.empty()) << zone->events.front();
        EXPECT_TRUE(mover->events.empty()) << mover->events.front();

        // Back on inside the zone: it has entered again.
        c.comeBack(h);
        h.step(2);
        EXPECT_EQ(zone->count("Enter Mover"), 1);
        EXPECT_EQ(zone->count("Stay Mover"), 1);
        EXPECT_EQ(zone->count("Exit Mover"), 0);
    }
}

TEST(PhysicsContacts, ATriggerOnABodyRidesWithItAndNeverMeetsItsOwnBody) {
    Harness h(oneStepFrames());
    h.buildScene([](Scene& s) {
        makeFloor(s)->addComponent<ContactRecorder>();
        GameObject* carrier = makeSphere(s, "Carrier", {0, 3, 0}, 0.5f);
        carrier->addComponent<Rigidbody>();
        GameObject* sense = s.createObject("Sense", carrier->transform());
        auto* zone = sense->addComponent<SphereCollider>();
        zone->setRadius(1);
        zone->setTrigger(true);
        sense->addComponent<ContactRecorder>();
    });
    auto* sense = h.get<ContactRecorder>("Carrier/Sense");
    h.step(20);  // falling, the zone not yet at the floor
    EXPECT_TRUE(sense->events.empty());
    h.run(2);
    EXPECT_EQ(h.get<SphereCollider>("Carrier/Sense")->attachedRigidbody(), h.get<Rigidbody>("Carrier"));
    EXPECT_EQ(withoutStays(sense->events), (std::vector<std::string>{"Enter Floor"}));
    EXPECT_EQ(h.get<ContactRecorder>("Floor")->count("Enter Sense"), 1);
    EXPECT_EQ(sense->count("Enter Carrier"), 0);
    EXPECT_NEAR(h.find("Carrier")->transform()->position().y, 0.5f, 0.02f);  // the trigger holds nothing up
}

TEST(PhysicsContacts, ACollisionBeginsOncePerContactStart) {
    Harness h(oneStepFrames());
    h.buildScene([](Scene& s) {
        makeFloor(s)->addComponent<ContactRecorder>();
        GameObject* box = makeBox(s, "Box", {0, 2, 0}, {1, 1, 1});
        box->addComponent<Rigidbody>();
        box->addComponent<ContactRecorder>();
    });
    auto* box = h.get<ContactRecorder>("Box");
    auto* floor = h.get<ContactRecorder>("Floor");
    h.run(3);  // falls 1.5 m, lands and rests
    EXPECT_EQ(box->events, (std::vector<std::string>{"Collision Floor"}));
    EXPECT_EQ(floor->events, (std::vector<std::string>{"Collision Box"}));
    EXPECT_NEAR(h.find("Box")->transform()->position().y, 0.5f, 0.02f);

    // What each side is told: the other's surface normal toward itself, and the other's
    // velocity relative to its own just before they met (about 5.4 m/s after a 1.5 m fall).
    const Collision& onBox = box->collisions[0];
    EXPECT_EQ(onBox.collider, h.find("Floor")->getComponent<BoxCollider>());
    EXPECT_EQ(onBox.rigidbody, nullptr);
    EXPECT_NEAR(onBox.normal.y, 1, 1e-3);
    EXPECT_NEAR(onBox.point.y, 0, 0.05f);
    EXPECT_NEAR(onBox.relativeVelocity.y, 5.4f, 0.25f);
    const Collision& onFloor = floor->collisions[0];
    EXPECT_EQ(onFloor.rigidbody, h.find("Box")->getComponent<Rigidbody>());
    EXPECT_NEAR(onFloor.normal.y, -1, 1e-3);
    EXPECT_NEAR(onFloor.relativeVelocity.y, -onBox.relativeVelocity.y, 1e-4);

    // Lifted and dropped again: a second contact start.
    h.find("Box")->transform()->setPosition({0, 1.5f, 0});
    h.run(2);
    EXPECT_EQ(box->count("Collision Floor"), 2);
    EXPECT_EQ(floor->count("Collision Box"), 2);
}

}  // namespace
}  // namespace sb::test
