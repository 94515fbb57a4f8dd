/*
 * Declares the player controller and its tunable values. The public fields are settings and links
 * to other components, and the private ones carry state from one step to the next, chiefly from
 * Update's input handling to the physics step. Other components are forward-declared, so code that
 * uses them through these references needs their own headers.
 */
#pragma once
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/data/FieldTraits.h"
#include "engine/input/KeyCode.h"

namespace sb {
class AudioSource;
class Camera;
class CapsuleCollider;
class OnScreenStick;
class Rigidbody;
}  // namespace sb

namespace game {

class BreathController;
class MobileHoldButton;

// The names listed below follow the order of these values, so a new entry must be added to both.
enum class ControlType { KeyboardAndMouse = 0, Gamepad = 1, Touchscreen = 2 };
SB_ENUM_NAMES(ControlType, "KeyboardAndMouse", "Gamepad", "Touchscreen")

// The first-person controller: walking, running, crouching on the breath input, looking, head
// bob with footsteps, and the death push.
class PlayerMovement : public sb::Script {
public:
    ControlType controlType = ControlType::KeyboardAndMouse;

    // May be left empty: Start then looks for one on the same object.
    sb::Ref<BreathController> breathController;

    // Rewritten by BreathController during play, so it is not a constant setting.
    float walkSpeed = 5;
    float runSpeed = 8;

    float crouchSpeed = 2.5f;
    float crouchHeight = 1;
    float standHeight = 2;
    float crouchTransitionSpeed = 10;

    sb::KeyCode runKey = sb::KeyCode::LeftShift;
    sb::Ref<MobileHoldButton> mobileRunButton;

    sb::Ref<sb::Camera> playerCamera;
    float mouseSensitivity = 100;
    float gamepadSensitivity = 200;
    float touchSensitivity = 20;

    sb::Asset<sb::AudioClip> deathSound;
    // Set by Die(); while true, Update and FixedUpdate do nothing.
    bool isDead = false;

    float bobFrequency = 10;
    float bobAmplitude = 0.05f;
    float bobSmoothness = 10;
    float runBobMultiplier = 1.5f;

    std::vector<sb::Asset<sb::AudioClip>> footstepSounds;
    float footstepVolume = 0.5f;

    sb::Ref<sb::OnScreenStick> virtualJoystick;

    void Start() override;
    void Update() override;
    void FixedUpdate() override;

    void Die();

    static void describe(sb::TypeBuilder<PlayerMovement>& t);

private:
    void HandleInputState();
    void HandleCrouchHeight();
    void HandleRotation();
    void HandleHeadBobAndSounds();
    void HandleMovement();
    void PlayFootstepSound();
    float GetHorizontalInput() const;
    float GetVerticalInput() const;
    bool BreathInputHeld() const;
    bool RunInputHeld() const;

    sb::Ref<sb::Rigidbody> rb;
    sb::Ref<sb::CapsuleCollider> playerCollider;
    sb::Ref<sb::AudioSource> audioSource;
    // Camera pitch in degrees, kept within -90 to 90.
    float xRotation = 0;
    // Chosen in Update, applied in FixedUpdate.
    float currentSpeed = 0;
    bool isRunning = false;
    bool isCrouching = false;
    float defaultCamY = 0;
    // Camera height before the bob is added; eased between standing and crouched.
    float currentCamBaseY = 0;
    float bobTimer = 0;
    // True from a footstep until the bob rises again, so one dip makes one sound.
    bool hasStepped = false;
};

}  // namespace game
