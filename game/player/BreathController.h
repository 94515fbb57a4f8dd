#pragma once
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/data/FieldTraits.h"
#include "engine/input/KeyCode.h"

namespace sb {
class AudioSource;
class PostProcessVolume;
struct Vignette;
}  // namespace sb

namespace game {

class MobileHoldButton;
class PlayerMovement;
class SimpleInventory;

// Holding the breath: a meter that drains while held and refills otherwise, stealth after a
// short delay, exhaustion at an empty meter, a heartbeat that quickens and a vignette that closes.
class BreathController : public sb::Script {
public:
    float maxBreath = 10;
    float recoveryRate = 2;
    float depletionRate = 1;

    float stealthDelay = 1;

    sb::Ref<PlayerMovement> playerMovement;
    float stealthSpeed = 2;

    sb::KeyCode pcKey = sb::KeyCode::LeftShift;
    sb::Ref<MobileHoldButton> mobileButton;

    sb::Ref<sb::PostProcessVolume> postProcessVolume;

    sb::Ref<sb::AudioSource> heartbeatSource;
    sb::Asset<sb::AudioClip> heartbeatClip;
    float maxHeartRate = 2.5f;

    bool isHoldingBreath = false;

    void Start() override;
    void Update() override;

    static void describe(sb::TypeBuilder<BreathController>& t);

private:
    bool InputPressed() const;
    void ProcessHoldingBreath();
    void ProcessRecovery();
    void UpdateVignette();
    sb::Vignette* vignetteSetting() const;

    float currentBreath = 0;
    // The volume whose own profile held a vignette at start; the vignette is looked up through
    // it at each use, so nothing points into the profile across frames.
    sb::Ref<sb::PostProcessVolume> vignetteVolume;
    sb::Ref<SimpleInventory> inventory;
    float originalSpeed = 0;
    float originalFootstepVol = 0;
    float holdTimer = 0;
    bool isExhausted = false;
};

}  // namespace game
