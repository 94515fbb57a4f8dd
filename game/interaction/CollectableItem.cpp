/*
 * Moves an item from the level into the inventory: Collect hands its name and icon to
 * SimpleInventory, plays the sound and destroys the object. The pending destruction also serves as
 * the mark that the item is already taken.
 */
#include "game/interaction/CollectableItem.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/data/TypeRegistry.h"
#include "game/interaction/SimpleInventory.h"

using namespace sb;

namespace game {

void CollectableItem::describe(TypeBuilder<CollectableItem>& t) {
    t.heading("Dados do Item");
    t.field("itemName", &CollectableItem::itemName);
    t.field("itemIcon", &CollectableItem::itemIcon).tooltip("A imagem que aparecerá no inventário");
    t.heading("Áudio");
    t.field("collectSound", &CollectableItem::collectSound);
    t.field("volume", &CollectableItem::volume).range(0, 1);
    t.method("Collect", &CollectableItem::Collect);
}

static ComponentType<CollectableItem> registration("CollectableItem");

void CollectableItem::Collect() {
    // Already taken this frame (the object goes at the end of it): a second call must not add
    // the item twice.
    if (gameObject()->isDestroyPending()) return;
    SimpleInventory* inventory = SimpleInventory::Instance.get();
    // Returning before anything is changed leaves the item in the level, so it can still be
    // collected later.
    if (!inventory) {
        Log::error("SimpleInventory não encontrado na cena!");
        return;
    }
    inventory->AddItem(itemName, itemIcon);
    // Played at a position and not through a source on this object, because the object is
    // destroyed next.
    if (collectSound) AudioSource::playClipAtPoint(collectSound, transform()->position(), volume);
    scene()->destroy(gameObject());
}

}  // namespace game
