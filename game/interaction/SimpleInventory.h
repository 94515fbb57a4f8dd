#pragma once
#include <string>
#include <vector>

#include "engine/core/ClassWide.h"
#include "engine/core/Component.h"
#include "engine/data/FieldTraits.h"
#include "engine/data/Template.h"
#include "engine/input/KeyCode.h"
#include "engine/render/Texture.h"

namespace game {

// How the level is played: keys polled (PC) or on-screen buttons calling the operations (Mobile).
enum class InputMode : int32_t { PC = 0, Mobile = 1 };
SB_ENUM_NAMES(InputMode, "PC", "Mobile")

// One item held: its name is its only key.
struct InventoryItemData {
    std::string name;
    sb::Asset<sb::Texture> icon;
};

// The level's inventory: the items picked up, in order, shown as slots in a panel.
class SimpleInventory : public sb::Script {
public:
    static inline sb::SceneInstance<SimpleInventory> Instance;

    InputMode currentInputMode = InputMode::PC;
    sb::KeyCode pcInventoryKey = sb::KeyCode::Q;
    sb::KeyCode joystickInventoryButton = sb::KeyCode::GamepadButton3;

    sb::Ref<sb::GameObject> inventoryPanel;
    sb::Ref<sb::GameObject> mobileButton;
    sb::Ref<sb::Transform> itemsGrid;
    sb::Asset<sb::Template> itemSlotPrefab;

    void Awake() override;
    void Start() override;
    void Update() override;

    void AddItem(std::string itemName, sb::Asset<sb::Texture> itemIcon);
    bool HasItem(const std::string& itemName) const;
    void RemoveItem(std::string itemName);
    void ToggleInventory();
    void CloseInventoryUI();


    static void describe(sb::TypeBuilder<SimpleInventory>& t);

private:
    void OpenInventory();
    void CloseInventory();
    void RefreshOpenPanel();
    // Destroys the old slots and makes one per record; returns the first one made.
    sb::GameObject* RebuildSlots();

    std::vector<InventoryItemData> collectedItems;
    bool isOpen = false;
    bool wasCursorLocked = false;
};

}  // namespace game
