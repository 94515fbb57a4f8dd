// The access-card slots and their counter: each slot takes its own card once, in any order, and
// the counter opens the vault door at the needed count, logging its progress.
#include "game/puzzles/CardSlot.h"
#include "game/puzzles/FinalPuzzleController.h"
#include "tests/game/puzzles/PuzzleTest.h"

using namespace sb;
using namespace puzzle_test;
using game::CardSlot;

namespace {

// The tests press the card slots directly and check what follows without stepping a frame, so the
// whole chain is expected inside one Interact call. The slot takes its card from the inventory,
// marks itself filled, shows the card model and tells the counter, which logs the progress and
// opens the vault door when the count is reached. CardRoom adds to the vault room only lookups by
// slot name. The filled flag and the count are read through state(), while the door, the models,
// the inventory and the log give the outside view.
struct CardRoom : VaultRoom {
    using VaultRoom::VaultRoom;
    CardSlot* slot(const std::string& name) { return get<CardSlot>("Cards/" + name); }
    bool filled(const std::string& name) { return state(slot(name), "isFilled").get<bool>(); }
    bool shown(const std::string& name) { return find("Cards/" + name + "/Card")->activeSelf(); }
    int counted() { return state(get<game::FinalPuzzleController>("CardReader"), "cardsInserted").get<int>(); }
};

const std::string kCards[] = {"Cartão Acesso 1", "Cartão Acesso 2", "Cartão Acesso 3"};

}  // namespace

TEST(CardSlot, EachSlotTakesItsOwnCardOnceAndTheThirdOpensTheDoor) {
    struct Case {
        const char* label;
        std::vector<std::string> order;
    } cases[] = {{"in order", {"A", "B", "C"}}, {"backwards", {"C", "B", "A"}}, {"mixed", {"B", "C", "A"}}};
    // A new room for each order, because filled slots and the count would otherwise carry over to
    // the next case.
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        CardRoom h;
        for (auto& card : kCards) h.give(card);
        for (const char* s : {"A", "B", "C"}) EXPECT_FALSE(h.shown(s)) << "hidden when the level starts";
        for (size_t i = 0; i < c.order.size(); ++i) {
            // Checked before each card, so after 0, 1 and 2 cards the door must still be shut.
            EXPECT_FALSE(h.vaultOpened());
            h.slot(c.order[i])->Interact();
            EXPECT_TRUE(h.filled(c.order[i]));
            EXPECT_TRUE(h.shown(c.order[i]));
            EXPECT_TRUE(h.log().contains("Cartões inseridos: " + std::to_string(i + 1) + " / 3"));
        }
        EXPECT_TRUE(h.vaultOpened()) << "in the frame the third card goes in";
        EXPECT_TRUE(h.log().contains("ACESSO LIBERADO! Abrindo porta..."));
        // Each slot used up the card it took: three given, three taken, none left.
        EXPECT_TRUE(state(h.inventory(), "collectedItems").empty());
    }
}

TEST(CardSlot, ASlotTakesNothingButItsCardAndOnlyOnce) {
    CardRoom h;
    // Not its card: it says which one it needs.
    h.give("Cartão Acesso 2");
    // The trailing space makes this another item. Names have to match exactly, so slot A still
    // refuses.
    h.give("Cartão Acesso 1 ");
    h.slot("A")->Interact();
    EXPECT_FALSE(h.filled("A"));
    EXPECT_TRUE(h.log().contains("Você não tem o item: Cartão Acesso 1"));
    EXPECT_EQ(h.counted(), 0);
    // Its card, twice: the second stays in the inventory.
    h.give("Cartão Acesso 1", 2);
    h.slot("A")->Interact();
    h.slot("A")->Interact();
    EXPECT_EQ(h.held("Cartão Acesso 1"), 1);
    EXPECT_EQ(h.counted(), 1);
    // Two presses but one progress line: a filled slot does not reach the counter again.
    EXPECT_EQ(h.log().count("Cartões inseridos"), 1);
    // Without an inventory nothing happens and nothing is said.
    h.scene().destroy(h.find("Systems"));
    h.step();
    // Cleared after the step, so the empty log below speaks only for slot C. A plain refusal would
    // have logged the missing item, as slot A did.
    h.log().clear();
    h.slot("C")->Interact();
    EXPECT_FALSE(h.filled("C"));
    EXPECT_TRUE(h.log().lines().empty());
}

TEST(FinalPuzzleController, OpensAtTheNeededCountAndCountsOnAfterIt) {
    struct Case {
        const char* label;
        int needed;
        int openAfter;  // cards; 0: never
    } cases[] = {{"two of three", 2, 2}, {"none needed: the first opens", 0, 1}, {"below none", -1, 1}, {"more than the slots", 4, 0}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        CardRoom h({{"CardReader", "FinalPuzzleController", "totalCardsNeeded", c.needed}});
        for (auto& card : kCards) h.give(card);
        int i = 0;
        for (const char* s : {"A", "B", "C"}) {
            h.slot(s)->Interact();
            ++i;
            // With 2 needed this expects shut, open, open. With 0 or -1 needed the door still
            // waits for the first card, since the count is compared only when a card goes in. An
            // openAfter of 0 makes the expectation false for every card.
            EXPECT_EQ(h.vaultOpened(), c.openAfter && i >= c.openAfter) << i << " cards";
            EXPECT_TRUE(h.log().contains("Cartões inseridos: " + std::to_string(i) + " / " + std::to_string(c.needed)));
        }
        // Every card past the count says both lines again; the door opened once.
        EXPECT_EQ(h.log().count("ACESSO LIBERADO! Abrindo porta..."), c.openAfter ? 3 - c.openAfter + 1 : 0);
    }
    {
        SCOPED_TRACE("no door, no counter, no card model: each step skipped");
        CardRoom h({{"CardReader", "FinalPuzzleController", "finalDoor", nullptr},
                    {"Cards/B", "CardSlot", "puzzleController", nullptr},
                    {"Cards/C", "CardSlot", "visualCardOnTable", nullptr}});
        for (auto& card : kCards) h.give(card);
        for (const char* s : {"A", "B", "C"}) h.slot(s)->Interact();
        EXPECT_TRUE(h.filled("B"));
        EXPECT_TRUE(h.filled("C"));
        // A and C report to the counter and B cannot, so three filled slots give a count of 2.
        EXPECT_EQ(h.counted(), 2) << "the slot without a counter is not counted";
        EXPECT_FALSE(h.vaultOpened());
        EXPECT_EQ(h.log().errorCount(), 0);
    }
}
