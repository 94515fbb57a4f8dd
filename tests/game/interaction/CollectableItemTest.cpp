/*
 * Covers picking up an item: Collect hands it to the current SimpleInventory, plays its sound at
 * the spot and removes the object. Each test builds a PlayerRoom and calls Collect directly, then
 * steps a frame where the removal has to have happened. Without a current inventory the item stays
 * where it is and an error is logged.
 */
#include <gtest/gtest.h>

#include "game/interaction/CollectableItem.h"
#include "tests/game/player/PlayerRoom.h"

using namespace sb;
using game::CollectableItem;
using game::SimpleInventory;
using game::test::PlayerRoom;
using game::test::state;

namespace {
// Keeps the voices that have no source object. The pick-up sound has to be one of these, since a
// voice tied to the item would lose its source when the item goes.
std::vector<AudioVoiceState> pointVoices(PlayerRoom& room) {
    std::vector<AudioVoiceState> out;
    for (auto& v : room.voices())
        if (!v.source) out.push_back(v);
    return out;
}
}  // namespace

TEST(CollectableItem, CollectAddsPlaysAtThePlaceAndRemovesTheItem) {
    PlayerRoom room;
    room.step();
    room.find("Key")->transform()->setPosition(Vec3(4, 0.5f, 2));  // where it is now counts
    auto* key = room.get<CollectableItem>("Key");
    key->Collect();
    key->Collect();  // the same frame, before the object goes: taken once
    room.get<CollectableItem>("Card")->Collect();  // no sound
    room.step();
    EXPECT_EQ(room.find("Key"), nullptr);
    EXPECT_EQ(room.find("Card"), nullptr);
    EXPECT_EQ(state(room.inventory(), "collectedItems"), Json({"Chave", "Cartão"}));
    EXPECT_EQ(room.log().count("Item coletado: Chave"), 1);
    EXPECT_EQ(room.log().count("Item coletado: Cartão"), 1);

    // Two items were taken but one voice is expected, because the card has no sound.
    auto sounds = pointVoices(room);
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].clip, "audio/pickup.wav");
    EXPECT_TRUE(sounds[0].spatial);
    EXPECT_EQ(sounds[0].position, Vec3(4, 0.5f, 2));
    EXPECT_FLOAT_EQ(sounds[0].gain, 0.8f);
    room.step(3);
    EXPECT_EQ(pointVoices(room).size(), 1u) << "it plays on after the item is gone";
    EXPECT_EQ(room.log().errorCount(), 0);
}

TEST(CollectableItem, WithoutAnInventoryTheItemStaysAndEachTryLogs) {
    PlayerRoom room(PlayerRoom::without({"Inventory", "Canvas/InventoryButton", "Canvas/InventoryPanel"}));
    room.step();
    // The pointer may be used again after the step only because a failed Collect does not destroy
    // the item.
    auto* key = room.get<CollectableItem>("Key");
    key->Collect();
    room.step();
    key->Collect();
    room.step();
    EXPECT_NE(room.find("Key"), nullptr);
    EXPECT_EQ(room.log().count("SimpleInventory não encontrado na cena!"), 2);
    EXPECT_EQ(room.log().errorCount(), 2);
    EXPECT_TRUE(pointVoices(room).empty());
}

TEST(CollectableItem, TheLastInventoryCreatedTakesTheItems) {
    PlayerRoom room;
    room.step();
    GameObject* second = room.scene().createObject("SecondInventory");
    auto* later = second->addComponent<SimpleInventory>();
    EXPECT_EQ(SimpleInventory::Instance.get(), later);
    // No step is needed first: the second inventory becomes current as soon as it is added.
    room.get<CollectableItem>("Key")->Collect();
    EXPECT_TRUE(later->HasItem("Chave"));
    EXPECT_FALSE(room.inventory()->HasItem("Chave"));
    // Once it is destroyed there is no inventory, although the first one is still there.
    room.scene().destroy(second);
    // The destroyed inventory has to be gone before the next Collect looks for one.
    room.step();
    room.get<CollectableItem>("Card")->Collect();
    EXPECT_EQ(room.log().count("SimpleInventory não encontrado na cena!"), 1);
    EXPECT_FALSE(room.inventory()->HasItem("Cartão"));
}
