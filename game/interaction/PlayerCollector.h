#pragma once
#include "engine/core/Component.h"
#include "engine/core/Tags.h"
#include "engine/data/FieldTraits.h"
#include "engine/input/KeyCode.h"

namespace sb {
class Collider;
struct RaycastHit;
}  // namespace sb

namespace game {

class SimpleInventory;

// The interaction probe: a sphere swept forward from the player each frame finds what can be
// used; the prompt shows while it is in reach and the interact input acts on it.
class PlayerCollector : public sb::Script {
public:
    float interactDistance = 2.5f;
    float sphereCastRadius = 0.3f;
    sb::LayerMask interactLayer;
    sb::KeyCode interactKey = sb::KeyCode::E;

    sb::Ref<sb::GameObject> promptPC;
    sb::Ref<sb::GameObject> promptMobile;

    void Start() override;
    void Update() override;

    // The on-screen interact button.
    void DoCollectAction();

    static void describe(sb::TypeBuilder<PlayerCollector>& t);

private:
    bool Sweep(sb::RaycastHit& hit) const;
    void CheckInteractionLoop();
    void TryInteract();
    bool IsInteractable(sb::Collider* col) const;
    // Finds the first kind that can be used on the object and, when `use` is set, uses it.
    static bool Dispatch(sb::GameObject* target, bool use);
    void HidePrompts();

    sb::Ref<SimpleInventory> inventory;
    sb::Ref<sb::GameObject> currentPrompt;
};

}  // namespace game
