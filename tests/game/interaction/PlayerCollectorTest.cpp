// The interaction probe: what its sweep offers, what the interact key does, and when it keeps
// still.
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/data/TypeRegistry.h"
#include "game/interaction/CollectableItem.h"
#include "game/interaction/PlayerCollector.h"
#include "game/interaction/SimpleInventory.h"
#include "game/puzzles/LeverSlot.h"
#include "tests/support/Harness.h"
#include "tests/support/Registry.h"

using namespace sb;
using sb::test::Harness;

namespace {

// The probe at 1 m height looking along +Z, an item ahead (its near face 0.2 m before itemZ),
// and a wall that the cases move in or out of the way. The pointer is locked, as in play.
std::string probeScene(const std::string& itemLayer, double wallZ, const std::string& inputMode = "PC",
                       double itemZ = 2) {
    // The input mode is set on the inventory alone; the probe's entry carries none. The wall is
    // 0.2 thick, so its near face lies 0.1 before wallZ: at 10 it is far out of reach, at 1.5 it
    // stands at 1.4, ahead of the item's face at 1.8.
    return R"({ "objects": [
      { "name": "Player", "position": [0, 1, 0], "components": [
          { "type": "PlayerCollector", "interactLayer": ["Walls", "Interactable"], "promptPC": "Prompt",
            "promptMobile": "PromptMobile" } ] },
      { "name": "Prompt" }, { "name": "PromptMobile" },
      { "name": "Systems", "components": [
          { "type": "SimpleInventory", "currentInputMode": ")" + inputMode + R"(", "inventoryPanel": "Panel" } ] },
      { "name": "Panel" },
      { "name": "Item", "layer": ")" + itemLayer + R"(", "position": [0, 1, )" + std::to_string(itemZ) + R"(], "components": [
          { "type": "BoxCollider", "size": [0.4, 0.4, 0.4] },
          { "type": "CollectableItem", "itemName": "Access Card" } ] },
      { "name": "Wall", "layer": "Walls", "position": [0, 1, )" + std::to_string(wallZ) + R"(], "components": [
          { "type": "BoxCollider", "size": [3, 3, 0.2] } ] } ] })";
}

// Counts the records in the inventory's field as the registry writes it out, so the tests need no
// accessor for it.
int itemCount(Harness& h) { return int(sb::test::fieldValue(h.get<game::SimpleInventory>("Systems"), "collectedItems").size()); }

}  // namespace

TEST(PlayerCollector, OffersAndCollectsWhatItsSweepMeetsFirst) {
    struct Case {
        const char* label;
        const char* itemLayer;
        double wallZ, itemZ;
        bool offered;
    } cases[] = {
        {"item in reach", "Interactable", 10, 2, true},
        {"a wall in front of it", "Interactable", 1.5, 2, false},
        {"item on a layer the probe does not see", "Default", 10, 2, false},
        {"near face just within 2.5 m and the radius", "Interactable", 10, 2.99, true},
        {"near face beyond 2.5 m and the radius", "Interactable", 10, 3.05, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        Harness h;
        ASSERT_EQ(h.loadSceneText(probeScene(c.itemLayer, c.wallZ, "PC", c.itemZ)), "");
        // Without a locked pointer the probe is suspended, and the cases that expect an offer
        // would fail.
        Input::lockPointer();
        h.step(2);
        EXPECT_EQ(h.find("Prompt")->activeSelf(), c.offered);
        EXPECT_FALSE(h.find("PromptMobile")->activeSelf());
        h.play("0 key E press");
        h.step(2);
        EXPECT_EQ(itemCount(h), c.offered ? 1 : 0);
        // A collected item is gone from the scene, while one that was not offered must still be
        // there after the key press.
        EXPECT_EQ(h.find("Item") == nullptr, c.offered);
        EXPECT_FALSE(h.find("Prompt")->activeSelf()) << "hidden after the pick-up, and nothing left to offer";
    }
}

// Each reason to keep still is tested alone: the panel is closed again before the pointer is
// freed. The item has to survive the first half, since the last step collects it.
TEST(PlayerCollector, KeepsStillWhileAPanelIsOpen) {
    Harness h;
    ASSERT_EQ(h.loadSceneText(probeScene("Interactable", 10)), "");
    Input::lockPointer();
    h.step(2);
    ASSERT_TRUE(h.find("Prompt")->activeSelf());

    // The inventory panel open: no prompt, the key does nothing.
    h.find("Panel")->setActive(true);
    h.play("0 key E press");
    h.step(2);
    EXPECT_FALSE(h.find("Prompt")->activeSelf());
    EXPECT_EQ(itemCount(h), 0);

    // A visible pointer (pause, game over) suspends it too; the on-screen button still acts.
    h.find("Panel")->setActive(false);
    Input::freePointer();
    h.step(2);
    EXPECT_FALSE(h.find("Prompt")->activeSelf());
    // Called directly, past the key and the pointer check, so it picks the item up although the
    // prompt is hidden.
    h.get<game::PlayerCollector>("Player")->DoCollectAction();
    h.step();
    EXPECT_EQ(itemCount(h), 1);
}

// The item is in reach, as the mobile prompt proves, so an empty inventory after the key press can
// only mean that the key was ignored.
TEST(PlayerCollector, MobileModeShowsItsOwnPromptAndIgnoresTheKey) {
    Harness h;
    ASSERT_EQ(h.loadSceneText(probeScene("Interactable", 10, "Mobile")), "");
    Input::lockPointer();
    h.step(2);
    EXPECT_TRUE(h.find("PromptMobile")->activeSelf());
    EXPECT_FALSE(h.find("Prompt")->activeSelf());
    h.play("0 key E press");
    h.step(2);
    EXPECT_EQ(itemCount(h), 0);
}

namespace {

// The kinds that were used, in scene order: a pick-up by the record it gave, a lever by its flip, a
// card slot by asking for its card, a safe by opening its panel, a piece of furniture by the
// motion it started.
std::vector<std::string> usedKinds(Harness& h) {
    // More than one kind can end up in the list. Comparing it whole therefore also catches a press
    // that used a second component besides the expected one.
    std::vector<std::string> used;
    if (itemCount(h) > 0) used.push_back("CollectableItem");
    // Counts a lever as used when it is down, which relies on the levers in these scenes starting
    // up.
    for (auto* lever : h.scene().findAll<game::LeverSlot>())
        if (!lever->isUp) used.push_back("LeverSlot");
    // The inventory is empty in these scenes, so using a card slot shows only as this logged
    // request.
    if (h.log().contains("Você não tem o item: ")) used.push_back("CardSlot");
    // The panel starts inactive and the inventory of that scene is not linked to it, which leaves
    // the safe to open it.
    if (h.find("Panel")->activeSelf()) used.push_back("SafeObject");
    // Goes by the field name instead of the type, so wardrobe, container and hiding spot are all
    // covered without a cast. Components lacking the field are skipped; write() here reads the
    // value out as JSON.
    for (auto& object : h.scene().objects())
        for (auto& c : object->components())
            if (const FieldInfo* moving = c->typeInfo()->field("isAnimating"); moving && moving->write(*c) == true)
                used.push_back(std::string(c->typeName()));
    return used;
}

}  // namespace

// The order of preference is pick-up, lever, card slot, safe, wardrobe, container, hiding spot.
// Each neighbouring pair is listed with the loser first, so taking the first component on the
// object would fail. Only the hiding spot is also looked for on the ancestors, and it still gives
// way to a container on the hit object.
TEST(PlayerCollector, UsesOnlyTheFirstKindOnTheHitObjectAndFindsAHidingSpotAbove) {
    const std::string box = R"({ "type": "BoxCollider", "size": [0.4, 0.4, 0.4] })";
    const std::string item = R"({ "type": "CollectableItem", "itemName": "Fuse" })";
    const std::string wardrobe = R"({ "type": "WardrobeTrap" })", container = R"({ "type": "SimpleContainer" })",
                      spot = R"({ "type": "HidingSpot" })";
    const std::string lever = R"({ "type": "LeverSlot", "hasHandle": true })", card = R"({ "type": "CardSlot" })",
                      safe = R"({ "type": "SafeObject", "keypadPanelUI": "Panel" })";
    // The hit object, carrying `kinds`, alone or below a parent and grandparent carrying `above`.
    auto target = [&](const std::string& kinds, const std::string& above = "") {
        // The kinds are appended straight after the box, so a caller starts them with a comma;
        // what goes into `above` opens its own array and must not.
        std::string hit = R"({ "name": "Target", "layer": "Interactable", "components": [)" + box + kinds + "] }";
        // Only the holder has a position, so the box is in the same place ahead of the probe in
        // both shapes. With `above` given, an empty object lies between, so a search that stopped
        // at the direct parent would miss the holder.
        if (above.empty()) return R"({ "name": "Holder", "position": [0, 1, 2], "children": [)" + hit + "] }";
        return R"({ "name": "Holder", "position": [0, 1, 2], "components": [)" + above +
               R"(], "children": [{ "name": "Leaf", "children": [)" + hit + "] }] }";
    };
    struct Case {
        const char* label;
        std::string object;
        std::vector<std::string> used;
    } cases[] = {
        {"a pick-up before a lever", target("," + lever + "," + item), {"CollectableItem"}},
        {"a lever before a card slot", target("," + card + "," + lever), {"LeverSlot"}},
        {"a card slot before a safe", target("," + safe + "," + card), {"CardSlot"}},
        {"a safe before a wardrobe", target("," + wardrobe + "," + safe), {"SafeObject"}},
        {"a pick-up before a wardrobe", target("," + item + "," + wardrobe), {"CollectableItem"}},
        {"a wardrobe before a container", target("," + container + "," + wardrobe), {"WardrobeTrap"}},
        {"a container before a hiding spot", target("," + spot + "," + container), {"SimpleContainer"}},
        {"a hiding spot alone", target("," + spot), {"HidingSpot"}},
        {"a hiding spot two levels up", target("", spot), {"HidingSpot"}},
        {"a hiding spot above, a container on the hit object", target("," + container, spot), {"SimpleContainer"}},
        {"a pick-up above is not found", target("", item), {}},
        {"a wardrobe above is not found", target("", wardrobe), {}},
        {"a container above is not found", target("", container), {}},
        {"a lever above is not found", target("", lever), {}},
        {"a safe above is not found", target("", safe), {}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A new harness for each case, because usedKinds searches the whole log and an earlier
        // card request could be counted again.
        Harness h;
        ASSERT_EQ(h.loadSceneText(R"({ "objects": [
          { "name": "Player", "position": [0, 1, 0], "components": [
              { "type": "PlayerCollector", "interactLayer": ["Interactable"], "promptPC": "Prompt" } ] },
          { "name": "Prompt" }, { "name": "Panel", "active": false },
          { "name": "Systems", "components": [{ "type": "SimpleInventory" }] },)" + c.object + "] }"),
                  "");
        Input::lockPointer();
        h.step(2);
        // Checked before the key press, since using the object may change the prompt. The cases
        // with an empty list still hit the box, so they show that a hit alone offers nothing.
        EXPECT_EQ(h.find("Prompt")->activeSelf(), !c.used.empty()) << "offered when something can be used";
        h.play("0 key E press");
        // A single step, because furniture is recognised by a motion in progress and its flag
        // drops once the move is over.
        h.step();
        EXPECT_EQ(usedKinds(h), c.used);
    }
}
