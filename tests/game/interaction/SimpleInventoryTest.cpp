/*
 * Fills, opens, empties and closes the inventory, by direct calls and by scripted keys, pad
 * buttons and clicks, and compares the component's state, the slots under the grid and the log.
 * The slots are a snapshot: they are made when the panel opens and again when an item is removed
 * while it is open, but not when one is added. Opening also remembers whether the pointer was
 * locked and frees it, and closing puts that state back. Each test builds its own room, yet the
 * pointer and the time scale are program-wide, so tests that depend on them set them explicitly or
 * restore them.
 */
#include <gtest/gtest.h>

#include "engine/data/Assets.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/interaction/CollectableItem.h"
#include "tests/game/player/PlayerRoom.h"

using namespace sb;
using game::SimpleInventory;
using game::test::inputMode;
using game::test::PlayerRoom;
using game::test::scheme;
using game::test::set;
using game::test::state;

namespace {

bool panelOpen(PlayerRoom& room) { return room.find("Canvas/InventoryPanel")->activeSelf(); }

// The slots under the grid that stay after this frame: (label, icon path).
std::vector<std::pair<std::string, std::string>> slots(PlayerRoom& room) {
    std::vector<std::pair<std::string, std::string>> out;
    for (Transform* slot : room.find("Canvas/InventoryPanel/Grid")->transform()->children()) {
        // A rebuild marks the old slots for destruction, but they remain children of the grid
        // until that is carried out. Without this skip, a list read right after RemoveItem would
        // hold the old slots and the new ones together.
        if (slot->gameObject()->isDestroyPending()) continue;
        Text* label = slot->find("Label")->gameObject()->getComponent<Text>();
        Image* icon = slot->find("IconImage")->gameObject()->getComponent<Image>();
        // An item added with a null icon leaves the sprite empty, which the expected lists write
        // as "".
        out.emplace_back(label->text, icon->sprite ? icon->sprite->path : "");
        // Checked for each slot kept, so a test that reads the list also proves that the slot's
        // own Image was not given the icon by mistake.
        EXPECT_FALSE(slot->gameObject()->getComponent<Image>()->sprite) << "only the IconImage takes the icon";
    }
    return out;
}

using Slots = std::vector<std::pair<std::string, std::string>>;

}  // namespace

// Two items share a name but not an icon, which makes it visible which of them a removal takes.
TEST(SimpleInventory, NamesMatchExactlyAndRemovalTakesTheEarliest) {
    PlayerRoom room;
    SimpleInventory* inventory = room.inventory();
    EXPECT_FALSE(inventory->HasItem("Chave")) << "empty";
    auto key = Assets::load<Texture>("icons/key.png");
    auto card = Assets::load<Texture>("icons/card.png");
    inventory->AddItem("Chave", key);
    inventory->AddItem("Cartão", card);
    // The null icon marks the second "Chave". After one removal the list shows {"Chave", ""}, so
    // the one with icons/key.png, added first, is the one that went.
    inventory->AddItem("Chave", nullptr);

    // The misses each differ from a held name in one respect: letter case, a space at either end,
    // or a missing accent. The empty name matches nothing either.
    const std::pair<const char*, bool> queries[] = {
        {"Chave", true}, {"Cartão", true}, {"chave", false}, {"CHAVE", false},
        {"Chave ", false}, {" Chave", false}, {"Cartao", false}, {"", false},
    };
    for (auto& [name, held] : queries) EXPECT_EQ(inventory->HasItem(name), held) << '"' << name << '"';

    inventory->RemoveItem("chave");
    inventory->RemoveItem("Lanterna");
    // Only the prefix is counted, so a removal logged under whatever name would make this fail.
    EXPECT_EQ(room.log().count("Item removido: "), 0) << "a name not held changes nothing and logs nothing";
    EXPECT_EQ(state(inventory, "collectedItems"), Json({"Chave", "Cartão", "Chave"}));

    inventory->RemoveItem("Chave");
    EXPECT_TRUE(inventory->HasItem("Chave")) << "one of the two is left";
    // The slots are built inside this call, so the list can be read without stepping a frame.
    inventory->ToggleInventory();
    EXPECT_EQ(slots(room), (Slots{{"Cartão", "icons/card.png"}, {"Chave", ""}})) << "the earliest went";
    inventory->RemoveItem("Chave");
    EXPECT_FALSE(inventory->HasItem("Chave"));
    EXPECT_EQ(state(inventory, "collectedItems"), Json({"Cartão"}));

    // Totals over the whole test: two additions and two successful removals of "Chave". The
    // attempts with "chave" and "Lanterna" add nothing to them.
    EXPECT_EQ(room.log().count("Item coletado: Chave"), 2);
    EXPECT_EQ(room.log().count("Item coletado: Cartão"), 1);
    EXPECT_EQ(room.log().count("Item removido: Chave"), 2);
    EXPECT_EQ(room.log().errorCount(), 0);
}

// The card is collected before the key, and a second "Cartão" follows without an icon, so sorting
// by name or merging equal names would break the expected list.
TEST(SimpleInventory, PanelListsSlotsInCollectionOrderAndSelectsTheFirst) {
    PlayerRoom room;
    room.step();
    EXPECT_FALSE(panelOpen(room)) << "closed when the level starts";
    room.get<game::CollectableItem>("Card")->Collect();
    room.get<game::CollectableItem>("Key")->Collect();
    room.inventory()->AddItem("Cartão", nullptr);
    room.play("0 key Q press");
    room.step();
    ASSERT_TRUE(panelOpen(room));
    Slots expected{{"Cartão", "icons/card.png"}, {"Chave", "icons/key.png"}, {"Cartão", ""}};
    EXPECT_EQ(slots(room), expected);
    GameObject* first = room.find("Canvas/InventoryPanel/Grid")->transform()->child(0)->gameObject();
    EXPECT_EQ(EventSystem::current()->selected(), first);
    EXPECT_TRUE(state(room.inventory(), "isOpen").get<bool>());

    // Closing and opening again makes every slot anew.
    room.play("0 key Q press\n0.1 key Q press");
    // The 0.2 s cover both presses: the one at 0 closes the panel and the one at 0.1 opens it
    // again.
    room.run(0.2);
    EXPECT_EQ(slots(room), expected);
    // Unlike slots(), childCount() also includes slots that wait for destruction. A count of 3,
    // not 6, shows that the first set has really left the grid.
    EXPECT_EQ(room.find("Canvas/InventoryPanel/Grid")->transform()->childCount(), 3);
    // The slot selected at the first opening is gone by now, so the selection has to be made again
    // on the new first slot.
    EXPECT_EQ(EventSystem::current()->selected(),
              room.find("Canvas/InventoryPanel/Grid")->transform()->child(0)->gameObject());
    EXPECT_EQ(room.log().errorCount(), 0);
}

// Opening and closing are paired across different inputs, because the remembered pointer state
// must not depend on which input opened the panel or which one closes it.
TEST(SimpleInventory, ClosingPutsBackThePointerItFound) {
    struct Case {
        const char* name;
        // The on-screen button's cases need the touch scheme and the Mobile mode; the others run
        // the room as it is.
        std::vector<Engine::FieldOverride> overrides;
        bool lockedBefore;
        const char* open;   // input script
        bool removeWhileOpen;
        const char* close;  // input script
    };
    const Case cases[] = {
        {"locked, the key twice", {}, true, "0 key Q press", false, "0 key Q press"},
        {"locked, the pad button, the close button", {}, true, "0 pad button 3 press", false,
         "0 click Canvas/InventoryPanel/Close"},
        {"locked, a removal while open", {}, true, "0 key Q press", true, "0 key Q press"},
        {"free, the key twice", {}, false, "0 key Q press", false, "0 key Q press"},
        {"free, the on-screen button twice", {scheme("Touchscreen"), inputMode("Mobile")}, false,
         "0 click Canvas/InventoryButton", false, "0 click Canvas/InventoryButton"},
        {"locked, the on-screen button, the close button", {scheme("Touchscreen"), inputMode("Mobile")}, true,
         "0 click Canvas/InventoryButton", true, "0 click Canvas/InventoryPanel/Close"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerRoom room(c.overrides);
        room.inventory()->AddItem("Chave", nullptr);
        room.inventory()->AddItem("Cartão", nullptr);
        room.step();
        // Set after the room has started and just before the panel opens, since this is the state
        // that opening will remember.
        if (c.lockedBefore) Input::lockPointer();
        else Input::freePointer();
        room.play(c.open);
        room.step(2);
        ASSERT_TRUE(panelOpen(room));
        EXPECT_FALSE(Input::pointerLocked());
        EXPECT_TRUE(Input::pointerVisible());
        if (c.removeWhileOpen) {
            // The rebuild must not remember the pointer afresh: it is free at this moment, and
            // closing would then leave it free in the cases that began with a lock.
            room.inventory()->RemoveItem("Chave");
            EXPECT_EQ(slots(room), (Slots{{"Cartão", ""}})) << "an open panel is rebuilt";
            EXPECT_FALSE(Input::pointerLocked());
        }
        room.play(c.close);
        room.step(2);
        EXPECT_FALSE(panelOpen(room));
        EXPECT_FALSE(state(room.inventory(), "isOpen").get<bool>());
        EXPECT_EQ(Input::pointerLocked(), c.lockedBefore);
        EXPECT_EQ(Input::pointerVisible(), !c.lockedBefore);
        EXPECT_EQ(room.log().errorCount(), 0);
    }
}

// Collecting stores the key at once but leaves the open list alone. Removing "Lanterna" then
// rebuilds the slots from all that is held, so the key appears in the same step in which the
// lantern goes.
TEST(SimpleInventory, AnItemCollectedWhileOpenWaitsForTheNextRebuild) {
    PlayerRoom room;
    room.step();
    room.get<game::CollectableItem>("Card")->Collect();
    room.inventory()->AddItem("Lanterna", nullptr);
    room.inventory()->ToggleInventory();
    room.get<game::CollectableItem>("Key")->Collect();
    // A full frame passes first, to show that the list is not refreshed by a later update either.
    room.step();
    EXPECT_EQ(slots(room), (Slots{{"Cartão", "icons/card.png"}, {"Lanterna", ""}}));
    room.inventory()->RemoveItem("Lanterna");
    EXPECT_EQ(slots(room), (Slots{{"Cartão", "icons/card.png"}, {"Chave", "icons/key.png"}}));
}

// With no slot to select, opening must leave the selection as it is instead of clearing it, while
// the pointer is freed as usual.
TEST(SimpleInventory, OpeningEmptyShowsThePanelAndKeepsTheSelection) {
    PlayerRoom room;
    room.step();
    GameObject* selected = room.find("Canvas/InventoryButton");
    // A selection is put in place first; with none, a cleared selection and an untouched one would
    // look the same.
    EventSystem::current()->setSelected(selected);
    Input::lockPointer();
    room.inventory()->ToggleInventory();
    EXPECT_TRUE(panelOpen(room));
    EXPECT_TRUE(slots(room).empty());
    EXPECT_FALSE(Input::pointerLocked());
    EXPECT_TRUE(Input::pointerVisible());
    EXPECT_EQ(EventSystem::current()->selected(), selected);
}

// Modes are exclusive for keys and pad: they work in PC mode and do nothing in Mobile mode, where
// the on-screen button is shown instead. The case with a time scale of 0 shows that the toggle
// does not wait for game time.
TEST(SimpleInventory, InputModeChoosesKeysOrTheOnScreenButton) {
    struct Case {
        const char* name;
        const char* mode;
        const char* script;
        float timeScale;
        bool opens;
    };
    const Case cases[] = {
        {"PC: Q", "PC", "0 key Q press", 1, true},
        {"PC: gamepad button 3", "PC", "0 pad button 3 press", 1, true},
        {"PC: Q while paused", "PC", "0 key Q press", 0, true},
        {"PC: another key", "PC", "0 key E press", 1, false},
        {"PC: Q held for frames toggles once", "PC", "0 key Q down", 1, true},
        {"Mobile: Q", "Mobile", "0 key Q press", 1, false},
        {"Mobile: gamepad button 3", "Mobile", "0 pad button 3 press", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerRoom room({inputMode(c.mode)});
        room.step();
        EXPECT_EQ(room.find("Canvas/InventoryButton")->activeSelf(), std::string(c.mode) == "Mobile");
        Time::setTimeScale(c.timeScale);
        room.play(c.script);
        room.step(5);
        EXPECT_EQ(panelOpen(room), c.opens);
        // One more frame matters for the held key: a toggle on each frame would flip the panel
        // between the two checks, so one of them would fail.
        room.step();
        EXPECT_EQ(panelOpen(room), c.opens) << "a key still held toggles nothing more";
        // Undoes the paused case, so the next room does not run at a scale of 0.
        Time::setTimeScale(1);
    }
}

// Whichever part is absent, the inventory still opens, closes and handles the pointer without
// logging an error; only the work that needs the part is left out.
TEST(SimpleInventory, MissingUiPartsSkipTheirStepsOnly) {
    struct Case {
        const char* name;
        std::vector<std::string> without;
        std::vector<Engine::FieldOverride> overrides;
        // How many slots the single item should yield. Without the panel reference the grid still
        // gets its slot; without the grid or the template there is nowhere to put one or nothing
        // to copy.
        size_t slots;
    };
    const Case cases[] = {
        {"no panel", {}, {set("Inventory", "SimpleInventory", "inventoryPanel", nullptr)}, 1},
        {"no grid", {}, {set("Inventory", "SimpleInventory", "itemsGrid", nullptr)}, 0},
        {"no slot template", {}, {set("Inventory", "SimpleInventory", "itemSlotPrefab", nullptr)}, 0},
        {"no event system", {"EventSystem"}, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerRoom room(PlayerRoom::without(c.without), c.overrides);
        room.step();
        room.inventory()->AddItem("Chave", nullptr);
        room.play("0 key Q press");
        room.step();
        EXPECT_TRUE(state(room.inventory(), "isOpen").get<bool>());
        // The grid is found by its path in the scene, not through the inventory's field, so it can
        // be counted even where that field is null.
        EXPECT_EQ(room.find("Canvas/InventoryPanel/Grid")->transform()->childCount(), int(c.slots));
        EXPECT_FALSE(Input::pointerLocked());
        EXPECT_TRUE(Input::pointerVisible());
        room.play("0 key Q press");
        room.step();
        EXPECT_FALSE(state(room.inventory(), "isOpen").get<bool>());
        // This test never locks the pointer itself: the lock expected here is the one already in
        // place when the first press came.
        EXPECT_TRUE(Input::pointerLocked()) << "the lock found at opening comes back";
        EXPECT_EQ(room.log().errorCount(), 0);
    }
}
