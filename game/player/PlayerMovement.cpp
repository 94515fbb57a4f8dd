/*
 * Moves the player in two loops. Update turns input into a stance and a speed, eases the capsule
 * and camera height, turns the view and bobs the camera, playing a footstep at the low point of
 * each bob. FixedUpdate then applies the stored speed to the rigidbody. BreathController supplies
 * the crouch input and also rewrites walkSpeed and footstepVolume, so both are read afresh at each
 * use. Die() sets isDead, which stops both loops and leaves the body to physics.
 */
#include "game/player/PlayerMovement.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/data/TypeRegistry.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/ui/OnScreenStick.h"
#include "game/player/BreathController.h"
#include "game/player/MobileHoldButton.h"

using namespace sb;

namespace game {

void PlayerMovement::describe(TypeBuilder<PlayerMovement>& t) {
    t.require("AudioSource").require("CapsuleCollider");
    t.heading("Configurações Gerais");
    t.field("controlType", &PlayerMovement::controlType);
    t.heading("Conexão com Respiração (Obrigatório)");
    t.field("breathController", &PlayerMovement::breathController)
        .tooltip("Arraste o script BreathController que está neste mesmo objeto");
    t.heading("Movimentação Padrão");
    t.field("walkSpeed", &PlayerMovement::walkSpeed);
    t.field("runSpeed", &PlayerMovement::runSpeed);
    t.heading("Configuração de Agachamento");
    t.field("crouchSpeed", &PlayerMovement::crouchSpeed);
    t.field("crouchHeight", &PlayerMovement::crouchHeight);
    t.field("standHeight", &PlayerMovement::standHeight);
    t.field("crouchTransitionSpeed", &PlayerMovement::crouchTransitionSpeed);
    t.heading("Input de Corrida");
    t.field("runKey", &PlayerMovement::runKey);
    t.field("mobileRunButton", &PlayerMovement::mobileRunButton);
    t.heading("Câmera / Visão");
    t.field("playerCamera", &PlayerMovement::playerCamera);
    t.field("mouseSensitivity", &PlayerMovement::mouseSensitivity);
    t.field("gamepadSensitivity", &PlayerMovement::gamepadSensitivity);
    t.field("touchSensitivity", &PlayerMovement::touchSensitivity);
    t.heading("Morte (Ragdoll)");
    t.field("deathSound", &PlayerMovement::deathSound);
    t.field("isDead", &PlayerMovement::isDead);
    t.heading("Efeito Head Bob (Passos)");
    t.field("bobFrequency", &PlayerMovement::bobFrequency);
    t.field("bobAmplitude", &PlayerMovement::bobAmplitude);
    t.field("bobSmoothness", &PlayerMovement::bobSmoothness);
    t.field("runBobMultiplier", &PlayerMovement::runBobMultiplier);
    t.heading("Sons de Passos");
    t.field("footstepSounds", &PlayerMovement::footstepSounds);
    t.field("footstepVolume", &PlayerMovement::footstepVolume).range(0, 1);
    t.heading("Controles de Toque (Mobile)");
    t.field("virtualJoystick", &PlayerMovement::virtualJoystick);
    t.state("rb", &PlayerMovement::rb);
    t.state("playerCollider", &PlayerMovement::playerCollider);
    t.state("audioSource", &PlayerMovement::audioSource);
    t.state("xRotation", &PlayerMovement::xRotation);
    t.state("currentSpeed", &PlayerMovement::currentSpeed);
    t.state("isRunning", &PlayerMovement::isRunning);
    t.state("isCrouching", &PlayerMovement::isCrouching);
    t.state("defaultCamY", &PlayerMovement::defaultCamY);
    t.state("currentCamBaseY", &PlayerMovement::currentCamBaseY);
    t.state("bobTimer", &PlayerMovement::bobTimer);
    t.state("hasStepped", &PlayerMovement::hasStepped);
    t.method("Die", &PlayerMovement::Die);
}

static ComponentType<PlayerMovement> registration("PlayerMovement");

void PlayerMovement::Start() {
    rb = getComponent<Rigidbody>();
    playerCollider = getComponent<CapsuleCollider>();
    audioSource = getComponent<AudioSource>();
    currentSpeed = walkSpeed;
    // Starts the capsule at standing height, so HandleCrouchHeight has nothing to ease on the
    // first frame.
    if (playerCollider) playerCollider->setHeight(standHeight);
    if (!breathController) breathController = getComponent<BreathController>();
    if (playerCamera) {
        // Both heights start equal, so the camera does not drift at the start. The first stays as
        // the standing reference, the second follows the crouch.
        defaultCamY = currentCamBaseY = playerCamera->transform()->localPosition().y;
    }
    if (controlType == ControlType::KeyboardAndMouse) Input::lockPointer();
}

// The order matters: the stance set by HandleInputState feeds the three steps after it, and
// HandleCrouchHeight must update currentCamBaseY before the bob is added to it.
void PlayerMovement::Update() {
    if (isDead) return;
    HandleInputState();
    HandleCrouchHeight();
    HandleRotation();
    HandleHeadBobAndSounds();
}

// Reports the raw input and not the state of the meter, so a player out of breath stays crouched
// while the input is held. The key and button belong to the BreathController, which keeps one
// binding for both classes.
bool PlayerMovement::BreathInputHeld() const {
    if (!breathController) return false;
    switch (controlType) {
        case ControlType::KeyboardAndMouse: return Input::getKey(breathController->pcKey);
        case ControlType::Gamepad: return Input::getButton("Fire1");
        case ControlType::Touchscreen: return breathController->mobileButton && breathController->mobileButton->isHeld;
    }
    return false;
}

bool PlayerMovement::RunInputHeld() const {
    switch (controlType) {
        case ControlType::KeyboardAndMouse: return Input::getKey(runKey);
        case ControlType::Gamepad: return false;
        case ControlType::Touchscreen: return mobileRunButton && mobileRunButton->isHeld;
    }
    return false;
}

void PlayerMovement::HandleInputState() {
    bool breath = BreathInputHeld();
    bool run = RunInputHeld();
    // Breath is checked first and returns, so it wins over running when both inputs are held.
    if (breath) {
        isRunning = false;
        isCrouching = true;
        currentSpeed = crouchSpeed;
        return;
    }
    isCrouching = false;
    float h = GetHorizontalInput();
    float v = GetVerticalInput();
    // Running needs real movement: the larger axis must pass 0.1, so h = 0.05 with v = 0.3 runs,
    // while 0.08 on both axes does not.
    if (run && std::max(std::fabs(h), std::fabs(v)) > 0.1f) {
        isRunning = true;
        currentSpeed = runSpeed;
    } else {
        isRunning = false;
        currentSpeed = walkSpeed;
    }
}

// Touch control without a stick assigned falls back to the ordinary axis, as does
// GetVerticalInput().
float PlayerMovement::GetHorizontalInput() const {
    if (controlType == ControlType::Touchscreen && virtualJoystick) return virtualJoystick->horizontal();
    return Input::getAxis("Horizontal");
}

float PlayerMovement::GetVerticalInput() const {
    if (controlType == ControlType::Touchscreen && virtualJoystick) return virtualJoystick->vertical();
    return Input::getAxis("Vertical");
}

void PlayerMovement::HandleCrouchHeight() {
    float dt = Time::deltaTime();
    if (playerCollider) {
        float target = isCrouching ? crouchHeight : standHeight;
        // With heights 2 and 1 a full crouch puts the centre at (1 - 2) * 0.5 = -0.5. The capsule
        // then spans -1 to 0 instead of -1 to 1, so the feet do not leave the ground.
        float height = math::ease(playerCollider->height(), target, crouchTransitionSpeed, dt);
        playerCollider->setHeight(height);
        // The bottom stays where the standing capsule's bottom is.
        playerCollider->setCenter(Vec3(0, (height - standHeight) * 0.5f, 0));
    }
    // The camera drops in the same proportion as the capsule: a standing height of 0.8 becomes 0.4
    // when 2 shrinks to 1. standHeight must not be zero.
    float cameraTarget = isCrouching ? defaultCamY * crouchHeight / standHeight : defaultCamY;
    currentCamBaseY = math::ease(currentCamBaseY, cameraTarget, crouchTransitionSpeed, dt);
}

// Splits the look input: a turns the whole body about its vertical axis, b tilts only the camera.
// The body stays level, so the forward and right vectors used for walking stay horizontal.
void PlayerMovement::HandleRotation() {
    float dt = Time::deltaTime();
    float a = 0, b = 0;
    switch (controlType) {
        case ControlType::KeyboardAndMouse:
            a = Input::getAxis("Mouse X") * mouseSensitivity * dt;
            b = Input::getAxis("Mouse Y") * mouseSensitivity * dt;
            break;
        case ControlType::Gamepad:
            a = Input::getAxis("Mouse X") * gamepadSensitivity * dt;
            b = Input::getAxis("Mouse Y") * gamepadSensitivity * dt;
            break;
        case ControlType::Touchscreen: {
            int half = Input::screenWidth() / 2;
            for (const Touch& touch : Input::touches()) {
                // Only a moving touch on the right half of the screen turns the view, and the
                // first one found is used. On a 1920 pixel wide screen x must exceed 960.
                if (touch.position.x > float(half) && touch.phase == TouchPhase::Moved) {
                    a = touch.deltaPosition.x * touchSensitivity * dt;
                    b = touch.deltaPosition.y * touchSensitivity * dt;
                    break;
                }
            }
            break;
        }
    }
    // The pitch is accumulated in a field and clamped, so the view stops at straight up or down
    // instead of tipping over backwards.
    xRotation = std::clamp(xRotation - b, -90.0f, 90.0f);
    if (playerCamera) playerCamera->transform()->setLocalRotation(math::euler(xRotation, 0, 0));
    // Turning by nothing would still count as moving the body for the physics world.
    if (a != 0) transform()->rotate(Vec3(0, 1, 0), a, Space::Self);
}

void PlayerMovement::HandleHeadBobAndSounds() {
    if (!playerCamera) return;
    float dt = Time::deltaTime();
    Transform* cam = playerCamera->transform();
    float h = GetHorizontalInput();
    float v = GetVerticalInput();
    bool moving = std::fabs(h) > 0.1f || std::fabs(v) > 0.1f;
    Vec3 local = cam->localPosition();
    if (!moving) {
        // Resetting the phase makes the next walk begin at sin(0) = 0, level with the base height,
        // while the camera eases back from wherever the bob left it.
        bobTimer = 0;
        cam->setLocalPosition(Vec3(local.x, math::ease(local.y, currentCamBaseY, bobSmoothness, dt), local.z));
        return;
    }
    // The rate is in radians per second, and a full sine cycle gives one step. At 10 a step comes
    // about every 0.63 s, running at 15 about every 0.42 s, and crouching at 7 about every 0.9 s.
    float rate = bobFrequency;
    if (isRunning) rate *= runBobMultiplier;
    if (isCrouching) rate *= 0.7f;
    bobTimer += dt * rate;
    cam->setLocalPosition(Vec3(local.x, currentCamBaseY + std::sin(bobTimer) * bobAmplitude, local.z));
    float s = std::sin(bobTimer);
    // Two thresholds make one sound per cycle. The sine stays below -0.95 for several frames, so
    // hasStepped blocks repeats until it has climbed above -0.5.
    if (s < -0.95f && !hasStepped) {
        hasStepped = true;
        PlayFootstepSound();
    } else if (s > -0.5f) {
        hasStepped = false;
    }
}

void PlayerMovement::PlayFootstepSound() {
    if (footstepSounds.empty() || !audioSource) return;
    int index = Random::range(0, int(footstepSounds.size()));
    float pitch = isRunning ? Random::range(1.1f, 1.3f) : Random::range(0.9f, 1.1f);
    // Crouching replaces the pitch chosen above, giving lower, duller steps.
    if (isCrouching) pitch = Random::range(0.8f, 0.9f);
    audioSource->pitch = pitch;
    // At the default 0.5 a crouched step plays at 0.15. While BreathController holds the volume at
    // 0 the result is silent in either stance.
    float volume = isCrouching ? footstepVolume * 0.3f : footstepVolume;
    // Empty entries in the list are allowed and simply make that step silent.
    if (footstepSounds[size_t(index)]) audioSource->playOneShot(footstepSounds[size_t(index)], volume);
}

// The velocity is set in the physics step, using the currentSpeed that the latest Update chose.
void PlayerMovement::FixedUpdate() {
    if (isDead) return;
    HandleMovement();
}

void PlayerMovement::HandleMovement() {
    if (!rb) return;
    float h = GetHorizontalInput();
    float v = GetVerticalInput();
    // Normalizing keeps diagonals from being faster: h = 1 and v = 1 would otherwise give a length
    // of about 1.41. It also means a half-tilted stick moves at full speed.
    Vec3 direction = math::normalized(transform()->forward() * v + transform()->right() * h);
    Vec3 velocity = rb->velocity();
    // The vertical part is carried over so that gravity and falling are not cancelled on each
    // step.
    rb->setVelocity(Vec3(direction.x * currentSpeed, velocity.y, direction.z * currentSpeed));
}

// Works once; later calls return at the flag. The flag is set before the push because
// HandleMovement would otherwise overwrite the body's velocity at the next physics step.
void PlayerMovement::Die() {
    if (isDead) return;
    isDead = true;
    if (audioSource) {
        // Stops first, so that leftover footsteps end and the death sound started next is not cut
        // off.
        audioSource->stop();
        if (deathSound) audioSource->playOneShot(deathSound, 1.0f);
    }
    Input::freePointer();
    if (!rb) return;
    // Walking motion is cleared first so the fall depends on the push alone. The constraints are
    // then lifted and the body made dynamic, since a constrained or kinematic body would not
    // topple from the impulses below.
    rb->setVelocity(Vec3(0));
    rb->setAngularVelocity(Vec3(0));
    rb->setConstraints(RigidbodyConstraints::None);
    rb->setKinematic(false);
    float x = Random::range(-1.0f, 1.0f);
    float z = Random::range(-1.0f, 1.0f);
    Vec3 direction = math::normalized(Vec3(x, 0, z));
    // The push acts 2 units above the body's position, so it tips the body over as well as shoving
    // it. Its heading is random and horizontal.
    rb->addImpulseAtPosition(direction * 5.0f, transform()->position() + Vec3(0, 1, 0) * 2.0f);
    rb->addTorqueImpulse(transform()->right() * -10.0f);
}

}  // namespace game
