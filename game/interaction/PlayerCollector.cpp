/*
 * Sweeps a sphere forward each frame and shows the prompt for the current input mode while the
 * object hit is usable. The key on PC, or the on-screen button through DoCollectAction, ends in
 * TryInteract, which sweeps again and uses what that sweep finds. Both the test and the use go
 * through Dispatch, so the prompt and the action agree on what counts as usable.
 */
#include "game/interaction/PlayerCollector.h"

#include "engine/core/GameObject.h"
#include "engine/data/TypeRegistry.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/furniture/HidingSpot.h"
#include "game/furniture/SimpleContainer.h"
#include "game/furniture/WardrobeTrap.h"
#include "game/interaction/CollectableItem.h"
#include "game/interaction/SimpleInventory.h"
#include "game/puzzles/CardSlot.h"
#include "game/puzzles/LeverSlot.h"
#include "game/puzzles/SafeObject.h"

using namespace sb;

namespace game {

void PlayerCollector::describe(TypeBuilder<PlayerCollector>& t) {
    t.heading("Configuração de Interação");
    t.field("interactDistance", &PlayerCollector::interactDistance).tooltip("Distância máxima para alcançar objetos.");
    t.field("sphereCastRadius", &PlayerCollector::sphereCastRadius)
        .tooltip("Espessura do raio (ajuda a pegar itens pequenos no mobile).");
    t.field("interactLayer", &PlayerCollector::interactLayer)
        .tooltip("Quais layers o raio pode acertar (ex: Default, Interactable).");
    t.field("interactKey", &PlayerCollector::interactKey).tooltip("Tecla de interação no PC.");
    t.heading("UI Avisos (Prompts)");
    t.field("promptPC", &PlayerCollector::promptPC).tooltip("Texto 'Pressione E' para PC.");
    t.field("promptMobile", &PlayerCollector::promptMobile).tooltip("Ícone de Mãozinha para Mobile.");
    t.method("DoCollectAction", &PlayerCollector::DoCollectAction);
}

static ComponentType<PlayerCollector> registration("PlayerCollector");

void PlayerCollector::Start() {
    // The inventory may be absent: the later uses test for null. The sweep then still runs, but no
    // prompt is chosen and the key does nothing, because both depend on the inventory's input
    // mode.
    inventory = SimpleInventory::Instance;
    HidePrompts();
}

void PlayerCollector::Update() {
    bool panelOpen = inventory && inventory->inventoryPanel && inventory->inventoryPanel->activeSelf();
    // Hiding must come before the return: the return skips CheckInteractionLoop, so a prompt shown
    // in the previous frame would otherwise stay on screen.
    if (panelOpen || Input::pointerVisible()) {
        HidePrompts();
        return;
    }
    if (inventory) currentPrompt = inventory->currentInputMode == InputMode::PC ? promptPC : promptMobile;
    CheckInteractionLoop();
}

void PlayerCollector::DoCollectAction() { TryInteract(); }

bool PlayerCollector::Sweep(RaycastHit& hit) const {
    return Physics::sphereCast(transform()->position(), sphereCastRadius, transform()->forward(), interactDistance, hit,
                               interactLayer);
}

void PlayerCollector::CheckInteractionLoop() {
    RaycastHit hit;
    if (Sweep(hit) && IsInteractable(hit.collider)) {
        if (currentPrompt) currentPrompt->setActive(true);
        // In Mobile mode the key is ignored here and the button calls DoCollectAction instead. A
        // successful use hides the prompts, and the next frame's sweep shows one again if the
        // object is still usable.
        if (inventory && inventory->currentInputMode == InputMode::PC && Input::getKeyDown(interactKey)) TryInteract();
    } else {
        HidePrompts();
    }
}

namespace {
// A kind found on the hit object: used when asked to be.
template <class Kind>
bool offer(Kind* kind, void (Kind::*operation)(), bool use) {
    // The result says whether the kind is present, not whether its operation achieved anything.
    // Dispatch relies on this to stop at the first match: for an object with a LeverSlot and a
    // CardSlot, the collectable offer returns false, the lever offer returns true, and the card
    // slot is not looked up.
    if (!kind) return false;
    if (use) (kind->*operation)();
    return true;
}
}  // namespace

// The kinds that can be used, in the order they are tried; the first found on the hit object is
// the only one called (switched off or not). A hiding spot is also found on the object's parents.
bool PlayerCollector::Dispatch(GameObject* target, bool use) {
    return offer(target->getComponent<CollectableItem>(), &CollectableItem::Collect, use) ||
           offer(target->getComponent<LeverSlot>(), &LeverSlot::Interact, use) ||
           offer(target->getComponent<CardSlot>(), &CardSlot::Interact, use) ||
           offer(target->getComponent<SafeObject>(), &SafeObject::Interact, use) ||
           offer(target->getComponent<WardrobeTrap>(), &WardrobeTrap::Interact, use) ||
           offer(target->getComponent<SimpleContainer>(), &SimpleContainer::Interact, use) ||
           offer(target->getComponentInParent<HidingSpot>(), &HidingSpot::Interact, use);
}

bool PlayerCollector::IsInteractable(Collider* col) const { return col && Dispatch(col->gameObject(), false); }

void PlayerCollector::TryInteract() {
    // A fresh sweep makes the target the one in reach at this moment, so no collider has to be
    // kept from an earlier frame.
    RaycastHit hit;
    if (!Sweep(hit)) return;
    if (Dispatch(hit.collider->gameObject(), true)) HidePrompts();
}

void PlayerCollector::HidePrompts() {
    if (promptPC) promptPC->setActive(false);
    if (promptMobile) promptMobile->setActive(false);
}

}  // namespace game
