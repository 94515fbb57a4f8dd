/*
 * Keeps the collected items in pick-up order and mirrors them as slots in a panel. AddItem changes
 * only the list; the slots are rebuilt from it when the panel opens and when an item is removed
 * while it is open. ToggleInventory and CloseInventoryUI share the isOpen flag, and opening
 * records the pointer lock that closing puts back.
 */
#include "game/interaction/SimpleInventory.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/data/TypeRegistry.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

using namespace sb;

namespace game {

void SimpleInventory::describe(TypeBuilder<SimpleInventory>& t) {
    t.heading("Configuração de Input");
    t.field("currentInputMode", &SimpleInventory::currentInputMode);
    t.field("pcInventoryKey", &SimpleInventory::pcInventoryKey);
    t.field("joystickInventoryButton", &SimpleInventory::joystickInventoryButton);
    t.heading("UI do Inventário");
    t.field("inventoryPanel", &SimpleInventory::inventoryPanel);
    t.field("mobileButton", &SimpleInventory::mobileButton);
    t.field("itemsGrid", &SimpleInventory::itemsGrid);
    t.field("itemSlotPrefab", &SimpleInventory::itemSlotPrefab);
    // This list and the icon list below are built from the same records in the same order, so
    // entry i of one belongs to entry i of the other.
    t.stateFn("collectedItems", [](const SimpleInventory& inv) {
        std::vector<std::string> names;
        for (auto& item : inv.collectedItems) names.push_back(item.name);
        return names;
    });
    t.stateFn("collectedIcons", [](const SimpleInventory& inv) {
        std::vector<Asset<Texture>> icons;
        for (auto& item : inv.collectedItems) icons.push_back(item.icon);
        return icons;
    });
    t.state("isOpen", &SimpleInventory::isOpen);
    t.state("wasCursorLocked", &SimpleInventory::wasCursorLocked);
    t.method("ToggleInventory", &SimpleInventory::ToggleInventory);
    t.method("CloseInventoryUI", &SimpleInventory::CloseInventoryUI);
}

static ComponentType<SimpleInventory> registration("SimpleInventory");

// Done in Awake so that scripts reading Instance in their Start, as PlayerCollector does, find it
// set.
void SimpleInventory::Awake() { Instance = this; }

void SimpleInventory::Start() {
    if (mobileButton) mobileButton->setActive(currentInputMode == InputMode::Mobile);
    if (inventoryPanel) inventoryPanel->setActive(false);
    isOpen = false;
}

void SimpleInventory::Update() {
    if (currentInputMode != InputMode::PC) return;
    if (Input::getKeyDown(pcInventoryKey) || Input::getKeyDown(joystickInventoryButton)) ToggleInventory();
}

void SimpleInventory::AddItem(std::string itemName, Asset<Texture> itemIcon) {
    // The name is copied because the log line below still needs it, while the icon can be moved.
    // Duplicate names are kept as separate records.
    collectedItems.push_back({itemName, std::move(itemIcon)});
    Log::info("Item coletado: " + itemName);
}

bool SimpleInventory::HasItem(const std::string& itemName) const {
    for (auto& item : collectedItems)
        if (item.name == itemName) return true;
    return false;
}

void SimpleInventory::RemoveItem(std::string itemName) {
    // Removes the first match only: from key, card, key, removing key leaves card, key. An unknown
    // name changes nothing and logs nothing.
    for (auto it = collectedItems.begin(); it != collectedItems.end(); ++it) {
        if (it->name != itemName) continue;
        collectedItems.erase(it);
        if (isOpen) RefreshOpenPanel();
        Log::info("Item removido: " + itemName);
        // Leaving the loop here is required, because erase has invalidated the iterator that the
        // loop would advance.
        return;
    }
}

void SimpleInventory::ToggleInventory() {
    bool wasOpen = isOpen;
    isOpen = !isOpen;
    if (wasOpen) CloseInventory();
    else OpenInventory();
}

void SimpleInventory::CloseInventoryUI() {
    // Set outright, not flipped, so a call on a closed panel leaves it closed.
    isOpen = false;
    CloseInventory();
}

GameObject* SimpleInventory::RebuildSlots() {
    if (!itemsGrid) return nullptr;
    for (Transform* child : itemsGrid->children()) scene()->destroy(child->gameObject());
    GameObject* first = nullptr;
    // Tested after the old slots are destroyed, so without a prefab the grid ends up empty.
    if (!itemSlotPrefab) return nullptr;
    for (auto& item : collectedItems) {
        GameObject* slot = instantiate(itemSlotPrefab, itemsGrid.get());
        if (!slot) continue;
        if (Text* label = slot->getComponentInChildren<Text>()) label->text = item.name;
        for (Image* image : slot->getComponentsInChildren<Image>())
            if (image->gameObject()->name() == "IconImage") image->sprite = item.icon;
        // This is the first slot actually made, which may belong to a later item if an earlier
        // instantiation gave nothing.
        if (!first) first = slot;
    }
    return first;
}

void SimpleInventory::OpenInventory() {
    if (inventoryPanel) inventoryPanel->setActive(true);
    GameObject* first = RebuildSlots();
    wasCursorLocked = Input::pointerLocked();
    Input::freePointer();
    // With no slot made, the event system's selection is left as it was.
    if (first) {
        if (EventSystem* events = EventSystem::current()) events->setSelected(first);
    }
}

// Repeats the opening steps but leaves wasCursorLocked alone. The pointer is already free while
// the panel is open, so recording its state now would store false and closing would no longer
// restore the lock.
void SimpleInventory::RefreshOpenPanel() {
    if (inventoryPanel) inventoryPanel->setActive(true);
    GameObject* first = RebuildSlots();
    Input::freePointer();
    if (first) {
        if (EventSystem* events = EventSystem::current()) events->setSelected(first);
    }
}

void SimpleInventory::CloseInventory() {
    if (inventoryPanel) inventoryPanel->setActive(false);
    if (wasCursorLocked) Input::lockPointer();
}

}  // namespace game
