#pragma once
// Inside the physics module only: the world's Bullet side, shared by the files that implement
// it by concern (PhysicsWorld.cpp: set-up and settings; PhysicsBodies.cpp: shapes, bodies and
// the step; PhysicsContacts.cpp: contacts and events; PhysicsQueries.cpp: rays and sweeps;
// PhysicsJoints.cpp: joints and the layer matrix).
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsWorld.h"

namespace sb {

class BallJoint;
class Collider;
class GameObject;
class Rigidbody;
struct Collision;

namespace physics_detail {

constexpr float kDefaultGravityY = -9.81f;

// Every step's contact pair between two colliders, keyed by their serials (the smaller first).
struct ContactPair {
    uint64_t key = 0;
    Collider* a = nullptr;
    Collider* b = nullptr;
    uint64_t serialA = 0, serialB = 0;
    WorldObject* objectA = nullptr;
    WorldObject* objectB = nullptr;
    bool trigger = false;
    float distance = 0;
    Vec3 point{0};
    Vec3 normalTowardA{0};
};

enum class EventKind { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter };

struct Event {
    EventKind kind;
    ContactPair pair;
};

}  // namespace physics_detail

struct PhysicsWorld::Impl {
    using WorldObject = physics_detail::WorldObject;
    using ContactPair = physics_detail::ContactPair;

    // Which pairs Bullet looks at at all (PhysicsJoints.cpp).
    struct PairFilter : btOverlapFilterCallback {
        const Impl* impl = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
    };

    // Bullet's world, with a lighter broadphase update for what can pair with nothing
    // (PhysicsBodies.cpp).
    struct DynamicsWorld : btDiscreteDynamicsWorld {
        Impl& impl;
        DynamicsWorld(Impl& i, btDispatcher* d, btBroadphaseInterface* b, btConstraintSolver* s,
                      btCollisionConfiguration* c)
            : btDiscreteDynamicsWorld(d, b, s, c), impl(i) {}
        void updateAabbs() override;
        void saveKinematicState(btScalar timeStep) override;
    };

    struct JointRecord {
        BallJoint* joint = nullptr;
        std::unique_ptr<btPoint2PointConstraint> constraint;
        WorldObject* a = nullptr;
        WorldObject* b = nullptr;
    };

    PhysicsWorld& self;
    // Bullet's pools of contact manifolds and pair algorithms are written through when made:
    // at its 4096 of each, 4 MB for every scene. A scene meets a few hundred pairs at most; past
    // the pools Bullet allocates one by one.
    static btDefaultCollisionConstructionInfo poolSizes() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 512;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
        return info;
    }
    btDefaultCollisionConfiguration config{poolSizes()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    DynamicsWorld world{*this, &dispatcher, &broadphase, &solver, &config};
    PairFilter filter;

    std::vector<std::unique_ptr<WorldObject>> objects;
    std::vector<WorldObject*> dirty;
    std::vector<Collider*> pending;
    std::vector<std::unique_ptr<JointRecord>> joints;
    std::vector<WorldObject*> bodies;  // dynamic and kinematic bodies, parents before children
    bool bodyOrderDirty = true;
    std::array<uint32_t, 32> layerMasks;
    // The layers of the dynamic bodies and triggers in the world: the only objects that a
    // kinematic one pairs with.
    uint32_t partnerLayers = 0;
    bool partnersDirty = true;
    // What stands in the broadphase's tree of things that moved lately (the other tree holds
    // what has stood still for a while): a ray meeting none of them walks only the other tree.
    struct RecentMover {
        const GameObject* owner;  // whose layer a ray tests; null for a compound, tested per child
        bool trigger;
    };
    std::vector<RecentMover> recentMovers;
    bool recentMoversDirty = true;
    btAlignedObjectArray<const btDbvtNode*> rayStack;
    uint64_t nextSerial = 1;
    std::vector<uint64_t> departed;
    std::vector<ContactPair> previous, current, scratch;
    std::vector<physics_detail::Event> events;
    Vec3 gravity{0, physics_detail::kDefaultGravityY, 0};
    bool settingsRead = false;
    bool unloading = false;
    bool flushing = false;
    bool needsFlush = false;
    bool jointsDirty = false;

    explicit Impl(PhysicsWorld& s);
    ~Impl();
    void readSettings();

    // Objects, shapes and bodies (PhysicsBodies.cpp).
    WorldObject* newObject();
    void destroyObject(WorldObject* o);
    void markDirty(WorldObject* o);
    bool isKinematic(const WorldObject* o) const;
    // The object's pose in Bullet; `rotation`, when given, gets the quaternion it was made from.
    btTransform poseOf(const WorldObject* o, btQuaternion* rotation = nullptr) const;
    void wakeTouching(WorldObject* o);
    void clearContacts(WorldObject* o);
    void removeFromWorld(WorldObject* o);
    void addToWorld(WorldObject* o);
    void applyBodySettings(WorldObject* o);
    void rebuild(WorldObject* o);
    Rigidbody* bodyFor(const Collider* c) const;
    void unplace(Collider* c);
    void queue(Collider* c);
    void place(Collider* c);
    void colliderEnabled(Collider* c);
    void colliderDisabled(Collider* c);
    void bodyEnabled(Rigidbody* rb);
    void bodyDisabled(Rigidbody* rb);
    void flush();
    static bool isJump(const btVector3& fromOrigin, const btQuaternion& fromRotation, const btVector3& toOrigin,
                       const btQuaternion& toRotation);
    void forgetContacts(btCollisionObject* b);
    void moveKinematic(WorldObject* o, const btTransform& pose, const btQuaternion& rotation);
    void keepAwakeWhileMoving(WorldObject* o, bool moved);
    void syncBeforeStep();
    // A kinematic object or moved collider that no pair can be formed with at all.
    bool pairsWithNothing(const WorldObject* o);
    bool jointed(const WorldObject* o) const;
    void writeBack();
    void simulate(float dt);

    // Contacts and events (PhysicsContacts.cpp).
    Vec3 velocityOf(const WorldObject* o) const;
    void collectPairs();
    bool departedSerial(uint64_t s) const;
    // Both colliders are still in the world as they were when the pair was found.
    static bool stillIn(const ContactPair& p);
    void diffPairs();
    Collision collisionFor(const ContactPair& p, bool forA) const;
    void dispatch();
    void sendEvents();

    // Queries (PhysicsQueries.cpp).
    void noteRecentMovers();
    bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit* hit, LayerMask mask,
                 QueryTriggers triggers);
    bool sphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance, RaycastHit* hit,
                    LayerMask mask, QueryTriggers triggers);

    // Joints and layers (PhysicsJoints.cpp).
    bool layersCollide(int a, int b) const;
    void setLayersCollide(int a, int b, bool collide);
    void detachJoints(WorldObject* o);
    void attachJoints();
    void jointEnabled(BallJoint* j);
    void jointDisabled(BallJoint* j);
};

}  // namespace sb
