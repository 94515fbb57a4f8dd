// The first level played from the demo's own input script: the card is picked up and shown in
// the inventory, the note beside it is read, the breath is held, a recorder plays, the creature
// patrols, finds and chases the player, who hides in a wardrobe; it waits outside and kills the
// player who comes out, the death camera falls, the game-over screen stops time, and the restart
// brings the level back as it was.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/PostProcess.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ambience/AudioLogItem.h"
#include "game/creature/SmartEnemyAI.h"
#include "game/flow/GameManager.h"
#include "game/interaction/SimpleInventory.h"
#include "game/player/BreathController.h"
#include "game/player/PlayerMovement.h"
#include "tests/content/StringTables.h"
#include "tests/game/player/PlayerRoom.h"
#include "tests/support/Harness.h"
#include "tests/support/Registry.h"

using namespace sb;
using game::SmartEnemyAI;
using game::test::state;
using sb::test::Harness;
using sb::test::stringTable;

namespace {

using State = SmartEnemyAI::State;

class Playthrough {
public:
    explicit Playthrough(Harness& h) : h_(h) {}

    // Steps until `seconds` of the script have passed, noting the creature's states on the way.
    void until(double seconds) {
        while (h_.engine().clock().unscaledTime - start_ < seconds - 1e-6) {
            h_.step();
            if (auto* ai = creature()) {
                if (states_.empty() || states_.back() != ai->currentState) states_.push_back(ai->currentState);
            }
        }
    }
    void begin() {
        start_ = h_.engine().clock().unscaledTime;
        h_.play(test::inputScriptWithoutScreenshots(STILLBREATH_CONTENT_DIR "/demo/Level_01.txt"));
    }
    SmartEnemyAI* creature() { return h_.get<SmartEnemyAI>("Creature"); }
    const std::vector<State>& states() const { return states_; }

private:
    Harness& h_;
    double start_ = 0;
    std::vector<State> states_;
};

std::vector<std::string> itemNames(Harness& h) {
    return sb::test::fieldValue(h.get<game::SimpleInventory>("GameSystems"), "collectedItems")
        .get<std::vector<std::string>>();
}

}  // namespace

TEST(Level01Playthrough, TheDemoRunEndsInDeathAndARestart) {
    sb::test::HarnessOptions options;
    options.seed = 7;  // the demo's seed
    Harness h(options);
    h.loadScene("Level_01");
    Playthrough run(h);
    run.begin();

    // The card on the front desk goes into the inventory, and its panel shows it.
    run.until(2.5);
    EXPECT_EQ(itemNames(h), std::vector<std::string>{"Cartão Acesso 1"});
    EXPECT_FALSE(h.find("Items/AccessCard"));
    run.until(3.0);
    ASSERT_TRUE(h.find("Canvas/InventoryPanel")->activeSelf());
    EXPECT_TRUE(Input::pointerVisible());
    GameObject* grid = h.find("Canvas/InventoryPanel/ItemsGrid");
    ASSERT_EQ(grid->transform()->children().size(), 1u);
    EXPECT_EQ(grid->transform()->children()[0]->gameObject()->getComponentInChildren<Text>()->text, "Cartão Acesso 1");
    run.until(3.5);
    EXPECT_FALSE(h.find("Canvas/InventoryPanel")->activeSelf());
    EXPECT_TRUE(Input::pointerLocked());

    // The note beside the card: its picture, its text over the dimmed picture, then put down.
    run.until(3.85);
    ASSERT_TRUE(h.find("Canvas/LetterView")->activeSelf());
    EXPECT_EQ(h.get<Image>("Canvas/LetterView/Note")->sprite->path, "images/letter_reception.png");
    EXPECT_FALSE(h.find("Canvas/LetterView/NoteText")->activeSelf());
    EXPECT_TRUE(Input::pointerVisible());
    run.until(4.2);
    EXPECT_TRUE(h.find("Canvas/LetterView/NoteText")->activeSelf());
    EXPECT_EQ(h.get<Text>("Canvas/LetterView/NoteText")->text, stringTable("Letters")["letter.reception"]["en"]);
    run.until(4.3);
    EXPECT_FALSE(h.find("Canvas/LetterView")->activeSelf());
    EXPECT_TRUE(Input::pointerLocked());

    // Holding the breath on Left Ctrl: stealthy, crouched, and the vignette closes in.
    run.until(7.5);
    EXPECT_TRUE(h.get<game::BreathController>("Player")->isHoldingBreath);
    EXPECT_TRUE(h.log().contains("Furtividade ATIVADA!"));
    Vignette* vignette = h.get<PostProcessVolume>("PostProcess")->profile()->vignette();
    ASSERT_TRUE(vignette);
    EXPECT_GT(vignette->intensity, 0.3f);
    EXPECT_EQ(run.states(), std::vector<State>{State::Patrolling}) << "unseen until now";

    // The recorder on the corridor's wall plays while the player waits, with its subtitle.
    run.until(9.6);
    EXPECT_EQ(state(h.get<game::AudioLogItem>("Recorders/RecorderCorridor"), "isPlaying"), true);
    EXPECT_TRUE(h.find("Canvas/SubtitlePanel")->activeSelf());
    EXPECT_EQ(h.get<Text>("Canvas/SubtitlePanel/Line")->text, stringTable("AudioLogs")["log.corridor"]["en"]);

    // Out of the lab it comes; it finds the player in the corridor and chases.
    run.until(12.4);
    ASSERT_GE(run.states().size(), 2u);
    EXPECT_EQ(run.states().front(), State::Patrolling);
    EXPECT_EQ(run.states()[1] == State::Roaring ? run.states()[2] : run.states()[1], State::Chasing);

    // The player hides in the reception's wardrobe: out of sight, and the creature, hunting close
    // by, comes to wait at its exit.
    const char* wardrobe = "Furniture/ReceptionWardrobe";
    Component* spot = h.find(wardrobe)->getComponent(*TypeRegistry::find("HidingSpot"));
    run.until(13.6);
    EXPECT_EQ(state(spot, "isPlayerInside"), true);
    EXPECT_FALSE(h.get<Collider>("Player")->enabled());
    EXPECT_EQ(run.states().back(), State::Camping);
    EXPECT_EQ(state(run.creature(), "campingTarget"), std::string(wardrobe) + "/Exit");
    run.until(15.4);
    EXPECT_TRUE(run.creature()->agent->isStopped()) << "arrived, and waiting";
    EXPECT_LT(math::distance(run.creature()->transform()->position(), h.find(std::string(wardrobe) + "/Exit")->transform()->position()),
              1.5f);
    EXPECT_FALSE(h.get<game::PlayerMovement>("Player")->isDead);

    // Out again, next to it: it kills at once.
    run.until(16.3);
    EXPECT_EQ(run.states().back(), State::Attacking);
    EXPECT_EQ(run.states()[run.states().size() - 2], State::Camping);
    EXPECT_TRUE(h.get<game::PlayerMovement>("Player")->isDead);
    EXPECT_EQ(sb::test::fieldValue(h.get<game::GameManager>("GameSystems"), "isGameOver"), true);
    // The death camera: detached from the body, falling on a body of its own.
    GameObject* camera = h.find("PlayerCamera");
    ASSERT_TRUE(camera) << "the camera is at the root once detached";
    EXPECT_FALSE(camera->transform()->parent());
    EXPECT_TRUE(camera->getComponent<Rigidbody>());
    EXPECT_FALSE(h.find("Canvas/GameOverPanel")->activeSelf());
    EXPECT_EQ(Time::timeScale(), 1.0f);

    // Four seconds on: the game-over panel at time scale 0, the pointer free.
    run.until(20.2);
    EXPECT_TRUE(h.find("Canvas/GameOverPanel")->activeSelf());
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_TRUE(Input::pointerVisible());
    EXPECT_FALSE(Input::pointerLocked());

    // Restart: the level again, from its start.
    run.until(21.7);
    EXPECT_EQ(SceneManager::activeSceneName(), "Level_01");
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_TRUE(Input::pointerLocked());
    EXPECT_TRUE(itemNames(h).empty());
    EXPECT_TRUE(h.find("Items/AccessCard"));
    EXPECT_FALSE(h.find("Canvas/GameOverPanel")->activeSelf());
    EXPECT_FALSE(h.get<game::PlayerMovement>("Player")->isDead);
    EXPECT_EQ(h.find("Player/PlayerCamera")->transform()->parent()->gameObject()->name(), "Player");
    EXPECT_EQ(run.creature()->currentState, State::Patrolling);
    EXPECT_EQ(state(h.find(wardrobe)->getComponent(*TypeRegistry::find("HidingSpot")), "isPlayerInside"), false);
    EXPECT_FALSE(h.find("Canvas/SubtitlePanel")->activeSelf());
    for (auto& line : h.log().lines()) EXPECT_EQ(line.level, LogLevel::Info) << line.text;
}
