/*
 * Bakes level triangles into a Detour navigation mesh and answers position queries on it. bake()
 * checks the size of the level, marks triangles by slope, runs Recast over one piece or over many
 * tiles in parallel, and hands the results to a single dtNavMesh. It then fills tables of its own:
 * a grid of input triangles for ground heights, and level heights and island numbers by polygon.
 * Those polygon tables share the numbering in tileStart_, so they match the mesh only while its
 * tiles stay as they were baked. The queries combine Detour's search with these tables.
 */
#include "engine/nav/NavMesh.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cmath>
#include <limits>
#include <thread>
#include <type_traits>

namespace sb {

// The header names the type without including Detour, and references pass between the two by
// pointer as well as by value. A build of Detour with 64-bit references has to stop here.
static_assert(std::is_same_v<NavPolyRef, dtPolyRef>, "Detour's polygon references are 32-bit here");

namespace {

constexpr unsigned short kWalkable = 1;  // the polygon flag every walkable polygon carries

// Holds Recast's intermediate results for one tile, so that every return from bakeTile() frees
// them. A part that was not allocated stays null, which the free functions accept.
struct RecastParts {
    rcHeightfield* solid = nullptr;
    rcCompactHeightfield* compact = nullptr;
    rcContourSet* contours = nullptr;
    rcPolyMesh* polys = nullptr;
    rcPolyMeshDetail* detail = nullptr;
    ~RecastParts() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(compact);
        rcFreeContourSet(contours);
        rcFreePolyMesh(polys);
        rcFreePolyMeshDetail(detail);
    }
};

constexpr float kGroundCell = 2.0f;  // metres of the ground lookup grid

// Height of a triangle at (x, z) when that point lies in its horizontal projection.
bool heightIn(const Vec3& a, const Vec3& b, const Vec3& c, float x, float z, float& y) {
    // Twice the signed area of the triangle seen from above. A vertical triangle gives about 0 and
    // is turned away before the divisions below.
    float d = (b.z - c.z) * (a.x - c.x) + (c.x - b.x) * (a.z - c.z);
    if (std::abs(d) < 1e-9f) return false;
    float l1 = ((b.z - c.z) * (x - c.x) + (c.x - b.x) * (z - c.z)) / d;
    float l2 = ((c.z - a.z) * (x - c.x) + (a.x - c.x) * (z - c.z)) / d;
    float l3 = 1 - l1 - l2;
    // A little slack, so that rounding cannot make both triangles at a shared edge miss a point on
    // it: a weight of -0.00005 still counts as inside.
    const float e = -1e-4f;
    if (l1 < e || l2 < e || l3 < e) return false;
    // The weights blend the corner heights: 0.25, 0.25 and 0.5 over heights 1, 2 and 3 give 2.25.
    y = l1 * a.y + l2 * b.y + l3 * c.y;
    return true;
}

}  // namespace

// Keys that the block leaves out keep their present values. Each value is stored as soon as it
// passes, so after an error the keys handled earlier have already changed.
std::string NavMeshSettings::read(const Json& block) {
    if (!block.is_object()) return "\"navigation\" must be an object";
    // Past these the bake's cell counts no longer fit its integers, and no walker is that big.
    struct Key {
        const char* name;
        float* value;
        float min, max;
        const char* range;
    };
    const Key keys[] = {{"agentRadius", &agentRadius, 0, 50, "from 0 to 50 metres"},
                        {"agentHeight", &agentHeight, 0.01f, 100, "from 0.01 to 100 metres"},
                        {"agentClimb", &agentClimb, 0, 100, "from 0 to 100 metres"},
                        {"agentSlope", &agentSlope, 0, 89.9f, "from 0 to 89.9 degrees"},
                        {"cellSize", &cellSize, 0.01f, 10, "from 0.01 to 10 metres"},
                        {"cellHeight", &cellHeight, 0.01f, 10, "from 0.01 to 10 metres"}};
    for (auto& [key, value] : block.items()) {
        const Key* k = nullptr;
        for (auto& candidate : keys)
            if (key == candidate.name) k = &candidate;
        if (!k) return "navigation: unknown key \"" + key + "\"";
        double v = value.is_number() ? value.get<double>() : 0;
        // The type is tested again because a non-number was read as 0, which is in range for some
        // keys. The negated comparison also turns NaN away, as NaN fails both halves.
        if (!value.is_number() || !(v >= k->min && v <= k->max))
            return "navigation: \"" + key + "\" must be a number " + k->range + ", got " + value.dump();
        *k->value = float(v);
    }
    return {};
}

NavMesh::~NavMesh() {
    // The query works on the mesh, so it goes first. Freeing the mesh also frees the tile data it
    // took over in bake().
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
}

namespace {

// A level of up to kSoloCells x kSoloCells cells bakes as one piece; a larger one in tiles of
// kTileCells x kTileCells cells, baked on a thread each.
constexpr int kSoloCells = 256;
constexpr int kTileCells = 64;

// What one tile bakes into: Detour's tile data (owned until the mesh takes it), or a reason.
struct TileBake {
    // A finished tile is in one of three states: data set, failed set, or neither, which means
    // that it has nothing walkable and is no error.
    int x = 0, z = 0;
    unsigned char* data = nullptr;
    int size = 0;
    bool failed = false;
    ~TileBake() { dtFree(data); }
};

// Runs `work(i)` for i in [0, count) on up to one thread per core.
template <class F>
void parallelFor(int count, F&& work) {
    // hardware_concurrency() may return 0, hence the lower limit of 1. The calling thread works as
    // well: 8 cores and 3 items give 3 threads, of which 2 are started here.
    int threads = std::clamp(int(std::thread::hardware_concurrency()), 1, std::max(1, count));
    std::atomic<int> next{0};
    auto run = [&] {
        // fetch_add gives each index to exactly one thread, and a thread that finishes early
        // simply takes the next one, so uneven tiles balance out.
        for (int i; (i = next.fetch_add(1)) < count;) work(i);
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t) pool.emplace_back(run);
    run();
    for (auto& t : pool) t.join();
}

// One tile of the mesh (or the whole of it, for a level that fits in one): cells `cfg` covers,
// with `cfg.borderSize` cells of its neighbours' around it so that edges match theirs.
void bakeTile(const rcConfig& cfg, const NavMeshSettings& s, const float* verts, int nv, const std::vector<int>& triangles,
              const std::vector<unsigned char>& areas, TileBake& out) {
    // Logging and timers are off. Each call has its own context and shares none with the other
    // threads.
    rcContext ctx(false);
    RecastParts r;
    const int nt = int(triangles.size() / 3);
    r.solid = rcAllocHeightfield();
    r.compact = rcAllocCompactHeightfield();
    r.contours = rcAllocContourSet();
    r.polys = rcAllocPolyMesh();
    r.detail = rcAllocPolyMeshDetail();
    // The first step that fails stops the chain, so no step runs on a part that was not allocated
    // or built.
    bool ok = r.solid && r.compact && r.contours && r.polys && r.detail &&
              rcCreateHeightfield(&ctx, *r.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch) &&
              rcRasterizeTriangles(&ctx, verts, nv, triangles.data(), areas.data(), nt, *r.solid, cfg.walkableClimb);
    if (ok) {
        // These filters change which spans count as walkable. They must run before the compact
        // heightfield is built, since that takes over only the walkable spans.
        rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *r.solid);
        rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *r.solid);
        rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *r.solid);
        // Each step feeds the next: erosion shrinks the area by the agent's radius, the distance
        // field measures what is left, regions grow from the distances, contours trace the
        // regions, and the polygons come from the contours.
        ok = rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *r.solid, *r.compact) &&
             rcErodeWalkableArea(&ctx, cfg.walkableRadius, *r.compact) && rcBuildDistanceField(&ctx, *r.compact) &&
             rcBuildRegions(&ctx, *r.compact, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea) &&
             rcBuildContours(&ctx, *r.compact, cfg.maxSimplificationError, cfg.maxEdgeLen, *r.contours) &&
             rcBuildPolyMesh(&ctx, *r.contours, cfg.maxVertsPerPoly, *r.polys) &&
             rcBuildPolyMeshDetail(&ctx, *r.polys, *r.compact, cfg.detailSampleDist, cfg.detailSampleMaxError, *r.detail);
    }
    if (!ok) {
        out.failed = true;
        return;
    }
    if (r.polys->npolys == 0) return;  // nothing walkable here
    // Recast leaves the flags 0, and Detour's default filter turns such polygons away.
    for (int i = 0; i < r.polys->npolys; ++i) r.polys->flags[i] = r.polys->areas[i] == RC_WALKABLE_AREA ? kWalkable : 0;

    dtNavMeshCreateParams params{};
    params.verts = r.polys->verts;
    params.vertCount = r.polys->nverts;
    params.polys = r.polys->polys;
    params.polyAreas = r.polys->areas;
    params.polyFlags = r.polys->flags;
    params.polyCount = r.polys->npolys;
    params.nvp = r.polys->nvp;
    params.detailMeshes = r.detail->meshes;
    params.detailVerts = r.detail->verts;
    params.detailVertsCount = r.detail->nverts;
    params.detailTris = r.detail->tris;
    params.detailTriCount = r.detail->ntris;
    // In metres here, in cells above.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentClimb;
    // Detour calls the second tile axis y, but it runs along the world's z.
    params.tileX = out.x;
    params.tileY = out.z;
    for (int i = 0; i < 3; ++i) {
        // Taken from the polygon mesh rather than from cfg: Recast has already removed the border
        // from these bounds, and the vertices are relative to them.
        params.bmin[i] = r.polys->bmin[i];
        params.bmax[i] = r.polys->bmax[i];
    }
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    // Detour allocates the data, which is why TileBake releases it with dtFree().
    if (!dtCreateNavMeshData(&params, &out.data, &out.size)) out.failed = true;
}

}  // namespace

// Every failure sets error and returns null; a partly built mesh is released by its unique_ptr.
// Triangles are index triples, and each index must name an entry of vertices.
std::unique_ptr<NavMesh> NavMesh::bake(const std::vector<Vec3>& vertices, const std::vector<int>& triangles,
                                       const NavMeshSettings& s, std::string& error) {
    if (vertices.empty() || triangles.size() < 3) {
        error = "nothing to walk on";
        return nullptr;
    }
    Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (const Vec3& v : vertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    // Cells are counted in ints: a level too wide for its cell size is refused before that.
    Vec3 extent = hi - lo;
    // Also catches vertices that are infinite. At 0.2 m cells a level 300 km wide would need 1.5
    // million cells and is refused.
    if (!math::isFinite(lo) || !math::isFinite(hi) || extent.x / s.cellSize > 1e6f || extent.z / s.cellSize > 1e6f ||
        (extent.y + s.agentHeight) / s.cellHeight > 1e6f) {
        error = "the level is too large for a cell size of " + std::to_string(s.cellSize) + " m";
        return nullptr;
    }
    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentSlope;
    // Rounded against the agent, so that the cells never promise more room than it has: a radius
    // of 0.5 m at 0.2 m cells is 2.5, kept as 3 cells, while a climb of 0.5 m becomes 2 cells, or
    // 0.4 m.
    cfg.walkableHeight = int(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = int(std::floor(s.agentClimb / cfg.ch));
    cfg.walkableRadius = int(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = int(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Region areas count cells: at 0.2 m, 64 cells are 2.56 square metres and 400 cells are 16.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cfg.cs * 6;
    cfg.detailSampleMaxError = cfg.ch;
    const float pad = std::max(cfg.cs, cfg.ch) * 2;
    for (int i = 0; i < 3; ++i) {
        cfg.bmin[i] = lo[i] - pad;
        cfg.bmax[i] = hi[i] + pad;
    }
    cfg.bmax[1] += s.agentHeight;  // headroom above the highest surface
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    // Multiplied as doubles because two sides that each passed the check above can overflow an int
    // together. At 0.2 m cells the limit is a square of about 1265 m a side.
    if (double(cfg.width) * double(cfg.height) > 4.0e7) {
        error = "the level is too large for a cell size of " + std::to_string(cfg.cs) + " m";
        return nullptr;
    }

    const int nv = int(vertices.size()), nt = int(triangles.size() / 3);
    // Recast reads the vertices as one packed run of floats, so Vec3 must stay three floats
    // without padding.
    const float* verts = &vertices[0].x;
    // The zeros matter: Recast writes only the triangles that are flat enough and leaves the
    // others as they were. The tiles share this array, and the ground grid below uses it again.
    std::vector<unsigned char> areas(size_t(nt), 0);
    {
        rcContext ctx(false);
        rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nv, triangles.data(), nt, areas.data());
    }

    // Tiles bake with a border of their neighbours' cells, so that the eroded edges and the
    // regions meet across them.
    const bool tiled = cfg.width > kSoloCells || cfg.height > kSoloCells;
    // Rounded up, so the last tile may be partly empty: 300 cells give 5 tiles. One long side is
    // enough to tile both axes; 300 x 100 cells become 5 x 2 tiles.
    const int tilesX = tiled ? (cfg.width + kTileCells - 1) / kTileCells : 1;
    const int tilesZ = tiled ? (cfg.height + kTileCells - 1) / kTileCells : 1;
    std::vector<TileBake> tiles(size_t(tilesX) * size_t(tilesZ));
    for (int z = 0; z < tilesZ; ++z)
        for (int x = 0; x < tilesX; ++x) {
            tiles[size_t(z) * size_t(tilesX) + size_t(x)].x = x;
            tiles[size_t(z) * size_t(tilesX) + size_t(x)].z = z;
        }
    const float tileWidth = float(kTileCells) * cfg.cs;
    // Each call writes only its own tile and reads the rest, so no lock is needed. A level in one
    // piece uses cfg unchanged, with no border.
    parallelFor(int(tiles.size()), [&](int i) {
        TileBake& tile = tiles[size_t(i)];
        rcConfig c = cfg;
        if (tiled) {
            c.tileSize = kTileCells;
            // With the default settings the border is 3 + 3 = 6 cells and the grid 64 + 12 = 76
            // wide. Tile 1 then covers 11.6 m to 26.8 m from the level's edge, of which 12.8 m to
            // 25.6 m is its own.
            c.borderSize = c.walkableRadius + 3;
            c.width = c.height = kTileCells + 2 * c.borderSize;
            c.bmin[0] = cfg.bmin[0] + float(tile.x) * tileWidth - float(c.borderSize) * c.cs;
            c.bmin[2] = cfg.bmin[2] + float(tile.z) * tileWidth - float(c.borderSize) * c.cs;
            c.bmax[0] = cfg.bmin[0] + float(tile.x + 1) * tileWidth + float(c.borderSize) * c.cs;
            c.bmax[2] = cfg.bmin[2] + float(tile.z + 1) * tileWidth + float(c.borderSize) * c.cs;
        }
        bakeTile(c, s, verts, nv, triangles, areas, tile);
    });

    int usable = 0;
    for (const TileBake& t : tiles) {
        // One failed tile refuses the whole mesh, whereas tiles without data are merely skipped.
        if (t.failed) {
            error = "Recast could not build the mesh";
            return nullptr;
        }
        usable += t.data != nullptr;
    }
    if (usable == 0) {
        error = "nothing walkable for an agent of radius " + std::to_string(s.agentRadius) + " m";
        return nullptr;
    }

    // The constructor is private, so std::make_unique cannot be used here.
    std::unique_ptr<NavMesh> nav(new NavMesh());
    nav->settings_ = s;
    nav->mesh_ = dtAllocNavMesh();
    dtNavMeshParams meshParams{};
    meshParams.orig[0] = cfg.bmin[0];
    meshParams.orig[1] = cfg.bmin[1];
    meshParams.orig[2] = cfg.bmin[2];
    meshParams.tileWidth = tiled ? tileWidth : cfg.bmax[0] - cfg.bmin[0];
    meshParams.tileHeight = tiled ? tileWidth : cfg.bmax[2] - cfg.bmin[2];
    meshParams.maxTiles = int(tiles.size());
    // Polygon references are 32 bits: what the tiles' index does not take is left for polygons.
    int tileBits = 0;
    while ((1 << tileBits) < int(tiles.size())) ++tileBits;
    // Detour wants at least 10 of the 32 bits for its salt, which leaves 22 for tile and polygon.
    // 10 tiles need 4 bits, and the remaining 18 are capped at 16; 100 tiles need 7 and leave 15,
    // or 32768 polygons a tile.
    meshParams.maxPolys = 1 << std::min(22 - tileBits, 16);
    if (!nav->mesh_ || dtStatusFailed(nav->mesh_->init(&meshParams))) {
        error = "Detour could not load the mesh";
        return nullptr;
    }
    for (TileBake& t : tiles) {
        if (!t.data) continue;
        // With this flag the mesh frees the data, but only once the call succeeds. After a failure
        // TileBake still owns it, so the pointer is cleared only further down, or the data would
        // be freed twice.
        if (dtStatusFailed(nav->mesh_->addTile(t.data, t.size, DT_TILE_FREE_DATA, 0, nullptr))) {
            error = "Detour could not take the mesh (too many vertices for one tile?)";
            return nullptr;
        }
        t.data = nullptr;  // the mesh owns it now
    }
    nav->query_ = dtAllocNavMeshQuery();
    // 4096 is the size of the node pool that one path search can use.
    if (!nav->query_ || dtStatusFailed(nav->query_->init(nav->mesh_, 4096))) {
        error = "Detour could not make a query";
        return nullptr;
    }
    nav->filter_ = std::make_unique<dtQueryFilter>();
    nav->filter_->setIncludeFlags(kWalkable);
    nav->filter_->setExcludeFlags(0);

    // The walkable triangles, bucketed by their horizontal extent.
    const dtNavMesh& mesh = *nav->mesh_;
    nav->gridOrigin_ = Vec3(cfg.bmin[0], 0, cfg.bmin[2]);
    nav->gridWidth_ = std::max(1, int(std::ceil((cfg.bmax[0] - cfg.bmin[0]) / kGroundCell)));
    nav->gridDepth_ = std::max(1, int(std::ceil((cfg.bmax[2] - cfg.bmin[2]) / kGroundCell)));
    nav->groundCells_.assign(size_t(nav->gridWidth_) * size_t(nav->gridDepth_), {});
    // How far under a mesh point ground() accepts a surface: with the default settings 2 * 0.2 +
    // 0.4 = 0.8 m.
    nav->searchBelow_ = 2 * cfg.ch + s.agentClimb;
    for (int t = 0; t < nt; ++t) {
        if (areas[size_t(t)] != RC_WALKABLE_AREA) continue;
        const Vec3& a = vertices[size_t(triangles[size_t(t) * 3])];
        const Vec3& b = vertices[size_t(triangles[size_t(t) * 3 + 1])];
        const Vec3& c = vertices[size_t(triangles[size_t(t) * 3 + 2])];
        // Counts only the triangles kept, so it differs from t as soon as a steep one has been
        // skipped.
        int index = int(nav->groundTriangles_.size() / 3);
        nav->groundTriangles_.insert(nav->groundTriangles_.end(), {a, b, c});
        // A triangle goes into every cell that its bounding rectangle touches, so ground() needs
        // to look into one cell only. One that spans 3 m to 5 m from the origin lands in columns 1
        // and 2.
        Vec3 lo2 = glm::min(a, glm::min(b, c)) - nav->gridOrigin_, hi2 = glm::max(a, glm::max(b, c)) - nav->gridOrigin_;
        int x0 = std::clamp(int(lo2.x / kGroundCell), 0, nav->gridWidth_ - 1);
        int x1 = std::clamp(int(hi2.x / kGroundCell), 0, nav->gridWidth_ - 1);
        int z0 = std::clamp(int(lo2.z / kGroundCell), 0, nav->gridDepth_ - 1);
        int z1 = std::clamp(int(hi2.z / kGroundCell), 0, nav->gridDepth_ - 1);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) nav->groundCells_[size_t(z) * size_t(nav->gridWidth_) + size_t(x)].push_back(index);
    }

    // Islands: flood fill over the polygons' links, across tiles.
    const int tileCount = mesh.getMaxTiles();
    // Running totals with one extra entry at the end: tiles of 3, 0 and 5 polygons give 0, 3, 3,
    // 8. A tile's count is the difference to the next entry, and an empty slot takes no numbers.
    nav->tileStart_.assign(size_t(tileCount) + 1, 0);
    bool first = true;
    for (int i = 0; i < tileCount; ++i) {
        const dtMeshTile* tile = mesh.getTile(i);
        int polys = tile && tile->header ? tile->header->polyCount : 0;
        nav->tileStart_[size_t(i) + 1] = nav->tileStart_[size_t(i)] + polys;
        if (polys == 0) continue;
        Vec3 bmin(tile->header->bmin[0], tile->header->bmin[1], tile->header->bmin[2]);
        Vec3 bmax(tile->header->bmax[0], tile->header->bmax[1], tile->header->bmax[2]);
        nav->boundsMin_ = first ? bmin : glm::min(nav->boundsMin_, bmin);
        nav->boundsMax_ = first ? bmax : glm::max(nav->boundsMax_, bmax);
        first = false;
    }
    nav->polygonCount_ = nav->tileStart_.back();
    // Level polygons: their corners and their detail vertices all at one height.
    nav->flatHeights_.assign(size_t(nav->polygonCount_), std::numeric_limits<float>::quiet_NaN());
    // Polygons that fail a test keep the NaN. Tiles without polygons skip the inner loop, so their
    // missing data is never touched.
    for (int ti = 0; ti < tileCount; ++ti) {
        const dtMeshTile* tile = mesh.getTile(ti);
        for (int i = 0; i < nav->tileStart_[size_t(ti) + 1] - nav->tileStart_[size_t(ti)]; ++i) {
            const dtPoly& poly = tile->polys[i];
            if (poly.getType() != DT_POLYTYPE_GROUND || poly.vertCount == 0) continue;
            const dtPolyDetail& detail = tile->detailMeshes[i];
            // The same bits, so that not even the sign of a zero differs from what Detour gives.
            const float y = tile->verts[poly.verts[0] * 3 + 1];
            auto same = [y](float other) { return std::bit_cast<uint32_t>(other) == std::bit_cast<uint32_t>(y); };
            bool level = true;
            for (int k = 1; k < poly.vertCount && level; ++k) level = same(tile->verts[poly.verts[k] * 3 + 1]);
            // These are the vertices that the detail mesh adds to the corners; one bump among them
            // is enough to make the polygon uneven.
            for (unsigned k = 0; k < detail.vertCount && level; ++k)
                level = same(tile->detailVerts[(detail.vertBase + k) * 3 + 1]);
            if (level) nav->flatHeights_[size_t(nav->tileStart_[size_t(ti)] + i)] = y;
        }
    }
    // -1 marks a polygon that the fill has not reached yet. Each one still unmarked in the scan
    // starts a new island, so two rooms with no link between them become islands 0 and 1.
    nav->islands_.assign(size_t(nav->polygonCount_), -1);
    int islands = 0;
    std::vector<std::pair<int, int>> open;  // (tile, polygon)
    for (int ti = 0; ti < tileCount; ++ti) {
        for (int seed = 0; seed < nav->tileStart_[size_t(ti) + 1] - nav->tileStart_[size_t(ti)]; ++seed) {
            if (nav->islands_[size_t(nav->tileStart_[size_t(ti)] + seed)] >= 0) continue;
            nav->islands_[size_t(nav->tileStart_[size_t(ti)] + seed)] = islands;
            open.assign(1, {ti, seed});
            while (!open.empty()) {
                // An explicit stack instead of recursion, so a large island cannot exhaust the
                // thread's stack.
                auto [t, i] = open.back();
                open.pop_back();
                const dtMeshTile* tile = mesh.getTile(t);
                // A link list never holds more links than its tile: the walk ends even on a broken one.
                unsigned int walked = 0, most = unsigned(tile->header->maxLinkCount);
                for (unsigned int k = tile->polys[i].firstLink; k != DT_NULL_LINK && k < most && walked < most;
                     k = tile->links[k].next, ++walked) {
                    unsigned int salt, it, ip;
                    mesh.decodePolyId(tile->links[k].ref, salt, it, ip);
                    if (int(it) >= tileCount) continue;
                    int index = nav->tileStart_[it] + int(ip);
                    // The first test keeps a polygon number too large for its tile from landing in
                    // the next tile's range.
                    if (index < nav->tileStart_[it + 1] && nav->islands_[size_t(index)] < 0) {
                        // Marked when pushed rather than when popped, so that no polygon enters
                        // the stack twice.
                        nav->islands_[size_t(index)] = islands;
                        open.push_back({int(it), int(ip)});
                    }
                }
            }
            ++islands;
        }
    }
    return nav;
}

// With tile starts 0, 3, 3, 8, polygon 4 of tile 2 has index 7; polygon 5 would reach 8, the end
// of that tile, and gives -1, as does tile 3.
int NavMesh::polygonIndex(NavPolyRef ref) const {
    unsigned int salt, tile, poly;
    mesh_->decodePolyId(ref, salt, tile, poly);
    if (tile + 1 >= tileStart_.size()) return -1;
    int index = tileStart_[tile] + int(poly);
    return index < tileStart_[tile + 1] ? index : -1;
}

int NavMesh::island(NavPolyRef ref) const {
    int index = polygonIndex(ref);
    return index >= 0 ? islands_[size_t(index)] : -1;
}

// The caller provides room for kMaxCorners * 3 floats. When the result is 0, neither corners nor
// levelHeight has been written.
int NavMesh::polygon(NavPolyRef ref, float* corners, float& levelHeight) const {
    static_assert(kMaxCorners == DT_VERTS_PER_POLYGON);
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    // Detour checks the reference here, so the index looked up below is within the table.
    if (dtStatusFailed(mesh_->getTileAndPolyByRef(ref, &tile, &poly)) || poly->getType() != DT_POLYTYPE_GROUND) return 0;
    const int n = poly->vertCount;
    for (int i = 0; i < n; ++i) dtVcopy(&corners[i * 3], &tile->verts[poly->verts[i] * 3]);
    levelHeight = flatHeights_[size_t(polygonIndex(ref))];
    return n;
}

bool NavMesh::findNearestInIsland(const Vec3& point, int island, NavPolyRef& ref, Vec3& nearest) const {
    ref = 0;
    if (!math::isFinite(point)) return false;
    // Wide enough at last to hold the whole mesh, wherever the point is: each round looks four
    // times as far, so a few dozen rounds reach past any float.
    Vec3 reach = glm::max(glm::abs(point - boundsMin_), glm::abs(point - boundsMax_)) + Vec3(1);
    float widest = std::max({reach.x, reach.y, reach.z});
    constexpr int kMaxPolys = 1024;
    dtPolyRef polys[kMaxPolys];
    constexpr int kMaxRounds = 64;
    float extent = 2;
    // Boxes reach 2, 8, 32 m and so on, up to the widest. A hit 2.5 m away in a corner of the 2 m
    // box does not settle it, because a polygon 2.1 m away may lie just outside; the next round
    // decides.
    for (int round = 0; round < kMaxRounds; ++round, extent *= 4) {
        extent = std::min(extent, widest);
        // The box, cut to the mesh: a point far off would otherwise have Detour walk every tile
        // slot of a box that is almost all empty.
        Vec3 lo = glm::max(point - Vec3(extent), boundsMin_ - Vec3(1));
        // The extra metre on both ends keeps the box from having no thickness on a flat mesh.
        Vec3 hi = glm::min(point + Vec3(extent), boundsMax_ + Vec3(1));
        int count = 0;
        // When the point's box misses the mesh altogether, the cut box is inside out; the query is
        // skipped and the next round looks further.
        if (lo.x <= hi.x && lo.y <= hi.y && lo.z <= hi.z) {
            Vec3 centre = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f;
            query_->queryPolygons(&centre.x, &half.x, filter_.get(), polys, &count, kMaxPolys);
        }
        float best = std::numeric_limits<float>::max();
        ref = 0;
        for (int i = 0; i < count; ++i) {
            // this-> is needed because the parameter hides the method of the same name. Nearer
            // polygons of other islands are passed over.
            if (this->island(polys[i]) != island) continue;
            Vec3 p;
            if (dtStatusFailed(query_->closestPointOnPoly(polys[i], &point.x, &p.x, nullptr))) continue;
            float d = glm::dot(p - point, p - point);
            if (d < best) {
                best = d;
                ref = polys[i];
                nearest = p;
            }
        }
        // Found within the box: anything nearer lies within it too.
        if (ref && std::sqrt(best) <= extent) return true;
        // This box already held the whole mesh, so another round could find nothing more.
        if (extent >= widest) return ref != 0;
    }
    return ref != 0;
}

bool NavMesh::findNearest(const Vec3& point, const Vec3& halfExtents, NavPolyRef& ref, Vec3& nearest,
                          bool* overPoly) const {
    ref = 0;
    if (!math::isFinite(point) || !math::isFinite(halfExtents)) return false;
    bool over = false;
    float pt[3];
    // Detour also reports success when the box holds no polygon and leaves the reference 0, so
    // both are tested. nearest and overPoly are written only when a polygon was found.
    if (dtStatusFailed(query_->findNearestPoly(&point.x, &halfExtents.x, filter_.get(), &ref, pt, &over)) || !ref)
        return false;
    nearest = Vec3(pt[0], pt[1], pt[2]);
    if (overPoly) *overPoly = over;
    return true;
}

float NavMesh::height(NavPolyRef ref, const Vec3& point) const {
    // Detour writes h only when it finds a height, so otherwise the point's own height comes back.
    float h = point.y;
    query_->getPolyHeight(ref, &point.x, &h);
    return h;
}

// Points outside the grid and points that are not finite return their own height, before any cell
// index is used.
float NavMesh::ground(const Vec3& p) const {
    if (!math::isFinite(p)) return p.y;
    int x = int((p.x - gridOrigin_.x) / kGroundCell), z = int((p.z - gridOrigin_.z) / kGroundCell);
    if (x < 0 || z < 0 || x >= gridWidth_ || z >= gridDepth_) return p.y;
    // The highest walkable surface at or a little above the mesh point, down to the mesh's
    // rounding below it.
    float best = -std::numeric_limits<float>::infinity();
    for (int t : groundCells_[size_t(z) * size_t(gridWidth_) + size_t(x)]) {
        float y;
        const Vec3* v = &groundTriangles_[size_t(t) * 3];
        // heightIn() must come first, since it sets y. For a point at 3 m with the default
        // settings, surfaces from 2.2 m to 3.05 m count: of floors at 2.4 m and 2.9 m the higher
        // wins, and one at 5 m overhead is ignored.
        if (heightIn(v[0], v[1], v[2], p.x, p.z, y) && y <= p.y + 0.05f && y >= p.y - searchBelow_ && y > best) best = y;
    }
    // Still minus infinity when no triangle qualified.
    return std::isfinite(best) ? best : p.y;
}

}  // namespace sb
