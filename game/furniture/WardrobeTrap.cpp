/*
 * Opens and shuts a wardrobe whose first opening throws out a corpse. Start records the door
 * rotations and holds the corpse's bodies still; Interact then starts the opening or closing
 * sequence, and both wait for SwingDoors to finish. The first opening plays the scare sound and
 * ends in Scare, which hands the corpse to physics. From then on hasScareHappened leaves a plain
 * pair of doors.
 */
#include "game/furniture/WardrobeTrap.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/data/TypeRegistry.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Animator.h"
#include "game/furniture/HingedDoors.h"

using namespace sb;

namespace game {

void WardrobeTrap::describe(TypeBuilder<WardrobeTrap>& t) {
    t.heading("Configuração das Portas");
    t.field("leftDoor", &WardrobeTrap::leftDoor);
    t.field("rightDoor", &WardrobeTrap::rightDoor);
    t.field("doorOpenAngle", &WardrobeTrap::doorOpenAngle);
    t.field("doorSpeed", &WardrobeTrap::doorSpeed);
    t.field("rotationAxis", &WardrobeTrap::rotationAxis).tooltip("Em qual eixo a porta gira? (0,1,0) é Y, (0,0,1) é Z.");
    t.heading("O Cadáver");
    t.field("corpseRootObject", &WardrobeTrap::corpseRootObject);
    t.field("corpsePelvisBone", &WardrobeTrap::corpsePelvisBone);
    t.field("corpseAnimator", &WardrobeTrap::corpseAnimator);
    t.field("ejectionForce", &WardrobeTrap::ejectionForce);
    t.field("pushDirection", &WardrobeTrap::pushDirection).tooltip("Para onde o corpo deve ser empurrado?");
    t.heading("Efeitos");
    t.field("scareSoundSource", &WardrobeTrap::scareSoundSource);
    t.state("isOpen", &WardrobeTrap::isOpen);
    t.state("hasScareHappened", &WardrobeTrap::hasScareHappened);
    t.state("isAnimating", &WardrobeTrap::isAnimating);
    t.state("initialLeftRot", &WardrobeTrap::initialLeftRot);
    t.state("initialRightRot", &WardrobeTrap::initialRightRot);
    t.state("openLeftRot", &WardrobeTrap::openLeftRot);
    t.state("openRightRot", &WardrobeTrap::openRightRot);
    t.state("allCorpseRb", &WardrobeTrap::allCorpseRb);
    t.method("Interact", &WardrobeTrap::Interact);
}

static ComponentType<WardrobeTrap> registration("WardrobeTrap");

void WardrobeTrap::Start() {
    recordDoor(leftDoor.get(), DoorSide::Left, rotationAxis, doorOpenAngle, initialLeftRot, openLeftRot);
    recordDoor(rightDoor.get(), DoorSide::Right, rotationAxis, doorOpenAngle, initialRightRot, openRightRot);
    if (corpseRootObject) {
        // The bodies are gathered once here, so one added to the corpse later would not be held or
        // released.
        for (Rigidbody* body : corpseRootObject->getComponentsInChildren<Rigidbody>()) allCorpseRb.emplace_back(body);
        // Kinematic bodies do not fall, so the corpse keeps its pose behind the doors until Scare.
        SetCorpseKinematic(true);
        if (corpseAnimator) corpseAnimator->setEnabled(true);
    }
    // Silences a source that is set to play on load, so it is first heard when the doors open.
    if (scareSoundSource) scareSoundSource->stop();
}

void WardrobeTrap::Interact() {
    // One swing at a time: a second use during a move is dropped, so isOpen cannot flip under a
    // running sequence.
    if (isAnimating) return;
    startRoutine(isOpen ? CloseDoorsSequence() : OpenDoorsSequence());
}

Routine WardrobeTrap::OpenDoorsSequence() {
    isAnimating = true;
    isOpen = true;
    // The sound starts with the doors, but the corpse is let go only after they are fully open.
    // The flag stays false until Scare sets it, so both tests in this routine agree.
    if (!hasScareHappened && scareSoundSource) scareSoundSource->play();
    co_await startRoutine(SwingDoors(true));
    if (!hasScareHappened) Scare();
    isAnimating = false;
}

Routine WardrobeTrap::CloseDoorsSequence() {
    isOpen = false;
    isAnimating = true;
    co_await startRoutine(SwingDoors(false));
    isAnimating = false;
}

Routine WardrobeTrap::SwingDoors(bool opening) {
    float timeElapsed = 0;
    do {
        // Unlike closeInOn, this interpolates between two fixed ends, so the speed is even: at 120
        // degrees, doorSpeed 2 and frames of 0.125 s, an opening door stands at 30, 60, 90 and
        // 120. Each swing therefore begins exactly at the recorded end, and a last step beyond 1
        // is clamped.
        timeElapsed += doorSpeed * Time::deltaTime();
        turnDoor(leftDoor.get(), opening ? initialLeftRot : openLeftRot, opening ? openLeftRot : initialLeftRot,
                 timeElapsed);
        turnDoor(rightDoor.get(), opening ? initialRightRot : openRightRot, opening ? openRightRot : initialRightRot,
                 timeElapsed);
        co_await nextFrame();
    } while (timeElapsed < 1);
}

void WardrobeTrap::Scare() {
    hasScareHappened = true;
    // The animator goes off first, since it would otherwise keep writing bone poses over the
    // physics.
    if (corpseAnimator) corpseAnimator->setEnabled(false);
    // Released before the push, because a kinematic body does not respond to an impulse.
    SetCorpseKinematic(false);
    if (corpsePelvisBone) {
        // The push turns with the wardrobe; its length does not matter, only ejectionForce does.
        Vec3 direction = math::normalized(transform()->rotation() * pushDirection);
        // A pushDirection of (0, 0, 5) pushes exactly as hard as (0, 0, 1). Only the pelvis is
        // pushed; the other bodies follow through whatever joins them to it.
        corpsePelvisBone->addImpulse(direction * ejectionForce);
    }
}

void WardrobeTrap::SetCorpseKinematic(bool state) {
    for (auto& body : allCorpseRb)
        if (body) body->setKinematic(state);
}

}  // namespace game
