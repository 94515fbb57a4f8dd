// A scene file with walls, a rigid-body capsule, a trigger zone and an agent walking to a
// target, played headless; the scene dump says where everything ended up.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "engine/data/SceneFile.h"
#include "engine/nav/NavMeshAgent.h"
#include "tests/engine/physics/PhysicsFixtures.h"

namespace sb::test {
namespace {

// Sends its object's agent to a target when the scene starts.
class WalkToTarget : public Script {
public:
    // Filled from the object name given under "target" in the scene.
    Ref<Transform> target;
    void Start() override {
        // Does nothing if the agent or the target is absent. The position is read once, so a
        // target that moved later would not be followed.
        if (auto* agent = getComponent<NavMeshAgent>(); agent && target) agent->setDestination(target->position());
    }
    static void describe(TypeBuilder<WalkToTarget>& t) { t.field("target", &WalkToTarget::target); }
};
// Registers the type under the name that scene files use; a program without this registration does
// not know it, which is why the game binary gets a scene without it.
static ComponentType<WalkToTarget> walkRegistration("WalkToTarget");

// Lists who entered and who left its trigger, for the dump.
class ZoneLog : public Script {
public:
    // Names are stored as strings and repeats are kept, so a second entry by the same object would
    // show as a second item.
    void OnTriggerEnter(Collider& other) override { entered.push_back(other.gameObject()->name()); }
    void OnTriggerExit(Collider& other) override { exited.push_back(other.gameObject()->name()); }
    static void describe(TypeBuilder<ZoneLog>& t) {
        // These values appear in the dump beside the component's fields, where the test reads
        // them.
        t.state("entered", &ZoneLog::entered);
        t.state("exited", &ZoneLog::exited);
    }

private:
    std::vector<std::string> entered, exited;
};
static ComponentType<ZoneLog> zoneRegistration("ZoneLog");

// The wall spans x = -5 to 5 and the zone x = 4.5 to 6.5. From x = 2 the east end is 3 m away and
// the west end 7 m, so the shortest way leads through the zone.
const char* kScene = R"({
  // The creature walks from one side of the wall to the other, round its east end and through
  // the zone there; a capsule drops onto the floor.
  "settings": { "navigation": { "agentRadius": 0.4 } },
  "objects": [
    { "name": "Floor", "layer": "Walls", "position": [0, -0.5, 0],
      "components": [ { "type": "BoxCollider", "size": [20, 1, 20] } ] },
    { "name": "Wall", "layer": "Walls", "position": [0, 1, 0],
      "components": [ { "type": "BoxCollider", "size": [10, 2, 0.5] } ] },
    { "name": "Zone", "position": [5.5, 1, 0],
      "components": [ { "type": "BoxCollider", "isTrigger": true, "size": [2, 2, 3] }, { "type": "ZoneLog" } ] },
    { "name": "Capsule", "position": [-4, 3, -4],
      "components": [
        { "type": "CapsuleCollider", "radius": 0.3, "height": 1.2 },
        { "type": "Rigidbody", "mass": 20, "constraints": ["FreezeRotation"] } ] },
    { "name": "Creature", "tag": "Enemy", "position": [2, 0, -6],
      "components": [
        { "type": "NavMeshAgent", "speed": 3.5, "radius": 0.4 },
        { "type": "CapsuleCollider", "radius": 0.4, "center": [0, 1, 0] },
        { "type": "WalkToTarget", "target": "Target" } ] },
    { "name": "Target", "position": [2, 0, 6] }
  ]
})";

// Returns a pointer into the dump, valid while the dump lives unchanged, or null if no object has
// that path.
const Json* objectAt(const Json& dump, const std::string& path) {
    for (auto& o : dump["objects"])
        if (o["path"] == path) return &o;
    return nullptr;
}

// Gives the first component of the type, or null; the pointer is into the object passed in.
const Json* componentOf(const Json& object, const std::string& type) {
    for (auto& c : object["components"])
        if (c["type"] == type) return &c;
    return nullptr;
}

TEST(NavigationSceneFile, PlaysHeadlessToTheExpectedDump) {
    Harness h;
    std::string file = h.temp().file("Walk.json");
    std::ofstream(file) << kScene;
    h.loadSceneFile(file);
    // The walk is about 14 m, two legs of roughly 7 m round the wall's end, so at 3.5 m/s it takes
    // about 4 of these 8 seconds.
    h.run(8);
    EXPECT_EQ(h.log().errorCount(), 0);
    Json dump = h.engine().dumpScene();

    const Json* creature = objectAt(dump, "Creature");
    ASSERT_NE(creature, nullptr);
    Vec3 at;
    // Reading a value that is not a number throws, which is turned into a test failure here.
    ASSERT_NO_THROW(at = Vec3((*creature)["position"][0].get<float>(), (*creature)["position"][1].get<float>(),
                              (*creature)["position"][2].get<float>()));
    EXPECT_NEAR(at.x, 2, 0.05f);
    EXPECT_NEAR(at.y, 0, 0.01f);
    EXPECT_NEAR(at.z, 6, 0.05f);
    const Json& agent = (*componentOf(*creature, "NavMeshAgent"))["fields"];
    EXPECT_EQ(agent["isOnNavMesh"], true);
    EXPECT_EQ(agent["hasPath"], true);
    EXPECT_NEAR(agent["remainingDistance"].get<float>(), 0, 1e-3);
    EXPECT_EQ(agent["speed"], 3.5);

    // The creature has no body, yet the zone saw it come and go.
    const Json& zone = (*componentOf(*objectAt(dump, "Zone"), "ZoneLog"))["fields"];
    // One name in each list means a single crossing, with no flicker at the zone's edge.
    EXPECT_EQ(zone["entered"], Json::parse(R"(["Creature"])"));
    EXPECT_EQ(zone["exited"], Json::parse(R"(["Creature"])"));

    // The capsule rests upright on the floor, its pivot at half its height.
    const Json* capsule = objectAt(dump, "Capsule");
    EXPECT_NEAR((*capsule)["position"][1].get<float>(), 0.6f, 0.02f);
    EXPECT_NEAR((*capsule)["rotation"][0].get<float>(), 0, 1e-3);
    const Json& body = (*componentOf(*capsule, "Rigidbody"))["fields"];
    // The scene's single "FreezeRotation" comes back as the three axes it stands for.
    EXPECT_EQ(body["constraints"], Json::parse(R"(["FreezeRotationX", "FreezeRotationY", "FreezeRotationZ"])"));
    EXPECT_NEAR(body["velocity"][1].get<float>(), 0, 1e-3);
    EXPECT_EQ(body["mass"], 20);
}

TEST(NavigationSceneFile, TheGameBinaryPlaysItToTheSameDump) {
    // The same file without the test's own scripts, run by the game and by the harness.
    Json scene = parseJson(kScene);
    // The scene text holds comments, which standard JSON does not allow, so it is read with
    // parseJson; the stripped scene written below has none. The target has no components and ends
    // up with an empty array.
    for (auto& o : scene["objects"]) {
        Json kept = Json::array();
        for (auto& c : o["components"])
            if (c["type"] != "WalkToTarget" && c["type"] != "ZoneLog") kept.push_back(c);
        o["components"] = kept;
    }
    HarnessOptions options;
    // Must equal the --fixed-dt given to the game, and both runs must take 150 frames, 3 seconds
    // in all, or the dumps differ.
    options.frameTime = 0.02f;
    Harness h(options);
    std::string file = h.temp().file("Walk.json"), dump = h.temp().file("dump.json");
    std::ofstream(file) << scene.dump();
    // The preferences, dump and output go to the harness's temporary directory, so the run has a
    // preferences file of its own.
    std::string command = std::string(STILLBREATH_BINARY) + " --headless --scene-file " + file +
                          " --frames 150 --fixed-dt 0.02 --prefs " + h.temp().file("p.json") + " --dump-scene " + dump +
                          " >" + h.temp().file("out.txt") + " 2>&1";
    // The result is a wait status, not an exit code: WEXITSTATUS means something only after
    // WIFEXITED holds.
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    std::ifstream in(dump);
    Json played = Json::parse(in);

    h.loadSceneFile(file);
    h.step(150);
    Json expected = h.engine().dumpScene();
    // Compared exactly, with no tolerance for positions, so both programs must simulate
    // identically.
    EXPECT_EQ(played["objects"], expected["objects"]);
    // Equal dumps could still be equally wrong, so the landed capsule and the agent's place on the
    // mesh are checked too.
    EXPECT_NEAR((*objectAt(played, "Capsule"))["position"][1].get<float>(), 0.6f, 0.02f);
    EXPECT_EQ((*componentOf(*objectAt(played, "Creature"), "NavMeshAgent"))["fields"]["isOnNavMesh"], true);
}

TEST(NavigationSceneFile, BadPhysicsFieldsAreRefusedWithTheirPlace) {
    Harness h;
    auto error = h.loadSceneText(R"({"objects": [{"name": "Box", "components": [
        {"type": "BoxCollider"}, {"type": "Rigidbody", "constraints": ["FreezeSideways"]}]}]})");
    // The message must name the object, the component, the field and the refused value, so that an
    // author can find the place.
    EXPECT_NE(error.find("Box"), std::string::npos) << error;
    EXPECT_NE(error.find("Rigidbody"), std::string::npos) << error;
    EXPECT_NE(error.find("constraints"), std::string::npos) << error;
    EXPECT_NE(error.find("FreezeSideways"), std::string::npos) << error;
    // The same harness takes another scene after a refusal; here the value has the wrong type
    // rather than an unknown name.
    error = h.loadSceneText(R"({"objects": [{"name": "A", "components": [{"type": "NavMeshAgent", "speed": "fast"}]}]})");
    EXPECT_NE(error.find("speed"), std::string::npos) << error;
}

}  // namespace
}  // namespace sb::test
