/*
 * Opens and shuts a pair of optional doors, one use at a time. Start records the rest and open
 * rotations, Interact asks for the opposite of isOpen, and MoveDoors plays the sound and turns
 * both doors over several frames. While it runs, isAnimating makes Interact ignore further uses.
 */
#include "game/furniture/SimpleContainer.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/data/TypeRegistry.h"
#include "game/furniture/HingedDoors.h"

using namespace sb;

namespace game {

void SimpleContainer::describe(TypeBuilder<SimpleContainer>& t) {
    t.heading("Configuração das Portas");
    t.field("leftDoor", &SimpleContainer::leftDoor);
    t.field("rightDoor", &SimpleContainer::rightDoor);
    t.field("doorOpenAngle", &SimpleContainer::doorOpenAngle);
    t.field("doorSpeed", &SimpleContainer::doorSpeed);
    t.field("rotationAxis", &SimpleContainer::rotationAxis).tooltip("Eixo de rotação: (0,1,0) é Y, (0,0,1) é Z");
    t.heading("Áudio");
    t.field("doorSound", &SimpleContainer::doorSound);
    t.state("isOpen", &SimpleContainer::isOpen);
    t.state("isAnimating", &SimpleContainer::isAnimating);
    t.state("initialLeftRot", &SimpleContainer::initialLeftRot);
    t.state("initialRightRot", &SimpleContainer::initialRightRot);
    t.state("openLeftRot", &SimpleContainer::openLeftRot);
    t.state("openRightRot", &SimpleContainer::openRightRot);
    t.method("Interact", &SimpleContainer::Interact);
}

static ComponentType<SimpleContainer> registration("SimpleContainer");

void SimpleContainer::Start() {
    // Whatever pose the doors have at the start is taken as closed, matching isOpen being false.
    recordDoor(leftDoor.get(), DoorSide::Left, rotationAxis, doorOpenAngle, initialLeftRot, openLeftRot);
    recordDoor(rightDoor.get(), DoorSide::Right, rotationAxis, doorOpenAngle, initialRightRot, openRightRot);
}

void SimpleContainer::Interact() {
    if (isAnimating) return;
    startRoutine(MoveDoors(!isOpen));
}

// Each step turns the doors from where they stand by the move's progress so far, so they close in
// on the target and land on it in the step in which the progress reaches 1.
Routine SimpleContainer::MoveDoors(bool opening) {
    // Holds the state being moved to, not the one reached; isAnimating tells whether the doors are
    // still on their way.
    isOpen = opening;
    isAnimating = true;
    if (doorSound) doorSound->play();
    float t = 0;
    do {
        // At 120 degrees, doorSpeed 2 and frames of 0.125 s, a door opening from rest stands at
        // 30, 75, 108.75 and then 120 degrees.
        t += doorSpeed * Time::deltaTime();
        closeInOn(leftDoor.get(), opening ? openLeftRot : initialLeftRot, t);
        closeInOn(rightDoor.get(), opening ? openRightRot : initialRightRot, t);
        co_await nextFrame();
    } while (t < 1);
    isAnimating = false;
}

}  // namespace game
