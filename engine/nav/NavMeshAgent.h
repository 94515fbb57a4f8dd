#pragma once
// An agent that walks its object over the scene's navigation mesh: it follows a path corridor
// to its destination with its own speed, acceleration and turning, stops at its stopping
// distance, and stands on the ground the mesh was baked from. A kinematic body on its object
// follows it.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/data/TypeRegistry.h"

namespace sb {

class NavigationSystem;

class NavMeshAgent : public Behaviour {
public:
    NavMeshAgent();
    ~NavMeshAgent() override;

    float speed = 3.5f;            // metres per second
    float acceleration = 8.0f;     // metres per second squared, speeding up and braking
    float angularSpeed = 120.0f;   // degrees per second of turning toward its motion
    float stoppingDistance = 0.0f; // stops this far short of the end of its path
    float radius = 0.5f;           // the agent's size (the mesh is baked for the scene's agent size)
    float height = 2.0f;
    float baseOffset = 0.0f;       // the object's pivot above the ground it stands on
    bool autoBraking = true;       // slows down so as to stop at the end rather than overshoot it

    // Plans a path from where the agent stands at once, so remainingDistance() is right in the
    // same frame and pathPending() is always false. An unreachable destination gives the path
    // that ends nearest to it. False when the agent is off the mesh or nothing walkable is near.
    bool setDestination(const Vec3& target);
    // The destination asked for; the agent's position when it has no path.
    Vec3 destination() const;
    // Along the path from the agent to the path's end (a partial path's end included); 0 without a path.
    float remainingDistance() const;
    bool pathPending() const { return false; }
    bool hasPath() const;
    // A stopped agent brakes and stands, keeping its path; cleared, it walks on.
    bool isStopped() const;
    void setStopped(bool stopped);
    void resetPath();
    Vec3 velocity() const;
    void setVelocity(const Vec3& velocity);
    // Whether the agent stands on the mesh (placed when the mesh was baked or it was switched on).
    bool isOnNavMesh() const;
    // Moves the agent to a point on the mesh at once, dropping its path.
    bool warp(const Vec3& position);

    void OnEnable() override;
    void OnDisable() override;
    static void describe(TypeBuilder<NavMeshAgent>& t);

    struct State;

private:
    friend class NavigationSystem;
    // Frame step 7: one move of `dt` scaled seconds.
    void move(float dt);
    // Puts the agent on the mesh under its object (or reports that it is off it).
    void place();
    // True (with one warning per agent) when a value handed in is not finite.
    bool refuseNotFinite(bool finite, const char* what);

    NavigationSystem* system_ = nullptr;
    std::unique_ptr<State> state_;
};

}  // namespace sb
