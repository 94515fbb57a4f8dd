#pragma once
// Small scenes built in code for the physics tests, and a script that records what it is told.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "tests/support/Harness.h"

namespace sb::test {

inline GameObject* makeBox(Scene& s, const std::string& name, Vec3 position, Vec3 size, int layer = 0) {
    GameObject* o = s.createObject(name);
    o->transform()->setPosition(position);
    o->setLayer(layer);
    o->addComponent<BoxCollider>()->setSize(size);
    return o;
}

inline GameObject* makeSphere(Scene& s, const std::string& name, Vec3 position, float radius) {
    GameObject* o = s.createObject(name);
    o->transform()->setPosition(position);
    o->addComponent<SphereCollider>()->setRadius(radius);
    return o;
}

inline GameObject* makeCapsule(Scene& s, const std::string& name, Vec3 position, float radius, float height) {
    GameObject* o = s.createObject(name);
    o->transform()->setPosition(position);
    auto* c = o->addComponent<CapsuleCollider>();
    c->setRadius(radius);
    c->setHeight(height);
    return o;
}

// A 40 x 40 m floor whose top is at y = 0.
// One frame is one physics step.
inline HarnessOptions oneStepFrames() {
    HarnessOptions o;
    o.frameTime = Time::kFixedDeltaTime;
    return o;
}

inline GameObject* makeFloor(Scene& s) { return makeBox(s, "Floor", {0, -0.5f, 0}, {40, 1, 40}); }

// Writes every contact callback it receives as "Enter Other", "Stay Other", "Exit Other" or
// "Collision Other".
class ContactRecorder : public Script {
public:
    std::vector<std::string> events;
    std::vector<Collision> collisions;

    void OnTriggerEnter(Collider& other) override { events.push_back("Enter " + other.gameObject()->name()); }
    void OnTriggerStay(Collider& other) override { events.push_back("Stay " + other.gameObject()->name()); }
    void OnTriggerExit(Collider& other) override { events.push_back("Exit " + other.gameObject()->name()); }
    void OnCollisionEnter(const Collision& c) override {
        events.push_back("Collision " + c.gameObject->name());
        collisions.push_back(c);
    }
    int count(const std::string& event) const {
        int n = 0;
        for (auto& e : events) n += e == event;
        return n;
    }
};

}  // namespace sb::test
