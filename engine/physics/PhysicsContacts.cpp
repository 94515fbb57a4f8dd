// The physics world: contact pairs from Bullet's manifolds, compared step to step, and the
// trigger and collision callbacks they call for.
#include "engine/physics/PhysicsWorldImpl.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace sb {

using namespace physics_detail;

namespace {

// Contacts closer than this keep a collision going once it has begun (Bullet keeps manifold
// points up to its breaking threshold; a resting body hovers around zero distance).
constexpr float kTouching = 0.0f;

// Gathers the active scripts first and calls them afterwards, so a callback that adds a component
// cannot disturb the walk over components(). Scripts run in component order: the first sixteen
// from the array, the rest from the vector.
template <class F>
void deliver(GameObject* object, const char* what, F&& call) {
    // An object with sixteen scripts or fewer needs no heap allocation here, as the vector stays
    // empty.
    Script* scripts[16];
    std::vector<Script*> more;
    size_t count = 0;
    for (auto& c : object->components())
        if (c->isScript() && c->isActiveAndEnabled()) {
            if (count < 16) scripts[count++] = static_cast<Script*>(c.get());
            else more.push_back(static_cast<Script*>(c.get()));
        }
    auto run = [&](Script* s) {
        // Asked again just before the call, because an earlier script's callback may have disabled
        // this one or deactivated the object.
        if (s->isActiveAndEnabled()) runGuarded(*s, what, [&] { call(*s); });
    };
    for (size_t k = 0; k < count; ++k) run(scripts[k]);
    for (Script* s : more) run(s);
}

}  // namespace

// Null and anything that is not a body count as standing still. A dynamic body answers with its
// stored preStepVelocity, not with what Bullet holds at the time of the call.
Vec3 PhysicsWorld::Impl::velocityOf(const WorldObject* o) const {
    if (!o || o->kind != Kind::Body) return Vec3(0);
    if (o->dynamic) return o->preStepVelocity;
    // A kinematic body's velocity may still be pending, and Bullet would then return an older one.
    // Settling writes to the body and clears the flag, hence the const_cast.
    settleVelocity(*const_cast<WorldObject*>(o));
    return fromBt(o->body->getLinearVelocity());
}

// Leaves current with one entry per key, in ascending key order. The merge in diffPairs depends on
// both properties.
void PhysicsWorld::Impl::collectPairs() {
    scratch.clear();
    int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        int contacts = m->getNumContacts();
        if (contacts == 0) continue;
        WorldObject* o0 = objectOf(m->getBody0());
        WorldObject* o1 = objectOf(m->getBody1());
        if (!o0 || !o1) continue;
        // One pair a manifold between single shapes (its deepest point speaks for it); a
        // compound's points may belong to different colliders.
        int deepest = 0;
        bool perPoint = o0->compound || o1->compound;
        // Distances below zero are penetration, so the smallest is the deepest: 0.01, -0.03, -0.01
        // selects index 1, and the loop below then runs for that point alone.
        if (!perPoint)
            for (int k = 1; k < contacts; ++k)
                if (m->getContactPoint(k).getDistance() < m->getContactPoint(deepest).getDistance()) deepest = k;
        for (int k = perPoint ? 0 : deepest; k < (perPoint ? contacts : deepest + 1); ++k) {
            const btManifoldPoint& cp = m->getContactPoint(k);
            Collider* c0 = o0->colliderAt(cp.m_index0);
            Collider* c1 = o1->colliderAt(cp.m_index1);
            if (!c0 || !c1 || c0 == c1 || !c0->serial_ || !c1->serial_) continue;
            ContactPair p;
            // The lower serial becomes side A, so a pair keeps the same key whichever order Bullet
            // lists its two bodies in.
            bool swap = c1->serial_ < c0->serial_;
            p.a = swap ? c1 : c0;
            p.b = swap ? c0 : c1;
            p.objectA = swap ? o1 : o0;
            p.objectB = swap ? o0 : o1;
            p.serialA = p.a->serial_;
            p.serialB = p.b->serial_;
            // Serials 7 and 3 give a = 3 and b = 7, so the key is 3 * 2^32 + 7. Sorting by key
            // therefore groups by A, then by B.
            p.key = (p.serialA << 32) | (p.serialB & 0xFFFFFFFFu);
            p.trigger = o0->trigger || o1->trigger;
            p.distance = cp.getDistance();
            p.point = (fromBt(cp.getPositionWorldOnA()) + fromBt(cp.getPositionWorldOnB())) * 0.5f;
            Vec3 n0 = fromBt(cp.m_normalWorldOnB);  // toward body 0
            // Bullet's normal points toward body 0. After a swap body 0 is side B, so the sign
            // flips to keep the normal pointing at A.
            p.normalTowardA = swap ? -n0 : n0;
            scratch.push_back(p);
        }
    }
    // Within a key the deepest point comes first, and the loop below keeps just the first of each
    // key. A compound touching one collider at 0.01 and -0.02 is thus represented by -0.02.
    std::sort(scratch.begin(), scratch.end(), [](const ContactPair& x, const ContactPair& y) {
        return x.key != y.key ? x.key < y.key : x.distance < y.distance;
    });
    current.clear();
    for (const ContactPair& p : scratch)
        if (current.empty() || current.back().key != p.key) current.push_back(p);
}

// Compares the serials noted with the pair against those the colliders carry now. It reads through
// the stored pointers, so both Collider objects must still exist.
bool PhysicsWorld::Impl::stillIn(const ContactPair& p) { return p.a->serial_ == p.serialA && p.b->serial_ == p.serialB; }

bool PhysicsWorld::Impl::departedSerial(uint64_t s) const { return std::find(departed.begin(), departed.end(), s) != departed.end(); }

// Walks two key-sorted lists in step. With previous {10, 20} and current {20, 30}, key 10 has
// ended, 20 goes on and 30 is new. Keys are visited in ascending order, so kept comes out sorted
// and can serve as the next previous.
void PhysicsWorld::Impl::diffPairs() {
    events.clear();
    std::vector<ContactPair>& kept = scratch;  // free again once the pairs are reduced
    kept.clear();
    size_t i = 0, j = 0;
    while (i < previous.size() || j < current.size()) {
        if (j < current.size() && (i >= previous.size() || current[j].key < previous[i].key)) {
            const ContactPair& c = current[j++];
            // The pair is not kept, so it counts as new again next step: at 0.01 nothing is sent,
            // and at -0.001 a step later the enter event goes out.
            if (c.distance > kTouching) continue;  // near, not touching yet
            events.push_back({c.trigger ? EventKind::TriggerEnter : EventKind::CollisionEnter, c});
            kept.push_back(c);
        } else if (i < previous.size() && (j >= current.size() || previous[i].key < current[j].key)) {
            const ContactPair& p = previous[i++];
            // A vanished trigger pair sends an exit unless one of its colliders is listed in
            // departed. A vanished collision pair just drops out, without an event.
            if (p.trigger && !departedSerial(p.serialA) && !departedSerial(p.serialB))
                events.push_back({EventKind::TriggerExit, p});
        } else {
            const ContactPair& p = previous[i++];
            const ContactPair& c = current[j++];
            if (c.trigger) {
                if (c.distance <= kTouching) {
                    events.push_back({EventKind::TriggerStay, c});
                    kept.push_back(c);
                } else {
                    // Not kept either, so touching again later starts with a new enter.
                    events.push_back({EventKind::TriggerExit, c});
                }
            } else {
                (void)p;
                // Kept even at a positive distance, so a resting body that hovers around zero does
                // not send a fresh enter each time it touches.
                kept.push_back(c);  // a collision goes on while any contact point remains
            }
        }
    }
    std::swap(previous, kept);
    // Cleared only after the merge, which consults it for exits.
    departed.clear();
}

// Describes the contact as one side sees it: the normal points toward the receiver, and the
// velocity is the other's minus its own. If A moves at (2, 0, 0) and B rests, A is told (-2, 0, 0)
// and B (2, 0, 0).
Collision PhysicsWorld::Impl::collisionFor(const ContactPair& p, bool forA) const {
    Collision c;
    Collider* other = forA ? p.b : p.a;
    c.collider = other;
    c.gameObject = other->gameObject();
    c.rigidbody = other->attachedRigidbody();
    c.point = p.point;
    c.normal = forA ? p.normalTowardA : -p.normalTowardA;
    Vec3 va = velocityOf(p.objectA), vb = velocityOf(p.objectB);
    c.relativeVelocity = forA ? vb - va : va - vb;
    return c;
}

void PhysicsWorld::Impl::dispatch() {
    // Callbacks may switch colliders off or deactivate objects; each event checks that both
    // colliders are still in the world as they were when it was found.
    for (const Event& e : events) {
        // The loop holds iterators into events, so nothing reached from a callback may add to or
        // clear that list.
        const ContactPair& p = e.pair;
        switch (e.kind) {
            case EventKind::TriggerEnter:
                if (stillIn(p)) deliver(p.a->gameObject(), "OnTriggerEnter", [&](Script& s) { s.OnTriggerEnter(*p.b); });
                // Checked a second time because A's scripts have just run and may have taken
                // either collider out of the world.
                if (stillIn(p)) deliver(p.b->gameObject(), "OnTriggerEnter", [&](Script& s) { s.OnTriggerEnter(*p.a); });
                break;
            case EventKind::TriggerStay:
                if (stillIn(p)) deliver(p.a->gameObject(), "OnTriggerStay", [&](Script& s) { s.OnTriggerStay(*p.b); });
                if (stillIn(p)) deliver(p.b->gameObject(), "OnTriggerStay", [&](Script& s) { s.OnTriggerStay(*p.a); });
                break;
            case EventKind::TriggerExit:
                if (stillIn(p)) deliver(p.a->gameObject(), "OnTriggerExit", [&](Script& s) { s.OnTriggerExit(*p.b); });
                if (stillIn(p)) deliver(p.b->gameObject(), "OnTriggerExit", [&](Script& s) { s.OnTriggerExit(*p.a); });
                break;
            case EventKind::CollisionEnter:
                if (stillIn(p)) {
                    Collision c = collisionFor(p, true);
                    deliver(p.a->gameObject(), "OnCollisionEnter", [&](Script& s) { s.OnCollisionEnter(c); });
                }
                if (stillIn(p)) {
                    // Built anew for B, after A's callbacks, so the body and velocities are read
                    // as they stand now.
                    Collision c = collisionFor(p, false);
                    deliver(p.b->gameObject(), "OnCollisionEnter", [&](Script& s) { s.OnCollisionEnter(c); });
                }
                break;
        }
    }
    events.clear();
}

// The order matters: collectPairs fills current, diffPairs turns it into events and replaces
// previous, and callbacks run last, when the comparison no longer needs either list.
void PhysicsWorld::Impl::sendEvents() {
    collectPairs();
    diffPairs();
    dispatch();
}

}  // namespace sb
