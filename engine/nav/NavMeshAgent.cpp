#include "engine/nav/NavMeshAgent.h"

#include <DetourCommon.h>
#include <DetourNavMeshQuery.h>
#include <DetourPathCorridor.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavigationSystem.h"

namespace sb {

static ComponentType<NavMeshAgent> registration("NavMeshAgent");

namespace {
constexpr int kMaxPath = 512;     // polygons in a path
constexpr int kSteerCorners = 4;  // corners looked at while walking
constexpr int kMaxCorners = 256;  // corners summed for the remaining distance
constexpr float kArrived = 1e-3f; // closer than this to the stopping point is there
constexpr float kMovedByCode = 1e-4f;

Vec3 horizontal(Vec3 v) {
    v.y = 0;
    return v;
}

// Whether a move from `from` to `to` went straight toward `corner` and stopped more than a
// centimetre short of it (seen from above).
bool walkedStraightAt(const Vec3& from, const Vec3& to, const Vec3& corner) {
    float dx = to.x - from.x, dz = to.z - from.z, cx = corner.x - from.x, cz = corner.z - from.z;
    float moved = dx * dx + dz * dz, ahead = cx * cx + cz * cz;
    float cross = dx * cz - dz * cx, dot = dx * cx + dz * cz;
    if (dot <= 0 || cross * cross > 1e-8f * moved * ahead) return false;
    float rx = corner.x - to.x, rz = corner.z - to.z;
    return rx * rx + rz * rz > 1e-4f && dot < ahead;
}

// The agent's path corridor: the polygons from the one it stands on to the path's end, and its
// place on the mesh, kept and moved as Detour's dtPathCorridor does, with one shortcut. A move
// that ends inside the polygon it starts from (almost every step) goes straight there: Detour's
// search along the surface would stop at that same point at once, and the merge of its one
// visited polygon into the path changes nothing while that polygon is in the path only once.
class Corridor {
public:
    void init(int maxPath) { path_.assign(size_t(maxPath), 0); }
    void reset(dtPolyRef ref, const float* p) {
        dtVcopy(pos_, p);
        dtVcopy(target_, p);
        path_[0] = ref;
        count_ = 1;
        firstOnce_ = true;
        first_.mesh = nullptr;  // placed anew, perhaps on a new mesh
    }
    void setCorridor(const float* target, const dtPolyRef* path, int count) {
        dtVcopy(target_, target);
        std::copy(path, path + count, path_.begin());
        count_ = count;
        noteFirst();
    }
    void movePosition(const float* to, const NavMesh& mesh) {
        float h = pos_[1];
        if (first_.mesh != &mesh || first_.ref != path_[0]) {
            first_.mesh = &mesh;
            first_.ref = path_[0];
            first_.count = mesh.polygon(path_[0], first_.corners, first_.level);
        }
        if (firstOnce_ && first_.count > 0 && dtPointInPolygon(to, first_.corners, first_.count)) {
            if (std::isnan(first_.level)) mesh.query()->getPolyHeight(path_[0], to, &h);
            else h = first_.level;
            pos_[0] = to[0];
            pos_[1] = h;
            pos_[2] = to[2];
            return;
        }
        constexpr int kMaxVisited = 16;
        float result[3];
        dtPolyRef visited[kMaxVisited];
        int visitedCount = 0;
        if (dtStatusFailed(mesh.query()->moveAlongSurface(path_[0], pos_, to, &mesh.filter(), result, visited,
                                                          &visitedCount, kMaxVisited)))
            return;
        count_ = dtMergeCorridorStartMoved(path_.data(), count_, int(path_.size()), visited, visitedCount);
        noteFirst();
        // On top of the mesh.
        h = pos_[1];
        mesh.query()->getPolyHeight(path_[0], result, &h);
        result[1] = h;
        dtVcopy(pos_, result);
    }
    const float* getPos() const { return pos_; }
    const float* getTarget() const { return target_; }
    const dtPolyRef* getPath() const { return path_.data(); }
    int getPathCount() const { return count_; }
    dtPolyRef getFirstPoly() const { return count_ ? path_[0] : 0; }

private:
    void noteFirst() { firstOnce_ = count_ == 0 || std::find(path_.begin() + 1, path_.begin() + count_, path_[0]) == path_.begin() + count_; }

    float pos_[3] = {0, 0, 0};
    float target_[3] = {0, 0, 0};
    std::vector<dtPolyRef> path_;
    int count_ = 0;
    bool firstOnce_ = true;  // the first polygon appears nowhere else in the path
    // The first polygon's corners and level height, as the mesh gives them.
    struct {
        const NavMesh* mesh = nullptr;
        dtPolyRef ref = 0;
        float corners[NavMesh::kMaxCorners * 3];
        int count = 0;
        float level = 0;
    } first_;
};

// The corridor's corners from where the agent stands, as dtPathCorridor::findCorners gives them
// (the start and anything within a centimetre of it pruned), and whether they may be reused.
template <int N>
struct Corners {
    float verts[N * 3];
    unsigned char flags[N];
    int count = 0;
    bool valid = false;
    // Only the start point was pruned: from a point nearer on the way to the first corner the
    // same corners come out.
    bool reusable = false;

    void find(const Corridor& corridor, const dtNavMeshQuery& query) {
        constexpr float kMinTargetDistance = 0.01f;  // the corridor's own pruning distance
        dtPolyRef polys[N];
        const float* pos = corridor.getPos();
        count = 0;
        query.findStraightPath(pos, corridor.getTarget(), corridor.getPath(), corridor.getPathCount(), verts, flags,
                               polys, &count, N);
        int pruned = 0;
        while (pruned < count && !(flags[pruned] & DT_STRAIGHTPATH_OFFMESH_CONNECTION) &&
               dtVdist2DSqr(&verts[pruned * 3], pos) <= kMinTargetDistance * kMinTargetDistance)
            ++pruned;
        if (pruned > 0) {
            count -= pruned;
            std::memmove(flags, flags + pruned, size_t(count));
            std::memmove(verts, verts + pruned * 3, sizeof(float) * 3 * size_t(count));
        }
        for (int i = 0; i < count; ++i)
            if (flags[i] & DT_STRAIGHTPATH_OFFMESH_CONNECTION) {
                count = i + 1;
                break;
            }
        valid = true;
        reusable = pruned == 1;
    }
    Vec3 at(int i) const { return Vec3(verts[i * 3], verts[i * 3 + 1], verts[i * 3 + 2]); }
};

}  // namespace

struct NavMeshAgent::State {
    Corridor corridor;
    NavPolyRef ref = 0;
    Vec3 meshPosition{0};  // on the mesh surface
    Vec3 velocity{0};
    Vec3 destination{0};
    Vec3 written{0};       // the object position the agent last set
    bool onMesh = false;
    bool hasPath = false;
    bool stopped = false;
    dtPolyRef path[kMaxPath];

    // Finding the corners walks the whole corridor. They are found afresh for every new path and
    // kept while the agent walks straight at the first one: from anywhere on that line the same
    // corners come out.
    Corners<kSteerCorners> steer;
    Corners<kMaxCorners> all;

    void forgetCorners() { steer.valid = all.valid = false; }
    // After a step of the corridor from `from` to `to`.
    void keepCornersAfterMove(const Vec3& from, const Vec3& to, bool walking) {
        // Both lists begin at the same corner: one test serves them both.
        bool tested = false, straight = false;
        Vec3 testedCorner(0);
        auto keep = [&](auto& c) {
            if (!c.valid) return;
            if (!(walking && c.reusable && c.count > 0)) {
                c.valid = false;
                return;
            }
            Vec3 corner = c.at(0);
            if (!tested || corner != testedCorner) {
                tested = true;
                testedCorner = corner;
                straight = walkedStraightAt(from, to, corner);
            }
            if (!straight) c.valid = false;
        };
        keep(steer);
        keep(all);
    }
};

NavMeshAgent::NavMeshAgent() = default;
NavMeshAgent::~NavMeshAgent() = default;

void NavMeshAgent::describe(TypeBuilder<NavMeshAgent>& t) {
    t.heading("Steering");
    t.field("speed", &NavMeshAgent::speed).tooltip("Metres per second.").range(0, 1000);
    t.field("acceleration", &NavMeshAgent::acceleration)
        .tooltip("Metres per second squared, speeding up and braking.")
        .range(0, 1e5f);
    t.field("angularSpeed", &NavMeshAgent::angularSpeed)
        .tooltip("Degrees per second of turning toward its motion.")
        .range(0, 1e5f);
    t.field("stoppingDistance", &NavMeshAgent::stoppingDistance)
        .tooltip("Stops this far short of the end of its path.")
        .range(0, 1e4f);
    t.field("autoBraking", &NavMeshAgent::autoBraking).tooltip("Slows down so as to stop at the end of its path.");
    t.heading("Agent");
    t.field("radius", &NavMeshAgent::radius).range(0, 50);
    t.field("height", &NavMeshAgent::height).range(0, 100);
    t.field("baseOffset", &NavMeshAgent::baseOffset)
        .tooltip("The pivot's height above the ground it stands on.")
        .range(-100, 100);
    t.stateFn("isOnNavMesh", [](const NavMeshAgent& a) { return a.isOnNavMesh(); });
    t.stateFn("hasPath", [](const NavMeshAgent& a) { return a.hasPath(); });
    t.stateFn("isStopped", [](const NavMeshAgent& a) { return a.isStopped(); });
    t.stateFn("destination", [](const NavMeshAgent& a) { return a.destination(); });
    t.stateFn("remainingDistance", [](const NavMeshAgent& a) { return a.remainingDistance(); });
    t.stateFn("velocity", [](const NavMeshAgent& a) { return a.velocity(); });
}

void NavMeshAgent::OnEnable() {
    // State is made once and kept through later disabling, so a stopped flag survives, even one
    // set before the first enable.
    if (!state_) {
        state_ = std::make_unique<State>();
        state_->corridor.init(kMaxPath);
    }
    // system_ has to be set before agentEnabled(), which may call place() at once, and place()
    // reads the mesh through it.
    system_ = &scene()->system<NavigationSystem>();
    system_->agentEnabled(this);
}

void NavMeshAgent::OnDisable() {
    if (system_) system_->agentDisabled(this);
    system_ = nullptr;
    if (state_) {
        state_->onMesh = state_->hasPath = false;
        state_->velocity = Vec3(0);
    }
}

bool NavMeshAgent::refuseNotFinite(bool finite, const char* what) {
    if (finite) return false;
    warnOnce(std::string(what) + " is not a finite number; ignored");
    return true;
}

void NavMeshAgent::place() {
    State& s = *state_;
    s.onMesh = s.hasPath = false;
    s.velocity = Vec3(0);
    const NavMesh* mesh = system_ ? system_->mesh() : nullptr;
    if (!mesh) return;
    Transform* t = transform();
    Vec3 feet = t->position() - Vec3(0, baseOffset, 0);
    const NavMeshSettings& set = mesh->settings();
    NavPolyRef ref = 0;
    Vec3 nearest;
    bool over = false;
    // On the mesh: over a polygon, or within an agent radius of one, and within an agent
    // height above or below it.
    bool found = mesh->findNearest(feet, Vec3(set.agentRadius, set.agentHeight, set.agentRadius), ref, nearest, &over);
    // The search box reaches past the radius at its corners: with a radius of 0.5, a point 0.45
    // away on both x and z is inside the box but 0.64 away, and is turned down here. Height is
    // left out, as the box already bounds it.
    if (found && !over) {
        Vec3 d = horizontal(nearest - feet);
        found = glm::dot(d, d) <= set.agentRadius * set.agentRadius;
    }
    if (!found) {
        Log::warning("NavMeshAgent on '" + gameObject()->path() + "' is not on the navigation mesh");
        return;
    }
    s.ref = ref;
    s.meshPosition = nearest;
    s.corridor.reset(ref, &nearest.x);
    s.onMesh = true;
    // Only the object takes the ground height; meshPosition stays on the mesh surface for Detour's
    // queries. The position is read back so that move() compares like with like.
    t->setPosition(Vec3(nearest.x, mesh->ground(nearest) + baseOffset, nearest.z));
    s.written = t->position();
}

bool NavMeshAgent::setDestination(const Vec3& target) {
    if (refuseNotFinite(math::isFinite(target), "a destination")) return false;
    if (!state_ || !state_->onMesh || !system_ || !system_->mesh()) return false;
    State& s = *state_;
    const NavMesh& mesh = *system_->mesh();
    NavPolyRef endRef = 0;
    Vec3 end;
    // A target that the agent's island does not reach (on a table, behind a closed wall, in the
    // air) is replaced by the island's point nearest to it: the partial path ends there.
    int island = mesh.island(s.corridor.getFirstPoly());
    if (!mesh.findNearest(target, Vec3(2, 4, 2), endRef, end) || mesh.island(endRef) != island) {
        if (!mesh.findNearestInIsland(target, island, endRef, end)) return false;
    }
    int count = 0;
    dtNavMeshQuery* q = mesh.query();
    dtStatus status = q->findPath(s.corridor.getFirstPoly(), endRef, &s.meshPosition.x, &end.x, &mesh.filter(), s.path,
                                  &count, kMaxPath);
    if (dtStatusFailed(status) || count == 0) return false;
    Vec3 pathEnd = end;
    if (s.path[count - 1] != endRef) {
        // A path too long for the corridor: it ends where it was cut.
        q->closestPointOnPoly(s.path[count - 1], &end.x, &pathEnd.x, nullptr);
    }
    s.corridor.setCorridor(&pathEnd.x, s.path, count);
    s.forgetCorners();
    s.destination = target;
    s.hasPath = true;
    return true;
}

Vec3 NavMeshAgent::destination() const {
    if (state_ && state_->hasPath) return state_->destination;
    return transform()->position();
}

float NavMeshAgent::remainingDistance() const {
    if (!state_ || !state_->hasPath || !system_ || !system_->mesh()) return 0;
    State& s = *state_;
    if (!s.all.valid) s.all.find(s.corridor, *system_->mesh()->query());
    float total = 0;
    Vec3 previous = s.meshPosition;
    for (int i = 0; i < s.all.count; ++i) {
        Vec3 c = s.all.at(i);
        total += math::distance(previous, c);
        previous = c;
    }
    // The steering stands within kArrived of the stopping point; that counts as there, so
    // "remainingDistance() <= stoppingDistance" holds for an agent that has arrived.
    if (total > stoppingDistance && total - stoppingDistance <= kArrived) return stoppingDistance;
    return total;
}

bool NavMeshAgent::hasPath() const { return state_ && state_->hasPath; }

bool NavMeshAgent::isStopped() const { return state_ && state_->stopped; }

void NavMeshAgent::setStopped(bool stopped) {
    // May run before the first OnEnable(), which then keeps this State, so the corridor needs its
    // init() here as well.
    if (!state_) {
        state_ = std::make_unique<State>();
        state_->corridor.init(kMaxPath);
    }
    state_->stopped = stopped;
}

void NavMeshAgent::resetPath() {
    if (!state_ || !state_->hasPath) return;
    // Velocity is left alone, so the agent brakes over the next moves. The corridor shrinks to the
    // polygon underfoot because movePosition() still runs on it while braking.
    state_->hasPath = false;
    state_->corridor.reset(state_->ref, &state_->meshPosition.x);
}

Vec3 NavMeshAgent::velocity() const { return state_ ? state_->velocity : Vec3(0); }

void NavMeshAgent::setVelocity(const Vec3& velocity) {
    if (refuseNotFinite(math::isFinite(velocity), "a velocity")) return;
    if (state_ && state_->onMesh) state_->velocity = horizontal(velocity);
}

bool NavMeshAgent::isOnNavMesh() const { return state_ && state_->onMesh; }

bool NavMeshAgent::warp(const Vec3& position) {
    if (!state_ || !system_ || refuseNotFinite(math::isFinite(position), "a warp position")) return false;
    transform()->setPosition(position);
    place();
    return state_->onMesh;
}

void NavMeshAgent::move(float dt) {
    State& s = *state_;
    const NavMesh* mesh = system_->mesh();
    if (!mesh || !s.onMesh) return;
    // Code may set any number: one that is not finite stands the agent still rather than reach
    // its object's pose.
    if (refuseNotFinite(std::isfinite(speed) && std::isfinite(acceleration) && std::isfinite(angularSpeed) &&
                            std::isfinite(stoppingDistance) && std::isfinite(baseOffset),
                        "a steering value (speed, acceleration, angularSpeed, stoppingDistance, baseOffset)"))
        return;
    Transform* t = transform();
    if (math::distance(t->position(), s.written) > kMovedByCode) {
        // Code put the object somewhere else: stand there, and head on for the same place.
        bool had = s.hasPath;
        Vec3 destination = s.destination;
        place();
        if (!s.onMesh) return;
        if (had) setDestination(destination);
    }
    if (!(dt > 0)) return;
    dtNavMeshQuery* q = mesh->query();
    const bool walking = s.hasPath && !s.stopped;

    Vec3 desired(0);
    float toStop = std::numeric_limits<float>::infinity();  // along the path to the stopping point
    if (walking) {
        if (!s.steer.valid) s.steer.find(s.corridor, *q);
        const int n = s.steer.count;
        if (n == 0) {
            toStop = 0;
        } else {
            float along = 0;
            Vec3 previous = s.meshPosition;
            for (int i = 0; i < n; ++i) {
                Vec3 c = s.steer.at(i);
                along += math::distance(previous, c);
                previous = c;
            }
            float braking = speed * speed / (2 * std::max(acceleration, 1e-3f));
            if (s.steer.flags[n - 1] & DT_STRAIGHTPATH_END) toStop = along - stoppingDistance;
            else if (along < stoppingDistance + braking + 1) toStop = remainingDistance() - stoppingDistance;
            Vec3 direction = math::normalized(horizontal(s.steer.at(0) - s.meshPosition));
            float limit = std::max(0.0f, speed);
            if (autoBraking && std::isfinite(toStop)) limit = std::min(limit, std::sqrt(2 * std::max(acceleration, 0.0f) * std::max(toStop, 0.0f)));
            desired = direction * limit;
        }
    }

    Vec3 v = horizontal(s.velocity);
    if (walking && toStop <= kArrived) v = Vec3(0);  // there: it stands
    else v = math::moveTowards(v, desired, std::max(acceleration, 0.0f) * dt);
    Vec3 step = v * dt;
    float length = math::length(step);
    if (walking && length > std::max(toStop, 0.0f)) step *= std::max(toStop, 0.0f) / length;
    const bool moves = math::length(step) > 0;
    Vec3 placed(0);
    if (moves) {
        Vec3 target = s.meshPosition + step;
        s.corridor.movePosition(&target.x, *mesh);
        Vec3 reached(s.corridor.getPos()[0], s.corridor.getPos()[1], s.corridor.getPos()[2]);
        s.keepCornersAfterMove(s.meshPosition, reached, walking);
        s.velocity = horizontal(reached - s.meshPosition) / dt;  // what it really did, walls included
        s.meshPosition = reached;
        s.ref = s.corridor.getFirstPoly();
        placed = Vec3(reached.x, mesh->ground(reached) + baseOffset, reached.z);
    } else {
        s.velocity = Vec3(0);
    }

    // Turn toward the motion, no faster than angularSpeed.
    Vec3 heading = horizontal(s.velocity);
    if (math::length(heading) > 0.01f) {
        Vec3 forward = horizontal(t->forward());
        if (math::length(forward) > 1e-4f) {
            float current = std::atan2(forward.x, forward.z) * math::kRadToDeg;
            float wanted = std::atan2(heading.x, heading.z) * math::kRadToDeg;
            // Within half a turn the difference is its own remainder: the same number, found cheaply.
            float delta = wanted - current;
            if (!(delta >= -180.0f && delta <= 180.0f)) delta = std::remainder(delta, 360.0f);
            float most = std::max(0.0f, angularSpeed) * dt;
            t->setRotation(glm::angleAxis(std::clamp(delta, -most, most) * math::kDegToRad, Vec3(0, 1, 0)) * t->rotation());
        }
    }
    // The pose is written once both parts are known: under a parent, a read between the two
    // would work the world pose out twice.
    if (moves) {
        t->setPosition(placed);
        s.written = t->position();
    }
}

}  // namespace sb
