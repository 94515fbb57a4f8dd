/*
 * A state machine drives the creature: each Update first matches the sound to a changed state,
 * then lets CheckSight change the state, then runs the logic of whichever state results. Patrol
 * turns into a chase, directly or through a roar; a chase that loses the player becomes a search,
 * and a search that finds nothing returns to patrol. StartCamping, called from outside, turns a
 * hunt into an ambush. StartAttack ends it all by setting isGameOver, after which Update does
 * nothing.
 */
#include "game/creature/SmartEnemyAI.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/data/TypeRegistry.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Animator.h"
#include "game/flow/GameManager.h"
#include "game/player/BreathController.h"
#include "game/player/PlayerMovement.h"

using namespace sb;

namespace game {

void SmartEnemyAI::describe(TypeBuilder<SmartEnemyAI>& t) {
    t.require("AudioSource");
    t.field("currentState", &SmartEnemyAI::currentState);
    t.heading("Componentes");
    t.field("agent", &SmartEnemyAI::agent);
    t.field("animator", &SmartEnemyAI::animator);
    t.field("player", &SmartEnemyAI::player);
    t.field("headPosition", &SmartEnemyAI::headPosition);
    t.field("obstacleMask", &SmartEnemyAI::obstacleMask);
    t.heading("Mecânicas do Jogador");
    t.field("playerBreath", &SmartEnemyAI::playerBreath);
    t.state("playerCollider", &SmartEnemyAI::playerCollider);
    t.heading("Sons do Monstro");
    t.field("patrolClip", &SmartEnemyAI::patrolClip);
    t.field("searchClip", &SmartEnemyAI::searchClip);
    t.field("chaseClip", &SmartEnemyAI::chaseClip);
    t.field("roarClip", &SmartEnemyAI::roarClip);
    t.field("attackClip", &SmartEnemyAI::attackClip);
    t.state("audioSource", &SmartEnemyAI::audioSource);
    t.state("lastState", &SmartEnemyAI::lastState);
    t.heading("Ataque");
    t.field("attackDistance", &SmartEnemyAI::attackDistance);
    t.heading("Perseguição e Sentidos");
    t.field("chaseSpeed", &SmartEnemyAI::chaseSpeed);
    t.field("viewDistance", &SmartEnemyAI::viewDistance);
    t.field("viewAngle", &SmartEnemyAI::viewAngle);
    t.field("proximitySense", &SmartEnemyAI::proximitySense);
    t.field("physicalCollisionDistance", &SmartEnemyAI::physicalCollisionDistance);
    t.heading("Configurações de Rugido");
    t.field("roarChance", &SmartEnemyAI::roarChance).range(0, 1);
    t.field("roarDuration", &SmartEnemyAI::roarDuration);
    t.heading("Patrulha");
    t.field("waypoints", &SmartEnemyAI::waypoints);
    t.field("patrolSpeed", &SmartEnemyAI::patrolSpeed);
    t.field("waitTimeAtWaypoint", &SmartEnemyAI::waitTimeAtWaypoint);
    t.heading("Procura");
    t.field("searchDuration", &SmartEnemyAI::searchDuration);
    t.state("currentWaypointIndex", &SmartEnemyAI::currentWaypointIndex);
    t.state("lastKnownPosition", &SmartEnemyAI::lastKnownPosition);
    t.state("searchTimer", &SmartEnemyAI::searchTimer);
    t.state("waitTimer", &SmartEnemyAI::waitTimer);
    t.state("roarTimer", &SmartEnemyAI::roarTimer);
    t.state("playerInSight", &SmartEnemyAI::playerInSight);
    t.state("isWaiting", &SmartEnemyAI::isWaiting);
    t.state("isGameOver", &SmartEnemyAI::isGameOver);
    t.state("campingTarget", &SmartEnemyAI::campingTarget);
}

static ComponentType<SmartEnemyAI> registration("SmartEnemyAI");

// Also covers a missing agent, so code that has passed this test may use the agent without another
// null check.
bool SmartEnemyAI::onMesh() const { return agent && agent->isOnNavMesh(); }

void SmartEnemyAI::SetDestination(const Vec3& point) {
    if (agent) agent->setDestination(point);
}

// Turns about the vertical only, toward the point at the creature's own height.
void SmartEnemyAI::Face(const Vec3& point) {
    Vec3 position = transform()->position();
    Vec3 flat(point.x, position.y, point.z);
    // A point straight above or below leaves no horizontal direction to look along, so the
    // creature keeps its heading.
    if (math::length(flat - position) <= math::kNormalizeEpsilon) return;
    transform()->lookAt(flat, Vec3(0, 1, 0));
}

void SmartEnemyAI::Start() {
    audioSource = getComponent<AudioSource>();
    if (audioSource) {
        audioSource->spatialBlend = 1;
        audioSource->minDistance = 2;
        audioSource->maxDistance = 25;
    }
    // A breath controller assigned in the scene wins; the player's own object is searched only
    // when none is set.
    if (!playerBreath && player) playerBreath = player->gameObject()->getComponent<BreathController>();
    if (player) playerCollider = player->gameObject()->getComponent<Collider>();
    currentState = State::Patrolling;
    lastState = State::Patrolling;
    // Called by hand because currentState and lastState start out equal: Update would see no
    // change and the patrol sound would not begin.
    UpdateAudioState();
    currentWaypointIndex = 0;
    if (agent) {
        agent->speed = patrolSpeed;
        agent->stoppingDistance = attackDistance;
    }
    // The round begins at the first waypoint; PatrolLogic picks the later ones at random.
    if (!waypoints.empty() && onMesh() && waypoints[0]) SetDestination(waypoints[0]->position());
    UpdateAnimations();
}

void SmartEnemyAI::Update() {
    if (Time::timeScale() == 0 || isGameOver) return;
    // Compared before the senses and the logic run, so a state entered during this frame gets its
    // sound at the next Update. The attack is the exception: isGameOver stops Update by then, and
    // StopMonsterLogic plays its sound.
    if (currentState != lastState) {
        UpdateAudioState();
        lastState = currentState;
    }
    // Runs before the switch, so a creature that notices the player starts its chase or roar logic
    // in the same frame.
    CheckSight();
    switch (currentState) {
        case State::Patrolling: PatrolLogic(); break;
        case State::Chasing: ChaseLogic(); break;
        case State::Searching: SearchLogic(); break;
        case State::Roaring: RoarLogic(); break;
        case State::Camping: CampingLogic(); break;
        case State::Attacking: break;
    }
}

void SmartEnemyAI::OnCollisionEnter(const Collision& collision) {
    // Touching the player attacks from any state, whether or not the creature has noticed them.
    if (!isGameOver && collision.gameObject && collision.gameObject->compareTag("Player")) StartAttack();
}

void SmartEnemyAI::PatrolLogic() {
    if (!onMesh()) return;
    // Start and ChaseLogic leave attackDistance here. On patrol the creature should walk right up
    // to the waypoint, so it is cleared.
    agent->stoppingDistance = 0;
    agent->speed = patrolSpeed;
    // While a path is still being computed the remaining distance does not yet describe it, so a
    // pending path does not count as arrival.
    if (!agent->pathPending() && agent->remainingDistance() < waypointArrivalDistance) {
        isWaiting = true;
        waitTimer += Time::deltaTime();
        if (waitTimer >= waitTimeAtWaypoint) {
            isWaiting = false;
            waitTimer = 0;
            if (!waypoints.empty()) {
                // The upper bound is exclusive: four waypoints give 0 to 3. The same one may be
                // drawn again, which simply means another wait there. An empty entry sets no
                // destination, and a new draw follows after the next wait.
                currentWaypointIndex = Random::range(0, int(waypoints.size()));
                if (auto& wp = waypoints[size_t(currentWaypointIndex)]) SetDestination(wp->position());
            }
        }
    } else {
        isWaiting = false;
    }
    UpdateAnimations();
}

void SmartEnemyAI::ChaseLogic() {
    if (!onMesh()) return;
    isWaiting = false;
    agent->speed = chaseSpeed;
    agent->stoppingDistance = attackDistance;
    // Heads for the player by default; the lost-sight branch below overrides this with the last
    // known position in the same frame.
    if (player) SetDestination(player->position());
    UpdateAnimations();
    if (!player) return;
    float d = math::distance(transform()->position(), player->position());
    if (d <= attackDistance) {
        StartAttack();
        return;
    }
    // A second way to reach the player, judged by the agent's path instead of the straight
    // distance above.
    if (agent->remainingDistance() <= agent->stoppingDistance && !agent->pathPending()) {
        StartAttack();
        return;
    }
    // The player counts as lost when the senses report nothing, when they are beyond viewDistance,
    // or when an obstacle blocks the line. The creature then walks to where it last knew them to
    // be and starts searching once it is close enough.
    if (!playerInSight || d > viewDistance || CheckWallBetween()) {
        SetDestination(lastKnownPosition);
        if (math::distance(transform()->position(), lastKnownPosition) < lastKnownReachDistance) {
            // SearchLogic only counts this up, so it must start from zero or the new search would
            // be cut short by the time of the last one.
            searchTimer = 0;
            currentState = State::Searching;
            UpdateAnimations();
        }
    } else {
        lastKnownPosition = player->position();
    }
}

void SmartEnemyAI::SearchLogic() {
    if (!onMesh()) return;
    isWaiting = false;
    agent->speed = patrolSpeed;
    UpdateAnimations();
    searchTimer += Time::deltaTime();
    // Turning the body sweeps the view cone around, because CheckSight measures the viewing angle
    // from the creature's forward direction.
    transform()->rotate(Vec3(0, 1, 0), searchTurnRate * Time::deltaTime(), Space::Self);
    if (searchTimer >= searchDuration) {
        currentState = State::Patrolling;
        if (!waypoints.empty()) {
            // Goes back to the waypoint it was heading for before the hunt. The index is still
            // valid, as only Start and PatrolLogic set it.
            if (auto& wp = waypoints[size_t(currentWaypointIndex)]) SetDestination(wp->position());
        }
        UpdateAnimations();
    }
}

void SmartEnemyAI::StartRoar() {
    currentState = State::Roaring;
    // Holds the agent in place for the roar. RoarLogic lifts the stop when the time is up, and
    // StartCamping does so if it interrupts the roar.
    if (onMesh()) agent->setStopped(true);
    roarTimer = 0;
    isWaiting = false;
    if (animator) animator->setTrigger("doRoar");
}

void SmartEnemyAI::RoarLogic() {
    if (player) Face(player->position());
    roarTimer += Time::deltaTime();
    if (roarTimer >= roarDuration) {
        currentState = State::Chasing;
        // Without this the chase would set destinations for an agent that is still stopped.
        if (onMesh()) agent->setStopped(false);
        UpdateAnimations();
    }
}

void SmartEnemyAI::StartAttack() {
    // The attack can be started by the chase, the ambush or a collision. This test lets only the
    // first through, so the game over is triggered once.
    if (isGameOver) return;
    currentState = State::Attacking;
    if (onMesh()) {
        // Stopping, clearing the velocity and dropping the path end the agent's movement; the
        // rigidbody below has a velocity of its own to clear.
        agent->setStopped(true);
        agent->setVelocity(Vec3(0));
        agent->resetPath();
    }
    if (Rigidbody* body = getComponent<Rigidbody>()) body->setVelocity(Vec3(0));
    isWaiting = false;
    if (animator) animator->setTrigger("doAttack");
    if (player) {
        Face(player->position());
        if (auto* movement = player->gameObject()->getComponent<PlayerMovement>()) movement->Die();
    }
    // Sets isGameOver before the game manager is told, so the creature is already at rest when the
    // game over begins.
    StopMonsterLogic();
    if (GameManager::Instance) GameManager::Instance->TriggerGameOver(Ref<Transform>(transform()));
}

void SmartEnemyAI::StopMonsterLogic() {
    isGameOver = true;
    if (audioSource) {
        // The running loop is silenced first, then the attack sound is played; in the other order
        // the stop could cut it off.
        audioSource->stop();
        audioSource->loop = false;
        if (attackClip) audioSource->playOneShot(attackClip);
    }
    if (animator) {
        animator->setBool("isChasing", false);
        animator->setBool("isPatrolling", false);
    }
    if (agent && agent->enabled()) agent->setStopped(true);
}

void SmartEnemyAI::StartCamping(Ref<Transform> target) {
    // Only a creature already on the hunt can be sent to ambush. One that is patrolling, attacking
    // or already camping ignores the call.
    if (currentState != State::Chasing && currentState != State::Searching && currentState != State::Roaring) return;
    campingTarget = target;
    currentState = State::Camping;
    if (agent) {
        agent->speed = chaseSpeed;
        // A creature interrupted in its roar is still stopped, and RoarLogic, which would release
        // it, no longer runs.
        agent->setStopped(false);
        // It walks right up to the exit: kept at the chase's stopping distance (attackDistance),
        // farther than campArrivalDistance, it would never count as arrived, stop and face it.
        agent->stoppingDistance = 0;
    }
    if (onMesh() && campingTarget) SetDestination(campingTarget->position());
    UpdateAnimations();
}

void SmartEnemyAI::CampingLogic() {
    if (!onMesh() || !campingTarget) return;
    // Set again every frame, so the creature follows a target that moves.
    SetDestination(campingTarget->position());
    if (agent->remainingDistance() < campArrivalDistance) {
        agent->setStopped(true);
        Face(campingTarget->position());
        if (animator) {
            animator->setBool("isChasing", false);
            animator->setBool("isPatrolling", false);
            animator->setBool("isIdle", true);
        }
    }
}

void SmartEnemyAI::WaitForDoorToOpen(float waitTime) {
    // A chase or an ambush is not held up by a door.
    if (currentState == State::Chasing || currentState == State::Camping) return;
    startRoutine(DoorWaitRoutine(waitTime));
}

Routine SmartEnemyAI::DoorWaitRoutine(float time) {
    if (onMesh()) agent->setStopped(true);
    isWaiting = true;
    UpdateAnimations();
    // Update goes on during the wait, so the creature can still notice the player while it stands
    // at the door.
    co_await waitSeconds(time);
    isWaiting = false;
    if (onMesh()) agent->setStopped(false);
    UpdateAnimations();
}

void SmartEnemyAI::UpdateAudioState() {
    if (!audioSource) return;
    // Undoes the roar's single play, so the next state's clip loops again.
    audioSource->loop = true;
    auto loopState = [&](const Asset<AudioClip>& clip, bool fromStart) {
        // A state without a clip leaves the source playing whatever it had.
        if (!clip) return;
        audioSource->clip = clip;  // another clip stops the source
        // The patrol sound carries on if it is already running, while chase and search start from
        // the beginning.
        if (fromStart || !audioSource->isPlaying()) audioSource->play();
    };
    switch (currentState) {
        case State::Patrolling: loopState(patrolClip, false); break;
        case State::Chasing: loopState(chaseClip, true); break;
        case State::Searching: loopState(searchClip, true); break;
        case State::Roaring:
            audioSource->loop = false;
            if (roarClip) {
                // Silences the previous state's loop so that the roar is heard alone.
                audioSource->stop();
                audioSource->playOneShot(roarClip);
            }
            break;
        case State::Camping: audioSource->stop(); break;
        case State::Attacking: break;
    }
}

void SmartEnemyAI::UpdateAnimations() {
    if (!animator) return;
    // The callers below raise exactly one of the three flags, so the animator never sees two
    // movement states at once.
    auto set = [&](bool idle, bool patrolling, bool chasing) {
        animator->setBool("isIdle", idle);
        animator->setBool("isPatrolling", patrolling);
        animator->setBool("isChasing", chasing);
    };
    switch (currentState) {
        case State::Patrolling: set(isWaiting, !isWaiting, false); break;
        case State::Chasing: set(false, false, true); break;
        case State::Searching: set(false, true, false); break;
        case State::Camping: set(true, false, false); break;
        // These two are driven by the doRoar and doAttack triggers, so the flags are left alone.
        case State::Roaring:
        case State::Attacking: break;
    }
}

void SmartEnemyAI::CheckSight() {
    switch (currentState) {
        case State::Roaring:
        case State::Attacking: return;
        case State::Camping:
            // The ambush: no head, cone, wall or breath test.
            if (playerCollider && playerCollider->enabled() && player &&
                math::distance(transform()->position(), player->position()) < viewDistance)
                StartAttack();
            return;
        default: break;
    }
    if (!headPosition || !player) return;
    // A disabled collider hides the player from every sense below. A chase under way then falls
    // back to the last known position.
    if (playerCollider && !playerCollider->enabled()) {
        playerInSight = false;
        return;
    }
    Vec3 head = headPosition->position();
    Vec3 target = player->position();
    float d = math::distance(head, target);
    bool detected = false;
    bool holdingBreath = playerBreath && playerBreath->isHoldingBreath;
    // The close sense works in every direction and through walls, but holding the breath defeats
    // it. The player must then be seen, or be nearer still.
    if (d <= proximitySense && !holdingBreath) {
        detected = true;
    } else {
        Vec3 direction = math::normalized(target - head);
        // viewAngle is the whole cone, so 90 means 45 degrees to either side. The ray is cast
        // last, only for a player already in range and in the cone, and no longer than d, so
        // obstacles behind the player do not count.
        bool seen = d < viewDistance && math::angle(transform()->forward(), direction) < viewAngle / 2 &&
                    !Physics::raycast(head, direction, d, obstacleMask);
        // Within physicalCollisionDistance the player is noticed even when unseen and holding
        // their breath.
        if (!seen && d > physicalCollisionDistance) {
            playerInSight = false;
            return;
        }
        detected = true;
    }
    if (!detected) return;
    // Returning here keeps a running chase from drawing the roar chance again on every frame of
    // contact.
    if (currentState == State::Chasing) {
        lastKnownPosition = target;
        return;
    }
    playerInSight = true;
    lastKnownPosition = target;
    isWaiting = false;
    // Drawn once for each new detection: a roarChance of 0.3 makes about three in ten begin with a
    // roar, and 0 none.
    if (Random::value() < roarChance) {
        StartRoar();
    } else {
        currentState = State::Chasing;
        UpdateAnimations();
    }
}

bool SmartEnemyAI::CheckWallBetween() const {
    // With nothing to measure from or to, no wall is reported, so this test alone does not end a
    // chase.
    if (!headPosition || !player) return false;
    Vec3 head = headPosition->position();
    Vec3 target = player->position();
    // Only the line to the player's origin is tested, with no regard to the view cone, so a player
    // behind the creature can still count as unobstructed.
    return Physics::raycast(head, math::normalized(target - head), math::distance(head, target), obstacleMask);
}

}  // namespace game
