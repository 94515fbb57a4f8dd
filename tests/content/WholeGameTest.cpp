// The whole game, played through its input as a player would on the shipped scenes: from a fresh
// preference file the language panel, the settings and the main menu, the pause menu and a held
// breath, the first chapter through every puzzle (a hide from the hunting creature, which waits
// outside and kills; the restart, with the safe still open), every letter read and every
// recording played, the wardrobe's scare, then the
// second chapter to the ending screen; a later run that dies in the second chapter and starts it
// again; and both chapters again by touch alone and with a gamepad alone. Each step checks what
// the game made of it.
//
// The player is a RouteDriver: it walks from point to point, looks at what it uses and waits for
// the creature to be elsewhere before it goes somewhere the creature could see it. What it did
// is an input script; the first run's is the demo's (content/demo/WholeGame.txt), and
// scripts/record-demo writes it again from this test after the levels change. The player adapts
// to where the creature walks, but a change to the creature, its navigation or the levels can
// still lead it into the creature's view: STILLBREATH_TRACE_ROUTE=1 prints what it did and saw.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "app/CommandLine.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Light.h"
#include "engine/prefs/Preferences.h"
#include "engine/audio/AudioMixer.h"
#include "engine/render/PostProcess.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/creature/SmartEnemyAI.h"
#include "game/flow/GameManager.h"
#include "game/interaction/PlayerInspector.h"
#include "game/interaction/SimpleInventory.h"
#include "game/menus/ApplyGameSettings.h"
#include "game/menus/SettingsMenu.h"
#include "game/player/BreathController.h"
#include "game/player/PlayerMovement.h"
#include "tests/game/player/PlayerRoom.h"
#include "tests/support/RouteDriver.h"

using namespace sb;
using game::test::state;
using test::RouteDriver;
using State = game::SmartEnemyAI::State;

namespace {

bool tracing() { return std::getenv("STILLBREATH_TRACE_ROUTE") != nullptr; }

// One run of the game: the harness, the player that drives it, and what it looks at.
class Game {
public:
    explicit Game(test::Harness& h, RouteDriver::Hands hands = RouteDriver::Hands::KeyboardAndMouse)
        : h(h), d(h, hands), slowerTurn(hands == RouteDriver::Hands::Gamepad ? 0.65f : 0) {
        if (tracing()) d.afterEachFrame = [this] {
            int now = find("Creature") ? int(creature()->currentState) : -1;
            if (now != lastState) trace("the creature's state becomes " + std::to_string(now));
            lastState = now;
        };
    }
    int lastState = -1;

    test::Harness& h;
    RouteDriver d;
    // Seconds more than the mouse's quarter of a second that the player's hands take to turn it
    // about: the pad's stick turns at most 200 degrees a second.
    float slowerTurn;

    // ---- what the run sees
    GameObject* find(const std::string& path) { return h.find(path); }
    game::SmartEnemyAI* creature() { return h.get<game::SmartEnemyAI>("Creature"); }
    Vec2 creatureAt() {
        Vec3 p = find("Creature")->transform()->position();
        return {p.x, p.z};
    }
    Vec2 creatureHeading() {
        Vec3 p = h.get<NavMeshAgent>("Creature")->destination();
        return {p.x, p.z};
    }
    std::vector<std::string> items() {
        return state(h.get<game::SimpleInventory>("GameSystems"), "collectedItems").get<std::vector<std::string>>();
    }
    bool holds(const std::string& item) {
        auto names = items();
        return std::find(names.begin(), names.end(), item) != names.end();
    }
    bool playerHidden() { return !h.get<CapsuleCollider>("Player")->enabled(); }
    std::string scene() { return SceneManager::activeSceneName(); }
    void trace(const std::string& what) {
        if (!tracing()) return;
        Vec3 p = find("Player") ? d.playerPosition() : Vec3(0);
        if (find("Creature")) {
            Vec2 c = creatureAt(), to = creatureHeading();
            Vec3 f = find("Creature")->transform()->forward();
            std::printf("%8.2f %-28s player (%5.1f %5.1f) creature (%5.1f %5.1f) facing %4.0f to (%5.1f %5.1f) state %d\n",
                        d.time(), what.c_str(), p.x, p.z, c.x, c.y, glm::degrees(std::atan2(f.x, f.z)), to.x, to.y,
                        int(creature()->currentState));
        } else {
            std::printf("%8.2f %-28s %s\n", d.time(), what.c_str(), scene().c_str());
        }
        std::fflush(stdout);
    }

    // ---- keeping out of the creature's way
    // Where the player stands; while it hides, where it will stand when it comes out.
    Vec2 playerAt() {
        if (standIn) return *standIn;
        Vec3 p = d.playerPosition();
        return {p.x, p.z};
    }
    Vec3 playerBody() {
        Vec2 p = playerAt();
        return {p.x, d.playerPosition().y, p.y};
    }
    std::optional<Vec2> standIn;
    // Nothing the creature's sight is stopped by lies between its eyes and the point.
    bool inSightLine(Vec3 point) {
        auto* ai = creature();
        return ai->headPosition && clearLine(ai->headPosition->position(), point);
    }
    bool clearLine(Vec3 eye, Vec3 point) {
        Vec3 to = point - eye;
        RaycastHit hit;
        return !Physics::raycast(eye, glm::normalize(to), glm::length(to), hit, creature()->obstacleMask);
    }
    bool inSightLine() { return inSightLine(playerBody()); }
    // The player is within the creature's field of view (with a margin: it turns as it walks).
    bool inView() { return inView(playerAt()); }
    bool inView(Vec2 p) {
        Vec3 f = find("Creature")->transform()->forward();
        return inViewFrom(creatureAt(), Vec2(f.x, f.z), p);
    }
    bool inViewFrom(Vec2 at, Vec2 facing, Vec2 p) {
        float cosine = glm::dot(glm::normalize(facing), glm::normalize(p - at));
        return cosine > std::cos(glm::radians(creature()->viewAngle / 2 + 25));
    }
    // Seconds before the creature sets off from the waypoint it waits at (0 on its way).
    float waitLeft() {
        auto* ai = creature();
        if (state(ai, "isWaiting") == true) return ai->waitTimeAtWaypoint - state(ai, "waitTimer").get<float>();
        return glm::length(creatureHeading() - creatureAt()) < 0.6f ? ai->waitTimeAtWaypoint : 0;
    }
    // Where the creature will be along its way, and which way it will face, second by second.
    struct Forecast {
        std::vector<std::pair<Vec2, float>> way;  // points and when it reaches them
        float setsOff = 0;                        // when it leaves the waypoint it waits at
    };
    Forecast forecast() {
        Forecast f;
        f.setsOff = waitLeft();
        if (f.setsOff == 0) f.way = timed(creatureAt(), d.way(creatureAt(), creatureHeading()), 2, 1e9f);
        return f;
    }
    // The creature could see a player standing at `p` in `seconds`: within its view distance, in
    // its sight line and within its view from where it will be then. A creature that is still
    // waiting faces as it does now; one that sets off from a waypoint by then may turn any way.
    bool couldSee(Vec2 p, float seconds, const Forecast& f) {
        auto* ai = creature();
        Vec2 at = creatureAt();
        Vec3 forward = find("Creature")->transform()->forward();
        Vec2 facing(forward.x, forward.z), turningFrom(0);
        bool anyWay = false;
        if (f.setsOff > 0) {
            anyWay = f.setsOff < seconds + 2.5f;
        } else if (!f.way.empty()) {
            size_t i = 0;
            while (i + 1 < f.way.size() && f.way[i + 1].second <= seconds) ++i;
            at = f.way[i].first;
            // About a corner it still faces partly the way it came.
            if (i > 0) turningFrom = at - f.way[i - 1].first;
            if (i + 1 < f.way.size()) facing = f.way[i + 1].first - at;
            else if (i > 0) facing = turningFrom;
            // At the end of its way it waits, then sets off anywhere.
            anyWay = i + 1 == f.way.size() && f.way.back().second + ai->waitTimeAtWaypoint < seconds + 2.5f;
        }
        if (glm::length(p - at) > ai->viewDistance + 2) return false;
        float eyeHeight = ai->headPosition ? ai->headPosition->position().y : 2;
        if (!clearLine(Vec3(at.x, eyeHeight, at.y), Vec3(p.x, 1, p.y))) return false;
        return anyWay || glm::length(facing) < 1e-3f || inViewFrom(at, facing, p) ||
               (glm::length(turningFrom) > 1e-3f && inViewFrom(at, turningFrom, p));
    }
    // The creature is on its rounds and coming close: it could see the player from where it is
    // (now, or soon when it sets off), it is very near, or it walks to a place near the player.
    bool threatened() {
        if (!find("Creature") || !find("Player") || (playerHidden() && !standIn)) return false;
        float distance = glm::length(creatureAt() - playerAt());
        return couldSee(playerAt(), 0, forecast()) || distance < 5 || passesNear(playerAt(), 6.5f) || soonInSight();
    }
    // Within a few seconds, the creature would see the player stand where it stands.
    bool soonInSight() {
        Forecast f = forecast();
        for (float t : {0.5f, 1.0f, 2.0f, 3.0f})
            if (couldSee(playerAt(), t + slowerTurn, f)) return true;
        return false;
    }
    // Points along a way with the seconds it takes to reach each at `speed`.
    std::vector<std::pair<Vec2, float>> timed(Vec2 from, const std::vector<Vec2>& way, float speed, float upTo) {
        std::vector<std::pair<Vec2, float>> points;
        float along = 0;
        for (Vec2 corner : way) {
            float length = glm::length(corner - from);
            for (float t = 0; t < length && along + t < upTo; t += 0.5f)
                points.emplace_back(from + (corner - from) * (t / length), (along + t) / speed);
            along += length;
            from = corner;
        }
        points.emplace_back(from, along / speed);
        return points;
    }
    // The player walking this way would come near the creature on its rounds at about the same
    // time (walking 5 m/s, it 2 m/s, its next 16 m).
    bool meets(const std::vector<Vec2>& way) {
        auto mine = timed(playerAt(), way, 5, 1e9f);
        auto its = timed(creatureAt(), d.way(creatureAt(), creatureHeading()), 2, 16);
        for (auto& [p, when] : mine)
            for (auto& [c, then] : its)
                if (glm::length(p - c) < 5 && std::fabs(when - then) < 4) return true;
        for (auto& [p, when] : mine)
            if (glm::length(p - its.back().first) < 5 && when > its.back().second - 4) return true;
        return false;
    }
    // The creature's way to where it walks comes within `r` of `p` (along its first 16 m).
    bool passesNear(Vec2 p, float r) {
        Vec2 from = creatureAt();
        float along = 0;
        for (Vec2 corner : d.way(from, creatureHeading())) {
            Vec2 step = corner - from;
            float length = glm::length(step);
            for (float t = 0; t <= length; t += 0.5f)
                if (glm::length(from + step * (length > 0 ? t / length : 0.0f) - p) < r) return true;
            along += length;
            if (along > 16) break;
            from = corner;
        }
        return false;
    }
    // Walking this way, past its first steps, the player would come into the creature's view.
    bool seenOnTheWay(const std::vector<Vec2>& way, float upTo = 1e9f) {
        // From a hiding place, the player sets off once its doors have opened.
        // (The player walks at 5 m/s; counted at 3.5, for the turns and the start.)
        float start = (standIn ? 0.8f : 0) + slowerTurn;
        Forecast f = forecast();
        for (auto& [p, when] : timed(playerAt(), way, 3.5f, upTo * 3.5f)) {
            if (when < 0.4f) continue;
            if (couldSee(p, start + when, f)) return true;
        }
        return false;
    }
    bool found() { return find("Creature") && creature()->currentState != State::Patrolling; }
    // Far enough away, out of sight and walking elsewhere, for the player to come out at `p`.
    bool gone(Vec2 p) {
        return creature()->currentState == State::Patrolling && glm::length(creatureAt() - p) > 10 &&
               !passesNear(p, 8) && !inSightLine(Vec3(p.x, 1, p.y));
    }
    // Walks on unless the creature comes close; false then.
    bool walk(const std::vector<Vec2>& points, bool run = false) {
        bool stopped = false;
        // It stops when the creature comes close, or would see it a few steps on.
        bool arrived = d.walk(points, run, 0.3f, 60, [&] {
            return run || !(stopped = threatened() || seenOnTheWay(d.way(playerAt(), points.back()), 1.5f));
        });
        EXPECT_FALSE(found()) << "the creature found the player on the way to (" << points.back().x << ", "
                              << points.back().y << ")";
        if (!arrived && !stopped)
            ADD_FAILURE() << "held up on the way to (" << points.back().x << ", " << points.back().y << ")";
        return arrived;
    }
    // Walks over the level's navigation mesh to a point.
    bool goTo(Vec2 target, bool run = false) { return walk(d.wayTo(target), run); }
    // A place to hide and where to stand to climb in.
    struct Refuge {
        std::string spot;
        Vec2 front;
    };
    // Goes into the nearest hiding place that the creature is not nearer to, and stays until the
    // creature has gone by and, if it can be waited for, the player's next step is clear.
    void shelter(const std::vector<Refuge>& refuges, const std::function<bool()>& ready = {}) {
        const Refuge* best = nullptr;
        float bestScore = 1e9f;
        for (const Refuge& refuge : refuges) {
            float mine = glm::length(refuge.front - playerAt()), its = glm::length(refuge.front - creatureAt());
            // The nearest one that the player reaches first without passing near the creature;
            // else the nearest one whose way keeps away from it; else the nearest.
            auto way = d.way(playerAt(), refuge.front);
            bool wayClear = !meets(way), unseen = !seenOnTheWay(way);
            float score = (wayClear ? 0 : 1000) + (unseen ? 0 : 700) + (its > mine + 1 ? 0 : 500) + mine;
            if (tracing()) std::printf("         %s: %.1f from the player, %.1f from the creature\n", refuge.spot.c_str(), mine, its);
            if (score < bestScore) bestScore = score, best = &refuge;
        }
        trace("shelters in " + best->spot);
        EXPECT_TRUE(d.walk(d.wayTo(best->front), false, 0.3f, 20)) << "held up on the way to " << best->spot;
        hide(best->spot);
        Vec3 exit = find(best->spot + "/Exit")->transform()->position();
        Vec2 at{exit.x, exit.z};
        standIn = at;
        bool waited = ready && d.waitUntil([&] { return gone(at) && ready(); }, 120);
        bool left = waited || d.waitUntil([&] { return gone(at); }, 240);
        standIn.reset();
        ASSERT_TRUE(left) << "the creature stays near " << best->spot;
        EXPECT_FALSE(found()) << "a hidden player is never found";
        comeOut();
        trace("comes out of " + best->spot);
    }
    // Does each step in turn: waits for the way there to be clear of the creature's rounds, walks
    // there and does it. Whenever the creature comes close, the player shelters until it has gone,
    // then does the step again from where it stands.
    struct Step {
        const char* what;
        Vec2 at;                      // where the step is done
        std::function<void()> act = {};    // what is done there
        std::function<bool()> until = {};  // then waited for there, watching out
        std::function<bool()> when = {};   // waited for before going (the creature far enough away)
    };
    // The creature keeps at least `r` away from `p`: where it is, where it walks and on the way.
    bool keepsAway(Vec2 p, float r, float whileWaiting = 6) {
        // Waiting at a waypoint, it may set off anywhere next.
        bool waiting = glm::length(creatureHeading() - creatureAt()) < 1;
        return creature()->currentState == State::Patrolling &&
               glm::length(creatureAt() - p) > r + (waiting ? whileWaiting : 0) &&
               glm::length(creatureHeading() - p) > r && !passesNear(p, r);
    }
    void area(const std::vector<Refuge>& refuges, const std::vector<Step>& steps) {
        for (const Step& step : steps) {
            double giveUp = d.time() + 600;
            for (;;) {
                ASSERT_LT(d.time(), giveUp) << step.what << ": the creature never lets the player through";
                auto clear = [&] {
                    auto way = d.way(playerAt(), step.at);
                    return !meets(way) && !seenOnTheWay(way) && (!step.when || step.when());
                };
                if (threatened()) {
                    shelter(refuges, [&] { return !threatened() && clear(); });
                    if (::testing::Test::HasFatalFailure()) return;
                    continue;
                }
                if (!clear()) {
                    d.waitUntil([&] { return threatened() || clear(); }, 10);
                    continue;
                }
                if (!goTo(step.at) || threatened()) continue;
                trace(step.what);
                if (step.act) step.act();
                if (step.until && !(d.waitUntil([&] { return step.until() || threatened(); }, 30) && step.until()))
                    continue;
                break;
            }
            if (::testing::Test::HasFatalFailure()) return;
        }
    }

    // ---- doing things, each checked
    void face(const std::string& path, Vec3 offset = Vec3(0)) {
        GameObject* o = find(path);
        ASSERT_TRUE(o) << path;
        ASSERT_TRUE(d.face(o->transform()->position() + offset)) << "could not face " << path;
    }
    // Takes a pick-up lying in front: it goes into the inventory and out of the level.
    void take(const std::string& path, const std::string& item) {
        face(path);
        d.lookLevel();
        size_t before = items().size();
        d.use();
        d.wait(0.1);
        EXPECT_EQ(items().size(), before + 1) << path;
        EXPECT_TRUE(holds(item)) << item;
        EXPECT_FALSE(find(path)) << path << " is still there";
        EXPECT_TRUE(h.log().contains("Item coletado: " + item)) << item;
    }
    // Reads a letter: its picture, then its text in the language of the run, then put down.
    void read(const std::string& path, const std::string& startsWith) {
        face(path);
        d.examine();
        d.wait(0.1);
        EXPECT_TRUE(find("Canvas/LetterView")->activeSelf()) << path;
        EXPECT_TRUE(Input::pointerVisible()) << "a letter frees the pointer";
        d.examine();
        d.wait(0.1);
        GameObject* text = find("Canvas/LetterView/NoteText");
        if (startsWith.empty()) {
            EXPECT_FALSE(find("Canvas/LetterView")->activeSelf()) << path << ": a drawing has no text";
        } else {
            EXPECT_TRUE(text->activeSelf()) << path;
            EXPECT_EQ(text->getComponent<Text>()->text.substr(0, startsWith.size()), startsWith) << path;
            d.examine();
            d.wait(0.1);
        }
        EXPECT_FALSE(find("Canvas/LetterView")->activeSelf()) << path;
        EXPECT_TRUE(Input::pointerLocked()) << "the lock comes back with the letter put down";
        d.lookLevel();
    }
    // Plays a recorder: its voice in the language of the run, and its subtitle.
    void listen(const std::string& path, const std::string& startsWith, const std::string& voice) {
        face(path);
        d.examine();
        d.wait(0.1);
        auto* source = find(path)->getComponent<AudioSource>();
        EXPECT_TRUE(source->isPlaying()) << path;
        EXPECT_EQ(source->clip ? source->clip->path : "", voice) << path;
        EXPECT_TRUE(find("Canvas/SubtitlePanel")->activeSelf()) << path;
        EXPECT_EQ(h.get<Text>("Canvas/SubtitlePanel/Line")->text.substr(0, startsWith.size()), startsWith) << path;
        EXPECT_TRUE(h.log().contains("3. Gerenciador de Legenda encontrado. Enviando texto...")) << path;
        d.lookLevel();
    }
    // Opens a cupboard or a cabinet.
    void open(const std::string& path) {
        face(path, Vec3(0, 1, 0));
        d.lookLevel();
        d.use();
        d.wait(0.7);
        EXPECT_EQ(state(componentOf(path, "SimpleContainer"), "isOpen"), true) << path;
    }
    Component* componentOf(const std::string& path, const char* type) {
        GameObject* o = find(path);
        if (!o) return nullptr;
        for (auto& c : o->components())
            if (c->typeName() == std::string_view(type)) return c.get();
        return nullptr;
    }
    // Climbs into a hiding place standing in front of it.
    void hide(const std::string& spot) {
        face(spot, Vec3(0, 1, 0));
        d.lookLevel();
        d.use();
        d.wait(1.2);
        EXPECT_TRUE(playerHidden()) << spot;
        EXPECT_FALSE(h.get<game::PlayerMovement>("Player")->enabled()) << spot;
    }
    // Out of the hiding place: the doors open and the player stands at its exit.
    void comeOut() {
        d.use();
        EXPECT_TRUE(d.waitUntil([&] { return !playerHidden(); }, 2));
    }
    // Types a code on the keypad panel of the safe in front and waits for it to open.
    void openSafe(const std::string& safe, const std::string& code, const std::string& safeID) {
        face(safe + "/Body");
        d.lookLevel();
        d.use();
        d.wait(0.2);
        ASSERT_TRUE(find("Canvas/KeypadPanel")->activeSelf()) << safe;
        EXPECT_TRUE(Input::pointerVisible());
        for (char digit : code) {
            d.click(std::string("Canvas/KeypadPanel/Key") + digit);
            d.wait(0.05);
        }
        EXPECT_EQ(h.get<Text>("Canvas/KeypadPanel/Screen/Display")->text, code);
        d.click("Canvas/KeypadPanel/Enter");
        d.wait(0.1);
        EXPECT_EQ(h.get<Text>("Canvas/KeypadPanel/Status")->text, "GRANTED");
        ASSERT_TRUE(d.waitUntil([&] { return !find("Canvas/KeypadPanel")->activeSelf(); }, 5)) << safe;
        EXPECT_TRUE(Input::pointerLocked()) << "the keypad closing locks the pointer again";
        EXPECT_EQ(h.engine().prefs().getInt(safeID, 0), 1) << "the safe's flag is stored";
        expectSafeOpen(safe);
    }
    void expectSafeOpen(const std::string& safe) {
        GameObject* door = find(safe + "/Door");
        EXPECT_TRUE(!door || !door->activeInHierarchy()) << safe << ": the door is gone";
        EXPECT_EQ(state(componentOf(safe, "KeypadPuzzle"), "isSolved"), true) << safe;
    }
    // Puts the card the reader wants into it.
    void insertCard(const std::string& reader, const std::string& card, int inserted, int needed) {
        face(reader);
        d.lookLevel();
        d.use();
        d.wait(0.1);
        EXPECT_FALSE(holds(card)) << card;
        EXPECT_EQ(state(componentOf(reader, "CardSlot"), "isFilled"), true) << reader;
        EXPECT_TRUE(h.log().contains("Cartões inseridos: " + std::to_string(inserted) + " / " + std::to_string(needed)));
    }
    bool vaultOpen(const std::string& path) { return state(componentOf(path, "FinalVaultDoor"), "isOpen") == true; }
    // The vault's leaf has come to its open place.
    bool vaultOpened(const std::string& path) {
        Json at = state(componentOf(path, "FinalVaultDoor"), "openPos");
        Vec3 open(at[0].get<float>(), at[1].get<float>(), at[2].get<float>());
        return glm::length(find(path + "/Leaf")->transform()->position() - open) < 0.01f;
    }

    // The lamp flickers and the effect fires again and again while the player waits.
    void expectAmbience(const std::string& lamp, const std::string& effect, double seconds) {
        auto* light = find(lamp)->getComponent<Light>();
        Component* timed = componentOf(effect, "TimedEnvironmentEffect");
        int switches = 0, firings = 0;
        bool on = light->enabled();
        float timer = state(timed, "timer").get<float>();
        d.waitUntil([&] {
            if (light->enabled() != on) ++switches, on = !on;
            float now = state(timed, "timer").get<float>();
            if (now > timer) ++firings;  // its countdown starts again after each firing
            timer = now;
            return false;
        }, seconds);
        EXPECT_GE(switches, 2) << lamp << " flickers";
        EXPECT_GE(firings, 1) << effect << " fires";
    }

    // ---- the menu
    void clickAndWait(const std::string& path, double seconds = 0.3) {
        d.click(path);
        d.wait(seconds);
    }
};

// The first run's menu: the language panel (a fresh preference file), English, then Play.
void firstMenu(Game& r) {
    r.d.wait(0.6);
    ASSERT_EQ(r.scene(), "MainMenu");
    EXPECT_TRUE(r.find("Canvas/LanguagePanel")->activeSelf()) << "a first run asks for the language";
    EXPECT_FALSE(r.find("Canvas/MainPanel")->activeSelf());
    r.d.screenshot("01_language");
    r.clickAndWait("Canvas/LanguagePanel/English");
    EXPECT_EQ(r.h.engine().prefs().getInt("HasChosenInitialLanguage", 0), 1);
    EXPECT_TRUE(r.find("Canvas/MainPanel")->activeSelf());
    r.d.screenshot("02_main_menu");
    // The settings: the volume down to 0.3, the brightness a little up (0.4 of -1 to 1), both
    // stored at once.
    r.clickAndWait("Canvas/MainPanel/Settings");
    ASSERT_TRUE(r.find("Canvas/SettingsPanel")->activeSelf());
    r.d.setSlider("Canvas/SettingsPanel/Volume", 0.3f);
    r.d.setSlider("Canvas/SettingsPanel/Brightness", 0.7f);
    float volume = r.h.get<Slider>("Canvas/SettingsPanel/Volume")->value();
    float brightness = r.h.get<Slider>("Canvas/SettingsPanel/Brightness")->value();
    EXPECT_NEAR(volume, 0.3f, 0.06f);
    EXPECT_NEAR(brightness, 0.4f, 0.06f);
    EXPECT_EQ(r.h.engine().prefs().getFloat("Volume", -1), volume);
    EXPECT_EQ(r.h.engine().prefs().getFloat("Brightness", -1), brightness);
    r.clickAndWait("Canvas/SettingsPanel/Back");
    EXPECT_TRUE(r.find("Canvas/MainPanel")->activeSelf());
    r.clickAndWait("Canvas/MainPanel/Play", 0.5);
    ASSERT_EQ(r.scene(), "Level_01");
    // The level starts with what was set: the mixer, which every scene shares, at the volume,
    // and the level's own look at the brightness.
    float dB = 0;
    ASSERT_TRUE(r.h.get<game::ApplyGameSettings>("AppliedSettings")->mainMixer->getFloat(AudioMixer::kMasterVolume, dB));
    EXPECT_NEAR(dB, AudioMixer::volumeToDecibels(volume), 1e-3);
    EXPECT_NEAR(r.h.get<PostProcessVolume>("PostProcess")->profile()->colorAdjustments()->postExposure,
                game::SettingsMenu::postExposureFor(brightness), 1e-5);
}

// The first moments in the reception: the pause menu stops time and gives it back; the breath
// held makes the player slow, crouched and quiet, and the vignette closes in.
void firstSteps(Game& r) {
    r.d.pause();
    r.d.wait(0.1);
    EXPECT_TRUE(r.find("Canvas/PausePanel")->activeSelf());
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_TRUE(Input::pointerVisible());
    r.clickAndWait("Canvas/PausePanel/Resume", 0.1);
    EXPECT_FALSE(r.find("Canvas/PausePanel")->activeSelf());
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_TRUE(Input::pointerLocked());

    auto* breath = r.h.get<game::BreathController>("Player");
    auto* movement = r.h.get<game::PlayerMovement>("Player");
    float walkSpeed = movement->walkSpeed;
    r.d.holdBreath(true);
    r.d.wait(1.5);
    EXPECT_TRUE(breath->isHoldingBreath);
    EXPECT_EQ(movement->walkSpeed, breath->stealthSpeed) << "past the stealth delay";
    EXPECT_LT(state(breath, "currentBreath").get<float>(), breath->maxBreath);
    EXPECT_GT(state(breath, "vignetteIntensity").get<float>(), 0.3f);
    EXPECT_LT(r.find("Player/PlayerCamera")->transform()->localPosition().y, state(movement, "defaultCamY").get<float>())
        << "crouched";
    r.d.holdBreath(false);
    r.d.wait(0.5);
    EXPECT_FALSE(breath->isHoldingBreath);
    EXPECT_EQ(movement->walkSpeed, walkSpeed);
}

// ---- the first chapter

const std::string kCard1 = "Cartão Acesso 1", kCard2 = "Cartão Acesso 2", kCard3 = "Cartão Acesso 3";
const std::string kHandle = "Alavanca";

// The reception: the card on the front desk, the note beside it, the cupboard.
const Game::Refuge kReceptionWardrobe{"Furniture/ReceptionWardrobe", {3.0f, 6.6f}};
const Game::Refuge kLabLocker{"Furniture/LabLocker", {3.85f, 19.8f}};
const Game::Refuge kStorageLocker{"Furniture/StorageLocker", {-4.0f, 12.9f}};
const Game::Refuge kSecurityLocker{"Furniture/SecurityLocker", {2.35f, 26.0f}};
// The player shelters in whichever suits best where it is; the security office is locked until
// the lockdown release in the storage room.
const std::vector<Game::Refuge> kLevel01Refuges{kReceptionWardrobe, kLabLocker, kStorageLocker};
const std::vector<Game::Refuge> kLevel01RefugesReleased{kReceptionWardrobe, kLabLocker, kStorageLocker, kSecurityLocker};
void reception(Game& r) {
    r.area(kLevel01Refuges, {
        {"the card", {2.0, 2.9}, [&] {
             r.take("Items/AccessCard", kCard1);
             r.d.screenshot("03_reception");
             r.d.toggleInventory();
             r.d.wait(0.2);
             EXPECT_TRUE(r.find("Canvas/InventoryPanel")->activeSelf());
             EXPECT_EQ(r.find("Canvas/InventoryPanel/ItemsGrid")->transform()->children().size(), r.items().size());
             r.d.toggleInventory();
             r.d.wait(0.1);
             EXPECT_FALSE(r.find("Canvas/InventoryPanel")->activeSelf());
         }},
        {"the reception's note", {1.6, 3.0},
         [&] { r.read("Letters/LetterReception", "Night shift"); }},
        {"the cupboard", {-2.5, 1.6}, [&] { r.open("Furniture/ReceptionCupboard"); }},
    });
}

// The lab: the code on the monitor gives the safe away; inside it, the third card.
void labSafe(Game& r, bool firstTime) {
    r.area(kLevel01Refuges, {
        {"to the lab", {3, 16}, {}},
        {"the safe", {10.3, 19.6}, [&] {
             if (firstTime) r.openSafe("Puzzles/LabSafe", "7391", "Cofre_Laboratorio");
             else r.expectSafeOpen("Puzzles/LabSafe");
         }},
        {"the third card", {10.45, 19.6},
         [&] { r.take("Puzzles/LabSafe/Card3", kCard3); }},
    });
}

void labSafeFirstTime(Game& r) { labSafe(r, true); }

// The creature is let find the player by the lab's locker, and the player hides in it: the
// creature, hunting within 20 m, comes to wait at the locker's door; the player who comes out is
// killed, and the game-over screen's restart brings the chapter back, the safe still open.
void hideWhileItWaits(Game& r) {
    r.trace("waits to be found");
    ASSERT_TRUE(r.d.walk(r.d.wayTo(kLabLocker.front)));
    r.face(kLabLocker.spot, Vec3(0, 1, 0));
    r.d.lookLevel();
    ASSERT_TRUE(r.d.waitUntil([&] { return r.found(); }, 240)) << "the creature never comes by the lab";
    r.trace("found");
    r.d.use();
    r.d.wait(1.2);
    EXPECT_TRUE(r.playerHidden());
    auto* ai = r.creature();
    ASSERT_TRUE(r.d.waitUntil([&] { return ai->currentState == State::Camping; }, 3)) << "it was hunting nearby";
    Vec3 exit = r.find(kLabLocker.spot + "/Exit")->transform()->position();
    ASSERT_TRUE(r.d.waitUntil([&] { return glm::length(r.creatureAt() - Vec2(exit.x, exit.z)) < 1.5f; }, 20));
    // Meanwhile the corridor's dying lamp flickers and the sparks by the lab fly.
    r.expectAmbience("Lights/CorridorLamp2/Light", "Effects/Sparks", 10);
    r.trace("it waits outside");
    EXPECT_EQ(ai->currentState, State::Camping) << "a creature camping at a door waits for as long as it takes";
    EXPECT_FALSE(r.h.get<game::PlayerMovement>("Player")->isDead);
    r.d.screenshot("06_waiting_outside");
    r.comeOut();
    ASSERT_TRUE(r.d.waitUntil([&] { return r.h.get<game::PlayerMovement>("Player")->isDead; }, 2))
        << "the creature at the door kills the player who comes out";
    EXPECT_EQ(ai->currentState, State::Attacking);
    ASSERT_TRUE(game::GameManager::Instance);
    EXPECT_EQ(state(game::GameManager::Instance.get(), "isGameOver"), true);
    r.d.wait(1.5);
    r.d.screenshot("07_death");
    ASSERT_TRUE(r.d.waitUntil([&] { return r.find("Canvas/GameOverPanel")->activeSelf(); }, 5));
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_TRUE(Input::pointerVisible());
    r.d.screenshot("08_game_over");
    r.clickAndWait("Canvas/GameOverPanel/Restart", 0.5);
    ASSERT_EQ(r.scene(), "Level_01");
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_TRUE(r.items().empty()) << "a restart starts the chapter again";
    EXPECT_TRUE(r.find("Items/AccessCard"));
    r.expectSafeOpen("Puzzles/LabSafe");
    r.trace("restarted");
}

// After the restart: the first card again, the corridor's recorder.
void receptionAgain(Game& r) {
    r.area(kLevel01Refuges, {
        {"the card again", {2.0, 2.9}, [&] { r.take("Items/AccessCard", kCard1); }},
        {"the corridor's recorder", {0.3, 11.8},
         [&] {
             r.listen("Recorders/RecorderCorridor", "Security log, the night", "audio/log_corridor_en.ogg");
             r.d.screenshot("09_recorder");
         }},
    });
}

// The storage room: through its sliding door; a handle, the lockdown release, the cabinets and
// the wardrobe with the body in it.
void storage(Game& r) {
    auto* door = r.componentOf("Doors/StorageDoor", "SlidingDoor");
    r.area(kLevel01Refuges, {
        {"the storage door", {-0.4, 14.5}, [&] {
             EXPECT_TRUE(r.d.waitUntil([&] { return state(door, "isOpen") == true; }, 2)) << "it opens for the player";
             r.d.wait(1.2);
         }},
        {"the handle on the shelf", {-9.4, 13.2}, [&] {
             EXPECT_EQ(state(r.componentOf("Effects/ScareStorage", "TriggerEffect"), "hasPlayed"), true)
                 << "walking in set the crash off";
             r.take("Items/LeverStorage", kHandle);
         }},
        {"the cabinet", {-8.5, 12.9}, [&] { r.open("Furniture/StorageCabinet"); }},
        {"the lockdown release", {-7.0, 17.3}, [&] {
             r.d.wait(0.2);
             EXPECT_EQ(state(r.componentOf("Doors/SecurityDoor", "SlidingDoor"), "isLocked"), false)
                 << "the release unlocks the security office";
         }},
        {"the filing cabinet", {-5.2, 17.0}, [&] { r.open("Furniture/FilingCabinet"); }},
        {"the battery", {-3.5, 16.4}, [&] { r.take("Items/Battery", "Battery"); }},
        {"the wardrobe", {-9.0, 16.9}, [&] {
             auto* trap = r.componentOf("Furniture/StorageWardrobe", "WardrobeTrap");
             r.face("Furniture/StorageWardrobe", Vec3(0, 1, 0));
             r.d.lookLevel();
             r.d.use();
             r.d.wait(0.6);
             EXPECT_EQ(state(trap, "hasScareHappened"), true) << "the body falls out at the first opening";
             r.d.screenshot("10_wardrobe_scare");
             r.d.wait(1.5);
         }},
        {"out of the storage room", {0, 14.5}, {}},
    });
}

// The lab: a handle on the bench, the notebook page and the drawing, the third card from the
// safe that stayed open.
void lab(Game& r) {
    r.area(kLevel01RefugesReleased, {
        {"to the lab", {3, 16}, {}},
        {"the handle on the bench", {5.0, 17.4}, [&] { r.take("Items/Lever", kHandle); }},
        {"the lab's notebook", {6.4, 17.3},
         [&] { r.read("Letters/LetterLab", "Day 41."); }},
        {"the drawing", {8.0, 12.7}, [&] { r.read("Letters/DrawingLab", ""); }},
        {"the third card", {10.45, 19.6}, [&] {
             r.expectSafeOpen("Puzzles/LabSafe");
             r.take("Puzzles/LabSafe/Card3", kCard3);
         }},
    });
}

// The security office, open since the release: the code's note, the recorder, the second card,
// the third handle.
void security(Game& r) {
    r.area(kLevel01RefugesReleased, {
        {"the security door", {0, 23.8}, [&] { r.d.wait(1.3); }},
        {"the code's note", {0.55, 29.9},
         [&] { r.read("Letters/LetterCode", "R.,"); }},
        {"the security recorder", {-0.55, 29.9}, [&] {
             r.listen("Recorders/RecorderSecurity", "If anyone hears this", "audio/log_security_en.ogg");
         }},
        {"the handle on the desk", {1.4, 29.6},
         [&] { r.take("Items/LeverSecurity", kHandle); }},
        {"the second card", {-2.5, 27.5}, [&] { r.take("Items/AccessCard2", kCard2); }},
    });
}

// The card readers before the lift lobby, and the levers behind the card vault.
void vaults(Game& r) {
    r.area(kLevel01RefugesReleased, {
        {"to the lab's north door", {9.0, 20.0}, {}},
        // The readers stand where the creature's rounds pass: go when it is far off.
        {"the first reader", {10.6, 22.9}, [&] { r.insertCard("Puzzles/CardReaders/Reader1", kCard1, 1, 3); }, {},
         [&] { return r.keepsAway({11, 22.9}, 17); }},
        {"the second reader", {11.4, 22.9},
         [&] { r.insertCard("Puzzles/CardReaders/Reader2", kCard2, 2, 3); }},
        {"the third reader", {12.2, 22.9}, [&] {
             r.insertCard("Puzzles/CardReaders/Reader3", kCard3, 3, 3);
             EXPECT_TRUE(r.h.log().contains("ACESSO LIBERADO! Abrindo porta..."));
             EXPECT_TRUE(r.vaultOpen("Puzzles/CardVault"));
         }},
        {"the card vault opening", {12.6, 22.75}, {}, [&] { return r.vaultOpened("Puzzles/CardVault"); }},
    });
    if (::testing::Test::HasFatalFailure()) return;
    // The lobby: the creature cannot follow through the vault's doorway.
    ASSERT_TRUE(r.d.walk({{12.6, 22.75}, {14.6, 22.75}, {15.0, 21.9}}));
    struct Lever {
        const char* path;
        float z;
        int uses;  // fit the handle, then flip it down as the sign shows: down, up, down
    } levers[] = {{"Puzzles/LeverPuzzle/Lever1", 21.9f, 2}, {"Puzzles/LeverPuzzle/Lever2", 21.4f, 1},
                  {"Puzzles/LeverPuzzle/Lever3", 20.9f, 2}};
    for (const Lever& lever : levers) {
        ASSERT_TRUE(r.d.walk({{15.0, lever.z}})) << lever.path;
        r.face(lever.path);
        r.d.lookLevel();
        for (int i = 0; i < lever.uses; ++i) {
            r.d.use();
            r.d.wait(0.3);
        }
        EXPECT_EQ(state(r.componentOf(lever.path, "LeverSlot"), "hasHandle"), true) << lever.path;
    }
    EXPECT_EQ(r.items(), std::vector<std::string>{"Battery"}) << "every card and handle is in its place";
    EXPECT_TRUE(r.h.log().contains("SENHA CORRETA! Iniciando sequência da porta..."));
    r.d.wait(1);
    EXPECT_FALSE(r.h.get<game::PlayerMovement>("Player")->enabled()) << "the cut-scene holds the player";
    r.d.screenshot("11_lever_cutscene");
    ASSERT_TRUE(r.d.waitUntil([&] { return r.h.get<game::PlayerMovement>("Player")->enabled(); }, 6));
    EXPECT_TRUE(r.vaultOpen("Puzzles/LeverVault"));
    ASSERT_TRUE(r.d.waitUntil([&] { return r.vaultOpened("Puzzles/LeverVault"); }, 8));
    // Out of the lobby before the creature comes by its open doorway.
    r.d.walk({{15.0, 23.5}, {18.3, 23.5}});
    ASSERT_TRUE(r.d.waitUntil([&] { return r.scene() == "Level_02"; }, 3)) << "the lift takes the player down";
}

// ---- the second chapter

const std::string kArchiveCard = "Cartão do Arquivo", kHaleCard = "Cartão da Dra. Hale";
const Game::Refuge kRecordsWardrobe{"Furniture/RecordsWardrobe", {3.0f, 9.25f}};
const Game::Refuge kArchiveLocker{"Furniture/ArchiveLocker", {-12.9f, 19.5f}};
const Game::Refuge kPumpLocker{"Furniture/PumpLocker", {9.85f, 16.0f}};
const Game::Refuge kHallLocker{"Furniture/HallLocker", {5.5f, 23.45f}};

void secondChapter(Game& r) {
    ASSERT_EQ(r.scene(), "Level_02");
    EXPECT_TRUE(r.items().empty()) << "each chapter starts with nothing";
    EXPECT_TRUE(Input::pointerLocked());
    auto* archiveDoor = r.componentOf("Doors/ArchiveDoor", "SlidingDoor");
    auto archiveClear = [&] { return r.keepsAway({-3.4, 19.6}, 8, 2); };
    r.area({kRecordsWardrobe, kArchiveLocker, kPumpLocker, kHallLocker}, {
        {"Dr. Hale's page", {3.5, 11.5}, [&] { r.read("Letters/LetterHale", "It was never made"); }},
        {"Dr. Hale's recorder", {5.0, 11.5},
         [&] { r.listen("Recorders/RecorderHale", "This is Elena Hale", "audio/log_hale_en.ogg"); }},
        {"the records cupboard", {10.1, 10.6}, [&] { r.open("Furniture/RecordsCupboard"); }},
        // The archive is the creature's ground: its notice lies inside the north door, read while
        // the creature is elsewhere.
        {"the archive's north door", {-0.2, 19.0}, [&] {
             r.d.face(Vec3(-6, 1.4, 17));
             r.d.screenshot("12_archive");
         }, {}, archiveClear},
        {"the archive's notice", {-3.4, 19.6}, [&] {
             EXPECT_EQ(state(r.componentOf("Effects/FallingFiles", "TriggerEffect"), "hasPlayed"), true)
                 << "files slide off a shelf as the player comes in";
             r.read("Letters/LetterArchive", "Records office");
         }, {}, archiveClear},
        {"out of the archive", {0, 19.0}, {}},
        {"the archive's south door", {-0.6, 10.0}, [&] {
             EXPECT_TRUE(r.d.waitUntil([&] { return state(archiveDoor, "isOpen") == true; }, 2))
                 << "it opens for the player standing by it";
         }},
        {"the records safe", {9.9, 12.4}, [&] {
             r.openSafe("Puzzles/RecordsSafe", "0426", "Arquivo_Registros");
             EXPECT_EQ(r.h.engine().prefs().getInt("Cofre_Laboratorio", 0), 1) << "each safe keeps its own flag";
         }},
        {"the archive's card", {10.05, 12.4}, [&] { r.take("Puzzles/RecordsSafe/ArchiveCard", kArchiveCard); }},
        {"Dr. Hale's card", {10.9, 19.9}, [&] { r.take("Puzzles/HaleCard", kHaleCard); }},
        {"the first reader", {1.6, 23.8}, [&] { r.insertCard("Puzzles/CardReaders/Reader1", kArchiveCard, 1, 2); }},
        {"the second reader", {2.4, 23.8}, [&] {
             r.insertCard("Puzzles/CardReaders/Reader2", kHaleCard, 2, 2);
             EXPECT_TRUE(r.vaultOpen("Puzzles/StairsVault"));
         }},
        {"the stairs vault opening", {0, 23.6}, {}, [&] { return r.vaultOpened("Puzzles/StairsVault"); }},
    });
    if (::testing::Test::HasFatalFailure()) return;
    r.d.walk({{0, 26.5}, {0, 27.5}});
    r.d.screenshot("13_stairs");
    r.expectAmbience("Lights/ArchiveLamp2/Light", "Effects/Drips", 8);
    r.d.walk({{0, 30.5}});
    ASSERT_TRUE(r.d.waitUntil([&] { return r.scene() == "Ending"; }, 3)) << "the stairs lead out";
}

// The ending: its lines, a free pointer, and the way back to the menu, which asks nothing now.
void ending(Game& r) {
    r.d.wait(1.0);
    EXPECT_TRUE(Input::pointerVisible());
    EXPECT_FALSE(Input::pointerLocked());
    EXPECT_EQ(r.h.get<Text>("Canvas/Title")->text, "Morning");
    r.d.screenshot("14_ending");
    r.clickAndWait("Canvas/MainMenu", 0.6);
    ASSERT_EQ(r.scene(), "MainMenu");
    EXPECT_TRUE(r.find("Canvas/MainPanel")->activeSelf());
    EXPECT_FALSE(r.find("Canvas/LanguagePanel")->activeSelf()) << "the language was chosen once";
}

// A later run: the menu asks nothing, the chapter list starts the second chapter, whose safe
// stayed open; the creature is let catch the player, and the game-over screen starts the chapter
// again.
void laterRunDies(Game& r) {
    r.d.wait(0.6);
    ASSERT_EQ(r.scene(), "MainMenu");
    EXPECT_FALSE(r.find("Canvas/LanguagePanel")->activeSelf()) << "the language was chosen in an earlier run";
    ASSERT_TRUE(r.find("Canvas/MainPanel")->activeSelf());
    r.clickAndWait("Canvas/MainPanel/Chapters");
    ASSERT_TRUE(r.find("Canvas/ChaptersPanel")->activeSelf());
    r.clickAndWait("Canvas/ChaptersPanel/Chapter2", 0.5);
    ASSERT_EQ(r.scene(), "Level_02");
    r.expectSafeOpen("Puzzles/RecordsSafe");
    EXPECT_TRUE(r.find("Puzzles/RecordsSafe/ArchiveCard")) << "what the safe held is still in it";
    // Out into the corridor, and wait there for the creature.
    ASSERT_TRUE(r.d.walk(r.d.wayTo({0, 12})));
    ASSERT_TRUE(r.d.waitUntil([&] { return r.found(); }, 300)) << "the creature never comes by the corridor";
    r.trace("found");
    auto* player = r.h.get<game::PlayerMovement>("Player");
    ASSERT_TRUE(r.d.waitUntil([&] { return player->isDead; }, 30)) << "the creature catches a player who stands still";
    EXPECT_FALSE(r.find("Player/PlayerCamera")) << "the camera falls away from the body";
    EXPECT_FALSE(player->enabled());
    ASSERT_TRUE(r.d.waitUntil([&] { return r.find("Canvas/GameOverPanel")->activeSelf(); }, 6));
    EXPECT_EQ(Time::timeScale(), 0);
    r.clickAndWait("Canvas/GameOverPanel/Restart", 0.5);
    ASSERT_EQ(r.scene(), "Level_02");
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_TRUE(Input::pointerLocked());
    EXPECT_FALSE(r.h.get<game::PlayerMovement>("Player")->isDead);
    r.expectSafeOpen("Puzzles/RecordsSafe");
}

// Keys, the mouse and the pad play the level's desktop controls, without the touch ones on screen.
void expectDesktopControls(Game& r, game::ControlType scheme) {
    EXPECT_EQ(r.h.get<game::PlayerMovement>("Player")->controlType, scheme);
    EXPECT_EQ(r.h.get<game::SimpleInventory>("GameSystems")->currentInputMode, game::InputMode::PC);
    EXPECT_FALSE(r.find("Canvas/TouchControls")->activeInHierarchy());
}

}  // namespace

TEST(WholeGame, FromAFreshStartThroughBothChaptersToTheEnding) {
    test::HarnessOptions o;
    o.seed = 7;  // the demo's seed
    test::Harness h(o);
    h.loadScene("MainMenu");
    Game r(h);
    auto desktopControls = [](Game& r) { expectDesktopControls(r, game::ControlType::KeyboardAndMouse); };
    for (void (*phase)(Game&) : {+firstMenu, +desktopControls, +firstSteps, +reception, +labSafeFirstTime,
                                 +hideWhileItWaits, +receptionAgain, +storage, +security, +lab, +vaults, +secondChapter,
                                 +ending}) {
        phase(r);
        if (HasFatalFailure()) break;
    }
    r.trace("end");
    // scripts/record-demo: the run becomes the demo's script.
    if (const char* demo = std::getenv("STILLBREATH_WRITE_DEMO"); demo && !HasFailure()) {
        r.d.wait(0.5);
        r.d.input("quit");
        std::ofstream out(demo);
        out << "# The whole game, for `make demo` (scripts/demo): the first run from a fresh preference file,\n"
               "# played by tests/content/WholeGameTest.cpp and written by scripts/record-demo (seed 7, 60 frames a\n"
               "# second, English). Change the levels, then run scripts/record-demo again.\n"
            << r.d.script();
    }
}

TEST(WholeGame, ALaterRunDiesInTheSecondChapterAndStartsItAgain) {
    test::HarnessOptions o;
    o.seed = 11;
    test::Harness h(o);
    // What the first run stored: the language chosen, both safes opened.
    for (const char* key : {"HasChosenInitialLanguage", "Cofre_Laboratorio", "Arquivo_Registros"})
        h.engine().prefs().setInt(key, 1);
    h.loadScene("MainMenu");
    Game r(h);
    laterRunDies(r);
}

TEST(WholeGame, BothChaptersByTouch) {
    test::HarnessOptions o;
    o.seed = 7;
    o.touch = true;
    test::Harness h(o);
    h.loadScene("MainMenu");
    Game r(h, RouteDriver::Hands::Touch);
    for (auto phase : {firstMenu, firstSteps, reception, labSafeFirstTime, hideWhileItWaits, receptionAgain, storage, security,
                       lab, vaults, secondChapter, ending}) {
        phase(r);
        if (HasFatalFailure()) break;
        if (r.scene() == "Level_01" || r.scene() == "Level_02") {
            EXPECT_EQ(r.h.get<game::PlayerMovement>("Player")->controlType, game::ControlType::Touchscreen);
            EXPECT_EQ(r.h.get<game::SimpleInventory>("GameSystems")->currentInputMode, game::InputMode::Mobile);
            EXPECT_EQ(r.h.get<game::PlayerInspector>("Player/PlayerCamera")->currentInputMode, game::InputMode::Mobile);
            EXPECT_TRUE(r.find("Canvas/TouchControls")->activeInHierarchy());
        }
    }
    r.trace("end");
    EXPECT_EQ(r.scene(), "MainMenu") << "the ending's button leads back to the menu";
    EXPECT_FALSE(r.d.script().find("key ") != std::string::npos) << "not one key pressed";
}

TEST(WholeGame, BothChaptersWithAGamepad) {
    test::HarnessOptions o;
    o.seed = 7;
    test::Harness h(o);
    for (auto& o : app::gamepadOverrides()) h.engine().addFieldOverride(o);  // as `--gamepad` does
    h.loadScene("MainMenu");
    Game r(h, RouteDriver::Hands::Gamepad);
    auto padControls = [](Game& r) {
        r.d.step();  // the level's first frame has started it
        expectDesktopControls(r, game::ControlType::Gamepad);
    };
    for (void (*phase)(Game&) : {+firstMenu, +padControls, +firstSteps, +reception, +labSafeFirstTime, +hideWhileItWaits,
                                 +receptionAgain, +storage, +security, +lab, +vaults, +padControls, +secondChapter,
                                 +ending}) {
        phase(r);
        if (HasFatalFailure()) break;
    }
    r.trace("end");
    for (const char* kind : {"key ", "click ", "touch ", "mouse "})
        EXPECT_EQ(r.d.script().find(std::string(" ") + kind), std::string::npos) << "not one " << kind << "used";
}

TEST(WholeGame, TheDemoPlaysTheWholeRoute) {
    test::HarnessOptions o;
    o.seed = 7;
    test::Harness h(o);
    h.loadScene("MainMenu");
    h.play(test::inputScriptWithoutScreenshots(STILLBREATH_CONTENT_DIR "/demo/WholeGame.txt"));
    bool sawEnding = false;
    ASSERT_TRUE(h.stepUntil([&] {
        sawEnding = sawEnding || SceneManager::activeSceneName() == "Ending";
        return h.engine().quitRequested();
    }, 60 * 60 * 60)) << "the demo's script ends with a quit";
    EXPECT_TRUE(sawEnding) << "the demo no longer reaches the ending: run scripts/record-demo";
    EXPECT_EQ(SceneManager::activeSceneName(), "MainMenu");
    for (const char* key : {"HasChosenInitialLanguage", "Cofre_Laboratorio", "Arquivo_Registros"})
        EXPECT_EQ(h.engine().prefs().getInt(key, 0), 1) << key;
}
