// The hunt: patrolling creatures hunting a standing player, a fixed stress workload that other
// engines can run too, so that frame costs compare. hunt-100 has 100 creatures and 1000 tickers,
// hunt-1 one creature and 10 tickers; hunt-100-parented is hunt-100 with every creature under a
// parent object, to show that the hierarchy costs nothing extra.
//
// The world: a 60 x 60 m floor and 36 pillars (2 x 3 x 2 m) on a 10 m grid, static boxes on
// layer 1; the navigation mesh is baked from them for an agent of radius 0.4 and height 2 at
// 0.2 m cells. The player is a kinematic capsule at the centre on layer 2, meeting nothing.
// Each creature is what the game's creature is made of: a NavMeshAgent, a kinematic capsule
// body (radius 0.4, 2 m, feet at the origin) on layer 3, which meets layer 1 only, and a script.
// Each physics step the script picks its next waypoint (of 20) from its own PCG32 generator once
// its path is used up or ends within 0.5 m, and looks for the player: within 15 m, inside a cone
// of 45 degrees about its forward axis, one ray from the eyes (1.6 m up) to the player's centre
// against layer 1. The tickers are scripts whose per-frame update adds sin(dt * k).
//
// Where this departs from the workload's own, hand-walked description:
// - Creatures walk as the engine's agents do: once a frame (at the frame's agent step, by the
//   frame time) rather than once a physics step, along a Detour path corridor that keeps them on
//   the mesh; the kinematic body takes each new pose at the next physics step. The path is the
//   corridor's string-pulled straight path, and "used up or within 0.5 m of its end" is the
//   agent's remaining distance below 0.5 m, as the game's creature tests it.
// - The mesh is Recast's, baked from the colliders, not built by hand, so paths and sightings
//   come out close to the reference counts, not equal to them.
// - Forward is the object's forward axis, which the agent turns toward its motion (the agent's
//   turning speed is set high enough to turn in one frame).
// The tickers' check sum over all tickers after 3600 frames of hunt-100 must be 341574.80.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/data/SceneFile.h"
#include "engine/runtime/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

using namespace sb;

namespace {

constexpr int kFrames = 3600;
constexpr int kWorldLayer = 1, kPlayerLayer = 2, kCreatureLayer = 3;
const Vec3 kPlayerTarget(0, 1, 0);

// PCG32 (XSH-RR), as the workload defines it.
class Pcg32 {
public:
    explicit Pcg32(uint64_t seed) {
        next();
        state_ += seed;
        next();
    }
    uint32_t next() {
        uint64_t old = state_;
        state_ = old * 6364136223846793005ull + kIncrement;
        auto x = uint32_t(((old >> 18u) ^ old) >> 27u);
        auto r = uint32_t(old >> 59u);
        return (x >> r) | (x << ((32u - r) & 31u));
    }

private:
    static constexpr uint64_t kIncrement = (1442695040888963407ull << 1u) | 1u;
    uint64_t state_ = 0;
};

const float kWaypoints[20][2] = {{-20, -10}, {-20, 0},  {-20, 10}, {-10, -20}, {-10, -10}, {-10, 0},  {-10, 10},
                                 {-10, 20},  {0, -20},  {0, -10},  {0, 10},    {0, 20},    {10, -20}, {10, -10},
                                 {10, 0},    {10, 10},  {10, 20},  {20, -10},  {20, 0},    {20, 10}};

// What the whole run counts.
struct Tally {
    int paths = 0;
    long rays = 0;
    long sightings = 0;
    double walked = 0;
};

class HuntTicker : public Script {
public:
    int k = 0;
    double acc = 0;
    void Update() override { acc += std::sin(double(Time::deltaTime()) * k); }
};
ComponentType<HuntTicker> tickerType("BenchHuntTicker");

class HuntCreature : public Script {
public:
    Ref<NavMeshAgent> agent;
    std::vector<Ref<Transform>> waypoints;
    Tally* tally = nullptr;
    Pcg32 random{0};
    int waypoint = 0;
    bool sees = false;
    Vec3 last{0};

    void Start() override { last = transform()->position(); }
    void FixedUpdate() override {
        Vec3 here = transform()->position();
        tally->walked += math::length(Vec3(here.x - last.x, 0, here.z - last.z));
        last = here;
        if (!agent->hasPath() || agent->remainingDistance() < 0.5f) {
            waypoint = int((uint32_t(waypoint) + 1 + random.next() % 19) % 20);
            agent->setDestination(waypoints[size_t(waypoint)]->position());
            ++tally->paths;
        }
        Transform* t = transform();
        Vec3 head = here + Vec3(0, 1.6f, 0);
        Vec3 v = kPlayerTarget - head;
        float d = math::length(v);
        sees = false;
        if (d < 15 && glm::dot(t->forward(), v / d) > std::cos(glm::radians(45.0f))) {
            ++tally->rays;
            sees = !Physics::raycast(head, v / d, d, LayerMask::of(kWorldLayer));
            tally->sightings += sees;
        }
    }
};
ComponentType<HuntCreature> creatureType("BenchHuntCreature");

using Clock = std::chrono::steady_clock;
double millis(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

void box(Scene& s, const char* name, const Vec3& center, const Vec3& size) {
    GameObject* o = s.createObject(name);
    o->setLayer(kWorldLayer);
    o->transform()->setPosition(center);
    o->addComponent<BoxCollider>()->setSize(size);
}

void capsule(GameObject* o, bool center) {
    o->addComponent<Rigidbody>()->setKinematic(true);
    auto* c = o->addComponent<CapsuleCollider>();
    c->setRadius(0.4f);
    c->setHeight(2.0f);
    if (center) c->setCenter({0, 1, 0});
}

void hunt(benchmark::State& state, const char* name, int creatures, int tickers, bool parented) {
    Engine engine(bench::engineOptions(1.0f / 60.0f));
    Tally tally;
    std::vector<HuntTicker*> tickerList;
    std::vector<HuntCreature*> creatureList;
    auto setupStart = Clock::now();
    engine.loadSceneWith("Hunt", [&](Scene& s) {
        sceneio::setSettings(s, Json::parse(R"({"navigation": {"agentRadius": 0.4, "agentHeight": 2, "cellSize": 0.2,
                                                      "cellHeight": 0.2}})"));
        PhysicsWorld& physics = s.system<PhysicsWorld>();
        for (int layer = 0; layer < Layers::kCount; ++layer) {
            physics.setLayersCollide(kPlayerLayer, layer, false);
            if (layer != kWorldLayer) physics.setLayersCollide(kCreatureLayer, layer, false);
        }
        box(s, "Floor", {0, -0.5f, 0}, {60, 1, 60});
        const float grid[] = {-25, -15, -5, 5, 15, 25};
        for (float x : grid)
            for (float z : grid) box(s, "Pillar", {x, 1.5f, z}, {2, 3, 2});

        GameObject* player = s.createObject("Player");
        player->setLayer(kPlayerLayer);
        capsule(player, true);

        std::vector<Ref<Transform>> waypoints;
        for (auto& w : kWaypoints) {
            GameObject* o = s.createObject("Waypoint");
            o->transform()->setPosition({w[0], 0, w[1]});
            waypoints.emplace_back(o->transform());
        }
        Transform* pack = parented ? s.createObject("Pack")->transform() : nullptr;
        Pcg32 starts(42);
        for (int i = 0; i < creatures; ++i) {
            int start = int(starts.next() % 20);
            GameObject* o = s.createObject("Creature", pack);
            o->setLayer(kCreatureLayer);
            o->transform()->setPosition({kWaypoints[start][0], 0, kWaypoints[start][1]});
            o->transform()->setRotation(math::lookRotation(Vec3(0, 0, -1), Vec3(0, 1, 0)));
            auto* agent = o->addComponent<NavMeshAgent>();
            agent->speed = 2;
            agent->acceleration = 1.0e4f;  // at full speed from the first frame: a constant 2 m/s
            agent->autoBraking = false;
            agent->angularSpeed = 1.0e5f;
            agent->radius = 0.4f;
            capsule(o, true);
            auto* c = o->addComponent<HuntCreature>();
            c->agent = agent;
            c->waypoints = waypoints;
            c->tally = &tally;
            c->random = Pcg32(uint64_t(1000 + i));
            c->waypoint = start;
            creatureList.push_back(c);
        }
        for (int k = 0; k < tickers; ++k) {
            auto* t = s.createObject("Ticker")->addComponent<HuntTicker>();
            t->k = k;
            tickerList.push_back(t);
        }
        return std::string();
    });
    engine.scene()->system<PhysicsWorld>().flush();  // the physics world built, not just queued
    auto setupEnd = Clock::now();

    std::vector<double> frames;
    frames.reserve(kFrames);
    for (auto _ : state) {
        auto last = Clock::now();
        for (int f = 0; f < kFrames; ++f) {
            engine.step();
            auto now = Clock::now();
            frames.push_back(millis(last, now));
            last = now;
        }
    }
    double total = 0;
    for (double f : frames) total += f;
    std::vector<double> sorted = frames;
    std::sort(sorted.begin(), sorted.end());
    double mean = total / double(frames.size()), median = sorted[sorted.size() / 2];
    int seen = 0;
    for (auto* c : creatureList) seen += c->sees;
    double sum = 0;
    for (auto* t : tickerList) sum += t->acc;
    std::printf("%s setup_ms=%.2f frame_ms_mean=%.4f frame_ms_median=%.4f paths=%d seen=%d rays=%ld sightings=%ld "
                "walked=%.1f checksum=%.2f\n",
                name, millis(setupStart, setupEnd), mean, median, tally.paths, seen, tally.rays, tally.sightings, tally.walked, sum);
    std::fflush(stdout);
    state.counters["setup_ms"] = millis(setupStart, setupEnd);
    state.counters["frame_ms_mean"] = mean;
    state.counters["frame_ms_median"] = median;
    state.counters["paths"] = tally.paths;
    state.counters["seen"] = seen;
    state.SetIterationTime(total / 1000.0);
}

void Hunt100(benchmark::State& state) { hunt(state, "hunt-100", 100, 1000, false); }
void Hunt1(benchmark::State& state) { hunt(state, "hunt-1", 1, 10, false); }
void Hunt100Parented(benchmark::State& state) { hunt(state, "hunt-100-parented", 100, 1000, true); }

}  // namespace

BENCHMARK(Hunt100)->Name("Hunt/100")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Hunt1)->Name("Hunt/1")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Hunt100Parented)->Name("Hunt/100Parented")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
