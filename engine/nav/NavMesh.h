#pragma once
// The navigation mesh: baked by Recast from triangles, queried through Detour.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/data/Json.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace sb {

using NavPolyRef = unsigned int;

// The agent size the mesh is baked for, and the bake's resolution; a scene's
// "navigation": {...} settings override these.
struct NavMeshSettings {
    float agentRadius = 0.5f;   // metres kept clear of walls
    float agentHeight = 2.0f;   // headroom needed
    float agentClimb = 0.4f;    // highest step walked up
    float agentSlope = 45.0f;   // steepest walkable slope, degrees
    float cellSize = 0.2f;      // horizontal resolution
    float cellHeight = 0.2f;    // vertical resolution

    // Reads the settings block; returns what is wrong with it (empty when it is fine). Known keys
    // only, each a positive number (the slope below 90 degrees).
    std::string read(const Json& block);
};

class NavMesh {
public:
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Bakes walkable surfaces from world-space triangles (counter-clockwise seen from outside).
    // Returns null and says why when nothing walkable comes out.
    static std::unique_ptr<NavMesh> bake(const std::vector<Vec3>& vertices, const std::vector<int>& triangles,
                                         const NavMeshSettings& settings, std::string& error);

    const NavMeshSettings& settings() const { return settings_; }
    int polygonCount() const { return polygonCount_; }

    // The polygon nearest to `point` within the box of `halfExtents`; `overPoly` tells whether
    // the point lies above or below that polygon rather than beside it.
    bool findNearest(const Vec3& point, const Vec3& halfExtents, NavPolyRef& ref, Vec3& nearest,
                     bool* overPoly = nullptr) const;
    // Polygons joined by walkable links share an island: a path never leaves its island.
    int island(NavPolyRef ref) const;
    // The point of `island` nearest to `point`, searching ever wider boxes around it.
    bool findNearestInIsland(const Vec3& point, int island, NavPolyRef& ref, Vec3& nearest) const;
    // The mesh's height at a point on a polygon (on the detail surface).
    float height(NavPolyRef ref, const Vec3& point) const;
    // A ground polygon's corners (x, y, z each, at most kMaxCorners), as Detour's moves along the
    // surface test points against them, and its height when it is level (NaN when it is not:
    // every detail triangle and edge of a level polygon gives that height exactly). 0 corners
    // for a reference that is no ground polygon of this mesh.
    static constexpr int kMaxCorners = 6;
    int polygon(NavPolyRef ref, float* corners, float& levelHeight) const;
    // The height of the ground the mesh was baked from under a point of the mesh: Recast rounds
    // surfaces up to its cells (and its detail surface wanders by up to one), and agents stand on
    // the ground, not on the rounding. The mesh's own height where no ground is found.
    float ground(const Vec3& onMesh) const;

    dtNavMesh* detour() const { return mesh_; }
    dtNavMeshQuery* query() const { return query_; }
    const dtQueryFilter& filter() const { return *filter_; }

private:
    NavMesh() = default;

    NavMeshSettings settings_;
    dtNavMesh* mesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    std::unique_ptr<dtQueryFilter> filter_;
    // Walkable input triangles in a coarse grid over the level, for ground().
    std::vector<Vec3> groundTriangles_;  // three corners each
    std::vector<std::vector<int>> groundCells_;
    Vec3 gridOrigin_{0};
    int gridWidth_ = 0, gridDepth_ = 0;
    float searchBelow_ = 0;
    // By polygon index (polygonIndex()).
    std::vector<int> islands_;
    std::vector<float> flatHeights_;     // a polygon's one height, NaN where its surface is not level
    std::vector<int> tileStart_;         // the index of each tile's first polygon
    // tileStart_[tile] + the polygon's index in its tile; -1 for a reference outside the mesh.
    int polygonIndex(NavPolyRef ref) const;
    Vec3 boundsMin_{0}, boundsMax_{0};
    int polygonCount_ = 0;
};

}  // namespace sb
