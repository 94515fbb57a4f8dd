/*
 * Declares the creature's tunable fields, its entry points and the private state that its logic
 * methods share. The engine comes in through the overrides Start, Update and OnCollisionEnter,
 * while other code can call StartCamping and WaitForDoorToOpen. The current state is public; the
 * timers, flags and last known position behind it are private.
 */
#pragma once
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Tags.h"

namespace sb {
// Forward declarations are enough because this header names these types only inside sb::Ref. A
// source file that uses their members has to include their own headers.
class Animator;
class AudioSource;
class Collider;
class NavMeshAgent;
}  // namespace sb

namespace game {

class BreathController;

// The hunting creature: a six-state machine over a navigation agent, with sight, a close-range
// sense and touch, per-state sounds and animation parameters, door waits and camping.
class SmartEnemyAI : public sb::Script {
public:
    enum class State { Patrolling = 0, Chasing = 1, Searching = 2, Roaring = 3, Attacking = 4, Camping = 5 };

    State currentState = State::Patrolling;

    sb::Ref<sb::NavMeshAgent> agent;
    sb::Ref<sb::Animator> animator;
    sb::Ref<sb::Transform> player;
    sb::Ref<sb::Transform> headPosition;
    sb::LayerMask obstacleMask;

    sb::Ref<BreathController> playerBreath;

    sb::Asset<sb::AudioClip> patrolClip;
    sb::Asset<sb::AudioClip> searchClip;
    sb::Asset<sb::AudioClip> chaseClip;
    sb::Asset<sb::AudioClip> roarClip;
    sb::Asset<sb::AudioClip> attackClip;

    // At the defaults the ranges nest: physicalCollisionDistance 0.8 lies inside attackDistance
    // 1.8, then proximitySense 2, then viewDistance 15.
    float attackDistance = 1.8f;

    float chaseSpeed = 5;
    float viewDistance = 15;
    float viewAngle = 90;
    float proximitySense = 2;
    float physicalCollisionDistance = 0.8f;

    float roarChance = 0.3f;
    float roarDuration = 2;

    std::vector<sb::Ref<sb::Transform>> waypoints;
    float patrolSpeed = 2;
    float waitTimeAtWaypoint = 3;

    float searchDuration = 5;

    void Start() override;
    void Update() override;
    void OnCollisionEnter(const sb::Collision& collision) override;

    void StartCamping(sb::Ref<sb::Transform> target);
    void WaitForDoorToOpen(float waitTime);

    static void describe(sb::TypeBuilder<SmartEnemyAI>& t);

private:
    // These four are compile-time constants shared by all instances, so unlike the public fields
    // they cannot be tuned per object.
    static constexpr float waypointArrivalDistance = 0.5f;
    static constexpr float lastKnownReachDistance = 2.0f;
    static constexpr float campArrivalDistance = 1.5f;
    static constexpr float searchTurnRate = 60;

    void UpdateAudioState();
    void UpdateAnimations();
    void PatrolLogic();
    void ChaseLogic();
    void SearchLogic();
    void StartRoar();
    void RoarLogic();
    void StartAttack();
    void StopMonsterLogic();
    void CampingLogic();
    void CheckSight();
    bool CheckWallBetween() const;
    // time is taken by value, so the coroutine keeps its own copy and does not depend on the
    // caller's variable after a suspension.
    sb::Routine DoorWaitRoutine(float time);

    bool onMesh() const;
    void Face(const sb::Vec3& point);
    void SetDestination(const sb::Vec3& point);

    sb::Ref<sb::Collider> playerCollider;
    sb::Ref<sb::AudioSource> audioSource;
    // Starts equal to currentState, so comparing the two shows no change until currentState is
    // given another value.
    State lastState = State::Patrolling;
    int currentWaypointIndex = 0;
    sb::Vec3 lastKnownPosition{0};
    float searchTimer = 0;
    float waitTimer = 0;
    float roarTimer = 0;
    bool playerInSight = false;
    bool isWaiting = false;
    bool isGameOver = false;
    sb::Ref<sb::Transform> campingTarget;
};

// The names follow the numeric order of State, 0 to 5, so value 3 is "Roaring". A state added or
// moved in the enum needs the same change here.
SB_ENUM_NAMES(SmartEnemyAI::State, "Patrolling", "Chasing", "Searching", "Roaring", "Attacking", "Camping")

}  // namespace game
