/*
 * Moves a door model from its starting place to an offset one and switches a status light. Start
 * records both end points, so it has to run before OpenVault; the routine that OpenVault starts
 * then interpolates between them, one step per frame.
 */
#include "game/puzzles/FinalVaultDoor.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/data/TypeRegistry.h"
#include "engine/render/Light.h"

using namespace sb;

namespace game {

void FinalVaultDoor::describe(TypeBuilder<FinalVaultDoor>& t) {
    t.heading("Configuração Visual");
    t.field("doorModel", &FinalVaultDoor::doorModel);
    t.field("statusLight", &FinalVaultDoor::statusLight);
    t.heading("Movimento");
    t.field("moveOffset", &FinalVaultDoor::moveOffset).tooltip("Para onde a porta vai? (Ex: Y=3 para subir, X=2 para deslizar)");
    t.field("animationSpeed", &FinalVaultDoor::animationSpeed);
    t.state("closedPos", &FinalVaultDoor::closedPos);
    t.state("openPos", &FinalVaultDoor::openPos);
    t.state("isOpen", &FinalVaultDoor::isOpen);
    t.method("OpenVault", &FinalVaultDoor::OpenVault);
}

static ComponentType<FinalVaultDoor> registration("FinalVaultDoor");

void FinalVaultDoor::Start() {
    if (doorModel) {
        closedPos = doorModel->position();
        openPos = closedPos + moveOffset;
    }
    if (statusLight) statusLight->color = Color::red();
}

void FinalVaultDoor::OpenVault() {
    if (isOpen) return;
    // Set before the routine starts, so a second call during the slide cannot start another
    // animation.
    isOpen = true;
    if (statusLight) statusLight->color = Color::green();
    startRoutine(AnimateDoor());
}

// Always between the places recorded at the start, whatever moved the door since.
Routine FinalVaultDoor::AnimateDoor() {
    float progress = 0;
    do {
        // The slide lasts 1 / animationSpeed seconds: a speed of 0.5 takes two. The speed must be
        // above zero for the loop to end.
        progress += Time::deltaTime() * animationSpeed;
        // The last step usually passes 1, so clamping makes the door stop exactly at openPos.
        if (doorModel) doorModel->setPosition(closedPos + (openPos - closedPos) * std::clamp(progress, 0.0f, 1.0f));
        co_await nextFrame();
    } while (progress < 1);
}

}  // namespace game
