// One physics step of a level: 100 agents walking (each with a capsule collider and no body),
// 100 dynamic bodies driven like players, 100 rays of 15 to 40 m and the contact events; first
// through the engine, then the same work done directly on Bullet and Detour. Each reports its
// total per step and the split: physics, agents, rays, events (microseconds).
#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <DetourCommon.h>
#include <DetourNavMeshQuery.h>
#include <DetourPathCorridor.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "engine/runtime/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

using namespace sb;

namespace {

// Both versions run these counts and index their body arrays by them, so a change here alters the
// load of both alike. The body headings are spread over 100 steps, which gives one change per step
// only while there are 100 bodies.
constexpr int kAgents = 100, kBodies = 100, kRays = 100;
constexpr float kStep = 0.02f;
constexpr float kHalf = 20;  // the arena runs from -20 to 20

// The size is the full extent along each axis. Bullet's boxes take half extents, so the direct
// version halves it before use.
struct Box {
    Vec3 center, size;
    bool trigger = false;
};

// The level, the same for both: a floor, boundary walls, inner walls, trigger zones, bodies
// and agents' start points.
struct Level {
    std::vector<Box> statics;
    std::vector<Vec3> bodyStarts;
    std::vector<Vec3> agentStarts;

    // The fixed seed gives the same arena on every run. The order of drawing matters too: zones,
    // then body starts, then agent starts, so a change to an earlier count moves everything drawn
    // after it.
    Level() {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> u(-kHalf + 2, kHalf - 2);
        // The floor is 1 m thick with its centre at -0.5, which puts its top at y = 0, the height
        // agents start from. It must stay the first entry, because the search for clear spots
        // skips index 0.
        statics.push_back({{0, -0.5f, 0}, {2 * kHalf, 1, 2 * kHalf}});
        statics.push_back({{0, 1, kHalf}, {2 * kHalf, 2, 0.5f}});
        statics.push_back({{0, 1, -kHalf}, {2 * kHalf, 2, 0.5f}});
        statics.push_back({{kHalf, 1, 0}, {0.5f, 2, 2 * kHalf}});
        statics.push_back({{-kHalf, 1, 0}, {0.5f, 2, 2 * kHalf}});
        // Sixteen inner walls on a 4 by 4 grid at -15, -5, 5 and 15. For example i = 6 gives x = 2
        // * 10 - 15 = 5 and z = 1 * 10 - 15 = -5, and being even it runs along x.
        for (int i = 0; i < 16; ++i) {
            bool alongX = i % 2 == 0;
            Vec3 c(float(i % 4) * 10 - 15, 1, float(i / 4) * 10 - 15);
            statics.push_back({c, alongX ? Vec3(5, 2, 0.4f) : Vec3(0.4f, 2, 5)});
        }
        for (int i = 0; i < 10; ++i) statics.push_back({{u(rng), 1, u(rng)}, {3, 2, 3}, true});
        // Starts clear of the walls, so that every agent walks and no body starts inside one.
        auto clear = [&] {
            for (;;) {
                Vec3 p(u(rng), 0, u(rng));
                bool free = true;
                // The floor lies under the whole arena, so testing it would reject each point and
                // the loop would not end.
                for (size_t k = 1; k < statics.size(); ++k) {
                    const Box& b = statics[k];
                    // A point is free of a box once it is more than 1 m beyond its side on either
                    // axis. Around an inner wall of 5 by 0.4 m it is refused while within 3.5 m
                    // along the wall and 1.2 m across it. Triggers don't block, so a start may lie
                    // inside a zone.
                    free = free && (b.trigger || std::abs(p.x - b.center.x) > b.size.x * 0.5f + 1 ||
                                    std::abs(p.z - b.center.z) > b.size.z * 0.5f + 1);
                }
                if (free) return p;
            }
        };
        // Bodies begin 0.5 to 4.5 m up and have to fall first, which is part of what the warm-up
        // steps are for.
        for (int i = 0; i < kBodies; ++i) bodyStarts.push_back(clear() + Vec3(0, 0.5f + float(i % 5), 0));
        for (int i = 0; i < kAgents; ++i) agentStarts.push_back(clear());
    }
};

// Built on the first call and then shared, so both versions get the very same boxes and starts.
// That first call falls in the setup, before timing begins.
const Level& level() {
    static Level l;
    return l;
}

// Random destinations, body speeds and rays, the same sequence for both.
struct Sequence {
    // One generator feeds all the draws, so two runs stay on the same numbers only while they ask
    // for the same things in the same order. Each version makes its own Sequence and so starts
    // from the same seed.
    std::mt19937 rng{11};
    std::uniform_real_distribution<float> spot{-kHalf + 1, kHalf - 1};
    std::uniform_real_distribution<float> angle{0, 2 * math::kPi};
    std::uniform_real_distribution<float> length{15, 40};
    Vec3 destination() { return {spot(rng), 0, spot(rng)}; }
    // A horizontal vector of the given length: angle 0 points along +z, a quarter turn along +x.
    // With speed 1 it is a unit direction, as the rays use it.
    Vec3 heading(float speed) {
        float a = angle(rng);
        return {std::sin(a) * speed, 0, std::cos(a) * speed};
    }
    // Rays run level at y = 1, half the height of the walls, so walls, zones and agents' capsules
    // all stand in their way.
    void ray(Vec3& origin, Vec3& direction, float& distance) {
        origin = {spot(rng), 1, spot(rng)};
        direction = heading(1);
        distance = length(rng);
    }
};

using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Sums of seconds over the timed steps only. The report turns them into microseconds and lets the
// library divide by the iterations: 0.3 s over 1000 steps shows as 300.
struct Split {
    double physics = 0, agents = 0, rays = 0, events = 0;
    void report(benchmark::State& state) const {
        auto avg = [](double s) { return benchmark::Counter(s * 1e6, benchmark::Counter::kAvgIterations); };
        state.counters["physics_us"] = avg(physics);
        state.counters["agents_us"] = avg(agents);
        state.counters["rays_us"] = avg(rays);
        state.counters["events_us"] = avg(events);
    }
};

// Counts what the zones are told, as a door would.
class ZoneCounter : public sb::Script {
public:
    int inside = 0;
    void OnTriggerEnter(Collider&) override { ++inside; }
    void OnTriggerExit(Collider&) override { --inside; }
};
ComponentType<ZoneCounter> zoneRegistration("BenchZoneCounter");

// ---- through the engine ------------------------------------------------------------------

void EngineStep(benchmark::State& state) {
    // The engine builds the scene, but the steps are then driven by hand: physics, navigation and
    // events are called one by one instead of through a whole engine frame, so that each can be
    // timed alone.
    Engine engine(bench::engineOptions(kStep));
    std::vector<Rigidbody*> bodies;
    std::vector<NavMeshAgent*> agents;
    engine.loadSceneWith("Bench", [&](Scene& s) {
        for (const Box& b : level().statics) {
            GameObject* o = s.createObject(b.trigger ? "Zone" : "Wall");
            o->transform()->setPosition(b.center);
            auto* box = o->addComponent<BoxCollider>();
            box->setSize(b.size);
            box->setTrigger(b.trigger);
            if (b.trigger) o->addComponent<ZoneCounter>();
        }
        int i = 0;
        for (const Vec3& p : level().bodyStarts) {
            GameObject* o = s.createObject("Body");
            o->transform()->setPosition(p);
            // Even bodies are boxes and odd ones spheres, the same alternation as in the direct
            // version.
            if (i++ % 2) o->addComponent<SphereCollider>()->setRadius(0.3f);
            else o->addComponent<BoxCollider>()->setSize(Vec3(0.5f));
            auto* rb = o->addComponent<Rigidbody>();
            rb->setConstraints(RigidbodyConstraints::FreezeRotation);
            bodies.push_back(rb);
        }
        for (const Vec3& p : level().agentStarts) {
            GameObject* o = s.createObject("Agent");
            o->transform()->setPosition(p);
            agents.push_back(o->addComponent<NavMeshAgent>());
            auto* c = o->addComponent<CapsuleCollider>();
            c->setRadius(0.4f);
            c->setCenter({0, 1, 0});
        }
        return std::string();
    });
    PhysicsWorld& world = engine.scene()->system<PhysicsWorld>();
    NavigationSystem& nav = engine.scene()->system<NavigationSystem>();
    Sequence script;
    std::vector<Vec3> headings(kBodies);
    // Headings for all bodies first, then a destination for each agent: the direct version draws
    // in this same order, and both must change together.
    for (auto& h : headings) h = script.heading(3);
    for (NavMeshAgent* a : agents) a->setDestination(script.destination());

    Split split;
    uint64_t step = 0;
    int hits = 0;
    // One step in four timed parts. Untimed calls do the same work and also advance the step count
    // and the random sequence, so the warm-up leads straight into the measured steps.
    auto one = [&](bool timed) {
        auto t0 = Clock::now();
        // What a player controller does in each physics step, for every body.
        for (int i = 0; i < kBodies; ++i) {
            // Each body turns every 100 steps (2 s), staggered by its index so that one body turns
            // per step: body 0 at step 0, body 99 at step 1.
            if ((step + uint64_t(i)) % 100 == 0) headings[size_t(i)] = script.heading(3);
            // Only the horizontal speed is driven. The vertical part is carried over, otherwise
            // falling would be cancelled at each step.
            Vec3 v = bodies[size_t(i)]->velocity();
            bodies[size_t(i)]->setVelocity({headings[size_t(i)].x, v.y, headings[size_t(i)].z});
        }
        world.simulate(kStep);
        auto t1 = Clock::now();
        // An agent about to arrive gets a new destination before navigation advances, so none
        // stands idle for long and the path search counts in the agents' share.
        for (NavMeshAgent* a : agents)
            if (a->remainingDistance() < 0.5f) a->setDestination(script.destination());
        nav.afterUpdate(kStep);
        auto t2 = Clock::now();
        for (int r = 0; r < kRays; ++r) {
            Vec3 origin, direction;
            float distance;
            script.ray(origin, direction, distance);
            RaycastHit hit;
            hits += Physics::raycast(origin, direction, distance, hit);
        }
        auto t3 = Clock::now();
        world.sendEvents();
        auto t4 = Clock::now();
        ++step;
        if (timed) {
            split.physics += seconds(t0, t1);
            split.agents += seconds(t1, t2);
            split.rays += seconds(t2, t3);
            split.events += seconds(t3, t4);
            state.SetIterationTime(seconds(t0, t4));
        }
    };
    for (int i = 0; i < 150; ++i) one(false);  // bodies landed, agents under way
    for (auto _ : state) one(true);
    split.report(state);
    // Using the count keeps the compiler from dropping the ray tests as work without a result.
    benchmark::DoNotOptimize(hits);
}

// ---- directly on Bullet and Detour -------------------------------------------------------

btVector3 bt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }

// The position is the point on the mesh at the agent's feet, and the capsule's centre rides 1 m
// above it. The two pointers are borrowed: the body and its motion state belong to the lists in
// DirectStep.
struct DirectAgent {
    dtPathCorridor corridor;
    Vec3 position{0}, velocity{0};
    btRigidBody* capsule = nullptr;
    btDefaultMotionState* motion = nullptr;
};

void DirectStep(benchmark::State& state) {
    // Physics: the usual groups, triggers being sensors that meet everything but static ones.
    btDefaultCollisionConfiguration config;
    // The world keeps pointers to the dispatcher, broadphase, solver and configuration, so they
    // are declared before it and destroyed after it.
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(0, -9.81f, 0));
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> objects;
    std::vector<std::unique_ptr<btDefaultMotionState>> motions;
    const int kStatic = btBroadphaseProxy::StaticFilter, kDynamic = btBroadphaseProxy::DefaultFilter;
    const int kKinematic = btBroadphaseProxy::KinematicFilter, kSensor = btBroadphaseProxy::SensorTrigger;
    // Takes over the shape, since Bullet frees neither shapes nor motion states, and returns a
    // borrowed pointer. A mass of 0 makes a body that forces don't move, and it needs no inertia.
    auto add = [&](btCollisionShape* shape, float mass, const Vec3& at, int group, int mask) {
        shapes.emplace_back(shape);
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        auto motion = std::make_unique<btDefaultMotionState>(btTransform(btQuaternion::getIdentity(), bt(at)));
        btRigidBody::btRigidBodyConstructionInfo info(mass, motion.get(), shape, inertia);
        auto body = std::make_unique<btRigidBody>(info);
        world.addRigidBody(body.get(), group, mask);
        motions.push_back(std::move(motion));
        objects.push_back(std::move(body));
        return objects.back().get();
    };
    std::vector<Vec3> triangles;
    for (const Box& b : level().statics) {
        auto* shape = new btBoxShape(bt(b.size * 0.5f));
        // The margin is at most a quarter of the thinnest side, so it can't swallow a thin box.
        // For the 0.4 m walls that allows 0.1, so 0.04 stands; the limit would act only below 0.16
        // m.
        shape->setMargin(std::min(0.04f, std::min({b.size.x, b.size.y, b.size.z}) * 0.25f));
        // Bullet pairs two objects only if each one's mask accepts the other's group. Static boxes
        // accept agents, but agents accept only dynamic bodies and sensors, so no agent is tested
        // against a wall.
        btRigidBody* o = add(shape, 0, b.center, b.trigger ? kSensor : kStatic,
                             b.trigger ? (kDynamic | kKinematic) : (btBroadphaseProxy::AllFilter ^ kStatic ^ kSensor));
        // The zone still gets contacts but pushes nothing. The ray callback below recognises
        // triggers by this same flag.
        if (b.trigger) o->setCollisionFlags(o->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    }
    std::vector<btRigidBody*> bodies;
    int i = 0;
    for (const Vec3& p : level().bodyStarts) {
        btCollisionShape* shape = i++ % 2 ? static_cast<btCollisionShape*>(new btSphereShape(0.3f))
                                          : new btBoxShape(btVector3(0.25f, 0.25f, 0.25f));
        btRigidBody* b = add(shape, 1, p, kDynamic, btBroadphaseProxy::AllFilter);
        // No torque turns the body, the counterpart of the frozen rotation in the engine's
        // version.
        b->setAngularFactor(0);
        b->setSleepingThresholds(0.1f, 0.1f);
        bodies.push_back(b);
    }

    // Navigation: the same mesh, from the same triangles, and our own steering on a corridor.
    std::vector<Vec3> vertices;
    std::vector<int> tris;
    for (const Box& b : level().statics) {
        // Zones are left out, or they would stand in the navigation mesh as solid blocks.
        if (b.trigger) continue;
        Vec3 h = b.size * 0.5f;
        int base = int(vertices.size());
        // The bits of k choose the corner: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 (binary
        // 101) is +x, -y, +z. The face table below depends on this numbering.
        for (int k = 0; k < 8; ++k)
            vertices.push_back(b.center + Vec3(k & 1 ? h.x : -h.x, k & 2 ? h.y : -h.y, k & 4 ? h.z : -h.z));
        // Two triangles for each of the six faces, wound so that the normals point outwards. On
        // the top face, 2, 6, 7 gives a normal straight up, which marks it as ground; reversed, it
        // would face down.
        const int faces[] = {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                             2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};
        for (int f : faces) tris.push_back(base + f);
    }
    std::string error;
    auto mesh = NavMesh::bake(vertices, tris, NavMeshSettings{}, error);
    if (!mesh) {
        state.SkipWithError(error.c_str());
        return;
    }
    // Query and filter are borrowed from the mesh, which has to outlive all use of them.
    dtNavMeshQuery* query = mesh->query();
    const dtQueryFilter* filter = &mesh->filter();
    std::vector<std::unique_ptr<DirectAgent>> agents;
    for (const Vec3& p : level().agentStarts) {
        auto a = std::make_unique<DirectAgent>();
        // The corridor's capacity has to match the 512 polygons of the path buffer that is later
        // copied into it.
        a->corridor.init(512);
        dtPolyRef ref = 0;
        float ext[3] = {0.5f, 2, 0.5f}, nearest[3];
        query->findNearestPoly(&p.x, ext, filter, &ref, nearest);
        a->corridor.reset(ref, nearest);
        a->position = Vec3(nearest[0], nearest[1], nearest[2]);
        // Bullet's capsule height leaves out the round ends: 1.2 + 2 * 0.4 makes 2 m. Centred 1 m
        // above the feet, it reaches from the ground to 2 m.
        auto* shape = new btCapsuleShape(0.4f, 1.2f);
        a->capsule = add(shape, 0, a->position + Vec3(0, 1, 0), kKinematic, kDynamic | kSensor);
        a->capsule->setCollisionFlags(a->capsule->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        // Bullet skips sleeping bodies when it reads kinematic poses, so a capsule that fell
        // asleep would stay behind its agent.
        a->capsule->setActivationState(DISABLE_DEACTIVATION);
        // This is the motion state that add() has just appended, so it must be fetched before the
        // next add().
        a->motion = motions.back().get();
        agents.push_back(std::move(a));
    }
    // Scratch space shared by all agents; its content matters only between finding a path and
    // copying it into a corridor.
    dtPolyRef path[512];
    auto setDestination = [&](DirectAgent& a, const Vec3& target) {
        dtPolyRef end = 0;
        float ext[3] = {2, 4, 2}, endPos[3];
        query->findNearestPoly(&target.x, ext, filter, &end, endPos);
        int n = 0;
        // The search starts at the corridor's first polygon, the one the agent stands on. If no
        // path comes back, the old corridor stays in force.
        query->findPath(a.corridor.getFirstPoly(), end, &a.position.x, endPos, filter, path, &n, 512);
        if (n > 0) a.corridor.setCorridor(endPos, path, n);
    };
    // Length of the way through the corners: from (0, 0, 0) by (3, 0, 0) to (3, 0, 4) it is 3 + 4
    // = 7. With no corners left it is 0, which counts as arrived.
    auto remaining = [&](DirectAgent& a) {
        float corners[256 * 3];
        unsigned char flags[256];
        dtPolyRef polys[256];
        int n = a.corridor.findCorners(corners, flags, polys, 256, query, filter);
        float total = 0;
        Vec3 prev = a.position;
        for (int k = 0; k < n; ++k) {
            Vec3 c(corners[k * 3], corners[k * 3 + 1], corners[k * 3 + 2]);
            total += math::distance(prev, c);
            prev = c;
        }
        return total;
    };
    // Looks at up to four corners ahead, heads for the first, and brakes by the distance to the
    // end. The corridor then decides where the agent really lands.
    auto steer = [&](DirectAgent& a) {
        float corners[4 * 3];
        unsigned char flags[4];
        dtPolyRef polys[4];
        int n = a.corridor.findCorners(corners, flags, polys, 4, query, filter);
        float toStop = 0;
        Vec3 desired(0);
        if (n > 0) {
            Vec3 prev = a.position;
            for (int k = 0; k < n; ++k) {
                Vec3 c(corners[k * 3], corners[k * 3 + 1], corners[k * 3 + 2]);
                toStop += math::distance(prev, c);
                prev = c;
            }
            // Without the end flag the path goes on past the last corner fetched, so the sum is
            // not the distance to the goal. The huge value keeps the agent from braking at a mere
            // bend.
            if (!(flags[n - 1] & DT_STRAIGHTPATH_END)) toStop = 1e9f;
            Vec3 d(corners[0] - a.position.x, 0, corners[2] - a.position.z);
            // The speed from which a deceleration of 8 just stops in the distance left, capped at
            // 3.5. Braking starts about 0.77 m from the goal; at 0.5 m the limit is sqrt(8), about
            // 2.8 m/s.
            desired = math::normalized(d) * std::min(3.5f, std::sqrt(2 * 8 * toStop));
        }
        // Speed changes by at most 0.16 m/s per step, so going from rest to 3.5 takes 22 steps.
        Vec3 v = math::moveTowards(a.velocity, desired, 8 * kStep);
        Vec3 stepBy = v * kStep;
        float len = math::length(stepBy);
        // Keeps the step from passing the goal. The distance is never negative, so a step that
        // exceeds it has a length above zero and the division is sound.
        if (len > toStop) stepBy *= toStop / len;
        Vec3 target = a.position + stepBy;
        a.corridor.movePosition(&target.x, query, filter);
        Vec3 reached(a.corridor.getPos()[0], a.corridor.getPos()[1], a.corridor.getPos()[2]);
        // Velocity is taken from the movement achieved, not the one wanted, so an agent held back
        // by the mesh's edge loses speed and has to build it up again.
        a.velocity = Vec3(reached.x - a.position.x, 0, reached.z - a.position.z) / kStep;
        a.position = reached;
    };

    Sequence script;
    std::vector<Vec3> headings(kBodies);
    for (auto& h : headings) h = script.heading(3);
    for (auto& a : agents) setDestination(*a, script.destination());
    std::vector<std::pair<const void*, const void*>> previous, current, changed;
    std::vector<btTransform> poses(kBodies);

    Split split;
    uint64_t step = 0;
    int hits = 0;
    auto one = [&](bool timed) {
        auto t0 = Clock::now();
        for (int k = 0; k < kBodies; ++k) {
            if ((step + uint64_t(k)) % 100 == 0) headings[size_t(k)] = script.heading(3);
            btRigidBody* b = bodies[size_t(k)];
            b->setLinearVelocity(btVector3(headings[size_t(k)].x, b->getLinearVelocity().y(), headings[size_t(k)].z));
            // Setting a velocity doesn't wake a sleeping body, so it is woken explicitly.
            b->activate(true);
        }
        // Kinematic bodies take their pose from the motion state during the step, so the agents'
        // places must be written before it.
        for (auto& a : agents) a->motion->setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(a->position + Vec3(0, 1, 0))));
        // With zero substeps allowed, Bullet advances once by exactly the time given, with no
        // remainder carried into the next step.
        world.stepSimulation(kStep, 0, kStep);
        for (int k = 0; k < kBodies; ++k) poses[size_t(k)] = bodies[size_t(k)]->getWorldTransform();
        auto t1 = Clock::now();
        for (auto& a : agents) {
            if (remaining(*a) < 0.5f) setDestination(*a, script.destination());
            steer(*a);
        }
        auto t2 = Clock::now();
        for (int r = 0; r < kRays; ++r) {
            Vec3 origin, direction;
            float distance;
            script.ray(origin, direction, distance);
            btVector3 from = bt(origin), to = bt(origin + direction * distance);
            // What a sight line needs: the nearest solid thing, triggers passed through.
            struct SolidOnly : btCollisionWorld::ClosestRayResultCallback {
                using ClosestRayResultCallback::ClosestRayResultCallback;
                // Replaces the usual group and mask test: whatever is not a trigger can be hit,
                // bodies and agents' capsules included.
                bool needsCollision(btBroadphaseProxy* proxy) const override {
                    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
                    return !(o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
                }
            } cb(from, to);
            cb.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
            world.rayTest(from, to, cb);
            hits += cb.hasHit();
        }
        auto t3 = Clock::now();
        current.clear();
        for (int m = 0; m < dispatcher.getNumManifolds(); ++m) {
            btPersistentManifold* pm = dispatcher.getManifoldByIndexInternal(m);
            // Manifolds also keep points that are close but still apart, with a positive distance,
            // so only those at or below zero count. One is enough to list the pair.
            for (int c = 0; c < pm->getNumContacts(); ++c)
                if (pm->getContactPoint(c).getDistance() <= 0) {
                    // Lower address first, so that a pair compares equal from step to step
                    // whichever body Bullet names first.
                    current.emplace_back(std::min<const void*>(pm->getBody0(), pm->getBody1()),
                                         std::max<const void*>(pm->getBody0(), pm->getBody1()));
                    break;
                }
        }
        std::sort(current.begin(), current.end());
        changed.clear();
        // Leaves the pairs found in just one of the two lists, contacts begun or ended: {a, b}
        // before and {b, c} now give {a, c}. Both lists must be sorted; the previous one was
        // sorted a step ago.
        std::set_symmetric_difference(previous.begin(), previous.end(), current.begin(), current.end(),
                                      std::back_inserter(changed));
        std::swap(previous, current);
        auto t4 = Clock::now();
        ++step;
        if (timed) {
            split.physics += seconds(t0, t1);
            split.agents += seconds(t1, t2);
            split.rays += seconds(t2, t3);
            split.events += seconds(t3, t4);
            state.SetIterationTime(seconds(t0, t4));
        }
        benchmark::DoNotOptimize(changed.size());
    };
    // Three simulated seconds. A fall from 4.5 m takes just under one, about 48 steps, so the
    // bodies are down and the agents walking before timing starts.
    for (int k = 0; k < 150; ++k) one(false);
    for (auto _ : state) one(true);
    split.report(state);
    benchmark::DoNotOptimize(hits);
    // The bodies are freed before the world, being declared after it, and its destructor goes
    // through whatever it still holds. Taking them out first keeps it off freed memory.
    for (auto& o : objects) world.removeRigidBody(o.get());
}

}  // namespace

// Manual time makes the reported figure the one passed to SetIterationTime, so bookkeeping after
// the last clock reading is not counted.
BENCHMARK(EngineStep)->Name("PhysicsNavStep/Engine")->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(DirectStep)->Name("PhysicsNavStep/DirectBulletDetour")->UseManualTime()->Unit(benchmark::kMicrosecond);
