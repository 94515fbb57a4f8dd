/*
 * Registers the letter component with the type registry under its picture and text fields; the
 * behaviour around a letter lives in PlayerInspector.
 */
#include "game/interaction/InspectableItem.h"

#include "engine/data/TypeRegistry.h"

using namespace sb;

namespace game {

void InspectableItem::describe(TypeBuilder<InspectableItem>& t) {
    t.heading("UI a ser Mostrada");
    t.field("noteImage", &InspectableItem::noteImage);
    t.heading("Texto para Tradução (Opcional)");
    t.field("noteText", &InspectableItem::noteText);
}

static ComponentType<InspectableItem> registration("InspectableItem");

}  // namespace game
