/*
 * Runs a breath meter once per frame and drives movement, sound and screen effects from it. Update
 * picks one of two paths: ProcessHoldingBreath drains the meter, slows and silences the player and
 * builds up stealth, while ProcessRecovery undoes that and refills. UpdateVignette runs last, so
 * it sees the meter as this frame left it. The isExhausted flag links the two paths: draining to
 * zero sets it, and only a full refill clears it. Start must run first, since recovery writes back
 * the speed and footstep volume recorded there.
 */
#include "game/player/BreathController.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/data/TypeRegistry.h"
#include "engine/input/Input.h"
#include "engine/render/PostProcess.h"
#include "game/interaction/SimpleInventory.h"
#include "game/player/MobileHoldButton.h"
#include "game/player/PlayerMovement.h"

using namespace sb;

namespace game {

void BreathController::describe(TypeBuilder<BreathController>& t) {
    t.heading("Configuração de Fôlego");
    t.field("maxBreath", &BreathController::maxBreath);
    t.field("recoveryRate", &BreathController::recoveryRate);
    t.field("depletionRate", &BreathController::depletionRate);
    t.heading("Configuração de Furtividade");
    t.field("stealthDelay", &BreathController::stealthDelay)
        .tooltip("Tempo (em segundos) segurando o botão até ficar invisível pro monstro.");
    t.heading("Configuração de Movimento");
    t.field("playerMovement", &BreathController::playerMovement);
    t.field("stealthSpeed", &BreathController::stealthSpeed);
    t.heading("Input");
    t.field("pcKey", &BreathController::pcKey);
    t.field("mobileButton", &BreathController::mobileButton);
    t.heading("Efeitos Visuais");
    t.field("postProcessVolume", &BreathController::postProcessVolume);
    t.heading("Áudio (Novo)");
    t.field("heartbeatSource", &BreathController::heartbeatSource);
    t.field("heartbeatClip", &BreathController::heartbeatClip);
    t.field("maxHeartRate", &BreathController::maxHeartRate).range(1, 3);
    t.hiddenField("isHoldingBreath", &BreathController::isHoldingBreath);
    t.state("currentBreath", &BreathController::currentBreath);
    t.state("inventory", &BreathController::inventory);
    t.state("originalSpeed", &BreathController::originalSpeed);
    t.state("originalFootstepVol", &BreathController::originalFootstepVol);
    t.state("holdTimer", &BreathController::holdTimer);
    t.state("isExhausted", &BreathController::isExhausted);
    // Reads the live effect at each call and reports 0 when there is no vignette.
    t.stateFn("vignetteIntensity", [](const BreathController& b) {
        const Vignette* v = b.vignetteSetting();
        return v ? v->intensity : 0.0f;
    });
}

static ComponentType<BreathController> registration("BreathController");

void BreathController::Start() {
    inventory = SimpleInventory::Instance;
    currentBreath = maxBreath;
    if (playerMovement) {
        // These are the values recovery restores, so they have to be read before the first hold
        // overwrites them with stealthSpeed and 0.
        originalSpeed = playerMovement->walkSpeed;
        originalFootstepVol = playerMovement->footstepVolume;
    }
    if (postProcessVolume) {
        // The volume's own copy, so the shared profile asset stays as it is.
        if (postProcessVolume->profile()->vignette()) vignetteVolume = postProcessVolume;
    }
    if (!heartbeatSource) heartbeatSource = gameObject()->addComponent<AudioSource>();
    if (heartbeatSource) {
        heartbeatSource->clip = heartbeatClip;
        heartbeatSource->loop = true;
        // Playback belongs to ProcessHoldingBreath, which starts the loop on the first held frame.
        heartbeatSource->playOnStart = false;
    }
}

Vignette* BreathController::vignetteSetting() const {
    return vignetteVolume ? vignetteVolume->profile()->vignette() : nullptr;
}

bool BreathController::InputPressed() const {
    // The input mode is read from the inventory, so without one neither the key nor the on-screen
    // button can hold the breath.
    if (!inventory) return false;
    if (inventory->currentInputMode == InputMode::PC) return Input::getKey(pcKey);
    return mobileButton && mobileButton->isHeld;
}

void BreathController::Update() {
    // At time scale 0 the whole step is skipped, so the meter, heartbeat and vignette stay as the
    // last running frame left them.
    if (Time::timeScale() == 0) return;
    if (InputPressed() && currentBreath > 0 && !isExhausted) ProcessHoldingBreath();
    else ProcessRecovery();
    UpdateVignette();
}

void BreathController::ProcessHoldingBreath() {
    float dt = Time::deltaTime();
    if (playerMovement) {
        playerMovement->footstepVolume = 0;
        playerMovement->walkSpeed = stealthSpeed;
    }
    currentBreath -= dt * depletionRate;
    if (heartbeatSource) {
        // Started only when silent, so the loop is not restarted on each held frame.
        if (!heartbeatSource->isPlaying()) heartbeatSource->play();
        // The pitch rises linearly as the meter empties: with maxHeartRate 2.5 and 5 of 10 breath
        // left it is 1 + 1.5 * 0.5 = 1.75.
        heartbeatSource->pitch = 1 + (maxHeartRate - 1) * (1 - currentBreath / maxBreath);
    }
    holdTimer += dt;
    if (holdTimer >= stealthDelay) {
        if (!isHoldingBreath) Log::info("<color=green>Furtividade ATIVADA!</color>");
        isHoldingBreath = true;
    }
    // Comes after the stealth step so that an empty meter wins: even if the delay was reached in
    // this same frame, isHoldingBreath ends up false.
    if (currentBreath <= 0) {
        currentBreath = 0;
        isHoldingBreath = false;
        holdTimer = 0;
        isExhausted = true;
        Log::info("<color=red>Sem ar! Jogador EXAUSTO!</color>");
    }
}

void BreathController::ProcessRecovery() {
    if (heartbeatSource && heartbeatSource->isPlaying()) {
        heartbeatSource->stop();
        heartbeatSource->pitch = 1;
    }
    isHoldingBreath = false;
    holdTimer = 0;
    if (playerMovement) {
        // Written on each recovering frame, so a speed set elsewhere lasts only until the next
        // Update.
        playerMovement->walkSpeed = originalSpeed;
        playerMovement->footstepVolume = originalFootstepVol;
    }
    currentBreath += Time::deltaTime() * recoveryRate;
    // Exhaustion ends only here. At the default rates an empty meter needs 10 / 2 = 5 seconds, and
    // the input is ignored until then.
    if (currentBreath >= maxBreath) {
        currentBreath = maxBreath;
        isExhausted = false;
    }
}

void BreathController::UpdateVignette() {
    Vignette* v = vignetteSetting();
    if (!v) return;
    float dt = Time::deltaTime();
    bool on = InputPressed() || isHoldingBreath || isExhausted;
    if (on) {
        // The target goes from 0.45 at a full meter to 0.65 at an empty one; half full gives 0.55.
        v->intensity = math::ease(v->intensity, 0.45f + 0.2f * (1 - currentBreath / maxBreath), 5, dt);
        // With a maximum of 10, red starts below 3, but after exhaustion it stays until the meter
        // is full again.
        bool red = currentBreath < 0.3f * maxBreath || isExhausted;
        v->color = math::ease(v->color, red ? Color::red() : Color::black(), 2, dt);
    } else {
        v->intensity = math::ease(v->intensity, 0, 2, dt);
    }
}

}  // namespace game
