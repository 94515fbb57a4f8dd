/*
 * Loads scenes and templates from JSON text and checks what arrives in the objects, what is
 * refused and with which message, and what the scene dump and the type registry write back.
 * FieldSample has a field of each kind the tests need, and the sample scene `kGood` fills them in,
 * so most tests start from that one scene. A refused scene load returns its error as text and
 * keeps the scene that was there; a refused template gives a null object and writes its error to
 * the log.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <limits>

#include "engine/core/Tags.h"
#include "engine/data/Assets.h"
#include "engine/data/SceneFile.h"
#include "engine/data/Template.h"
#include "engine/data/TypeRegistry.h"
#include "engine/input/KeyCode.h"
#include "tests/support/Harness.h"

using namespace sb;

namespace {
enum class Mood { Calm, Nervous, Panicked };
// The names stand in the order of the enumerators; scene files and dumps use the name, so
// "Panicked" is read as `Mood::Panicked` and written back the same way.
SB_ENUM_NAMES(Mood, "Calm", "Nervous", "Panicked")

class FieldSample : public Script {
public:
    // The initial values count as the field defaults: the registry's description prints "count :
    // int = 3" from here, and a scene that leaves a field out keeps them.
    int count = 3;
    float speed = 1.5f;
    std::string label = "x";
    bool flag = false;
    Vec3 offset{0};
    Color tint = Color::white();
    Mood mood = Mood::Calm;
    LayerMask mask;
    KeyCode key = KeyCode::E;
    // A scene file gives references as object paths. The field's type decides what the path leads
    // to: the object, its transform, or a component that the object must have.
    Ref<GameObject> other;
    Ref<Transform> point;
    Ref<FieldSample> peer;
    std::vector<Ref<Transform>> route;
    Asset<Template> prefab;
    static void describe(TypeBuilder<FieldSample>& t) {
        t.heading("Basics");
        // A tooltip or range belongs to the field added just before it, so it has to be chained
        // straight after that field.
        t.field("count", &FieldSample::count).tooltip("How many");
        // The range is enforced when a scene is loaded, so 11 is refused there. Code that assigns
        // the member directly is not held to it.
        t.field("speed", &FieldSample::speed).range(0, 10);
        t.field("label", &FieldSample::label);
        t.field("flag", &FieldSample::flag);
        t.heading("More");
        t.field("offset", &FieldSample::offset);
        t.field("tint", &FieldSample::tint);
        t.field("mood", &FieldSample::mood);
        t.field("mask", &FieldSample::mask);
        t.field("key", &FieldSample::key);
        t.field("other", &FieldSample::other);
        t.field("point", &FieldSample::point);
        t.field("peer", &FieldSample::peer);
        t.field("route", &FieldSample::route);
        t.field("prefab", &FieldSample::prefab);
        // Shares the member behind "flag" but is registered as set by the game: a scene file that
        // names "secret" is refused, while the registry's description still lists it.
        t.hiddenField("secret", &FieldSample::flag);
    }
};
ComponentType<FieldSample> sampleType("FieldSample");

// 'A' refers to 'B' and 'B/C' before either has appeared in the text, so references can be
// resolved only once the objects exist. The mask mixes a layer name with a layer number. B's
// component gives no fields, so it keeps its defaults.
const char* kGood = R"({
  // comments are allowed
  "settings": {"gravity": [0, -9.81, 0]},
  "objects": [
    {"name": "A", "tag": "Player", "layer": "Ignore Raycast", "position": [1, 2, 3], "rotation": [0, 90, 0],
     "components": [{"type": "FieldSample", "count": 7, "speed": 2, "label": "olá", "flag": true,
                     "offset": [1, 0, 0], "tint": [1, 0, 0], "mood": "Panicked", "mask": ["Default", 6],
                     "key": "LeftShift", "other": "B", "point": "B/C", "peer": "B", "route": ["B", "B/C"]}],
     "children": [{"name": "Child", "active": false}]},
    {"name": "B", "components": [{"type": "FieldSample", "enabled": false}],
     "children": [{"name": "C", "position": [0, 1, 0]}]}
  ]})";
}  // namespace

TEST(SceneFile, ReadsEveryFieldKind) {
    test::Harness h;
    ASSERT_EQ(h.loadSceneText(kGood), "");
    GameObject* a = h.find("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->tag(), "Player");
    EXPECT_EQ(a->layer(), Layers::kIgnoreRaycast);
    EXPECT_NEAR(a->transform()->position().y, 2, 1e-6);
    // A yaw of 90 degrees turns forward from +z to +x.
    EXPECT_NEAR(a->transform()->forward().x, 1, 1e-5);
    EXPECT_FALSE(h.find("A/Child")->activeSelf());
    auto* s = a->getComponent<FieldSample>();
    EXPECT_EQ(s->count, 7);
    EXPECT_EQ(s->label, "olá");
    EXPECT_TRUE(s->flag);
    EXPECT_EQ(s->tint, Color(1, 0, 0, 1));
    EXPECT_EQ(s->mood, Mood::Panicked);
    // "Default" is layer 0 and 6 was given as a number. Layer 1 was not named and shows that the
    // mask holds no more than it was given.
    EXPECT_TRUE(s->mask.contains(0) && s->mask.contains(6) && !s->mask.contains(1));
    EXPECT_EQ(s->key, KeyCode::LeftShift);
    // The path "B" is used in three fields: here it gives the object, in `peer` that object's
    // FieldSample, and in `route` its transform.
    EXPECT_EQ(s->other.get(), h.find("B"));
    EXPECT_EQ(s->point.get(), h.find("B/C")->transform());
    EXPECT_EQ(s->peer.get(), h.get<FieldSample>("B"));
    ASSERT_EQ(s->route.size(), 2u);
    EXPECT_FALSE(h.get<FieldSample>("B")->enabled());
    EXPECT_EQ(sceneio::settings(h.scene())["gravity"][1], -9.81);
}

// Values nested 90,000 deep, and a chain of 15,000 children.
std::string nested(const std::string& open, const std::string& middle, const std::string& close, int depth) {
    // Writes `open` depth times, then `middle`, then `close` depth times: with brackets, an empty
    // middle and a depth of 2 it gives "[[]]".
    std::string out;
    for (int i = 0; i < depth; ++i) out += open;
    out += middle;
    for (int i = 0; i < depth; ++i) out += close;
    return out;
}
// Kept at namespace scope because the table of cases holds a bare pointer into the text, which
// must stay alive as long as the table is used.
const std::string deepValue = R"({"objects": [{"name": "A", "components": [{"type": "FieldSample", "label": )" +
                              nested("[", "", "]", 90000) + "}]}]}";
// Well-formed scene text, refused for its depth alone. Each object adds two levels, its own braces
// and the list of children, so the 256 levels are used up after some 128 objects.
const std::string deepChain =
    R"({"objects": [)" + nested(R"({"name": "A", "children": [)", R"({"name": "A"})", "]}", 15000) + "]}";

TEST(SceneFile, RefusesBadFilesNamingThePlace) {
    struct Case {
        const char* json;
        // Every one of these must be found somewhere in the message; their order and the words
        // between them are left open.
        std::vector<const char*> mentions;
    };
    const Case cases[] = {
        {R"({"objects": [ {"name": "A" )", {"Bad.json", "not valid JSON"}},
        {R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         {"object 'A'", "component 'Nope'", "unknown component type"}},
        {R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "FieldSample", "count": "many"}]}]}]})",
         {"Bad.json", "object 'A/B'", "component 'FieldSample'", "field 'count'", "expected a number"}},
        {R"({"objects": [{"name": "A", "components": [{"type": "FieldSample", "count": 1.5}]}]})",
         {"field 'count'", "whole number"}},
        {R"({"objects": [{"name": "A", "components": [{"type": "FieldSample", "sped": 1}]}]})",
         {"field 'sped'", "unknown field"}},
        {R"({"objects": [{"name": "A", "components": [{"type": "FieldSample", "secret": true}]}]})",
         {"field 'secret'", "set by the game"}},
        {R"({"objects": [{"name": "A", "components": [{"type": "FieldSample", "other": "Ghost"}]}]})",
         {"field 'other'", "no object at \"Ghost\""}},
        {R"({"objects": [{"name": "A", "components": [{"type": "FieldSample", "peer": "B"}]}, {"name": "B"}]})",
         {"field 'peer'", "'B' has no FieldSample"}},
        {R"({"objects": [{"name": "A", "components": [{"type": "FieldSample", "prefab": "templates/none.json"}]}]})",
         {"field 'prefab'", "not found"}},
        {R"({"objects": [{"name": "A", "components": [{"type": "FieldSample", "prefab": "../../etc/passwd"}]}]})",
         {"field 'prefab'", "leaves content/"}},
        {R"({"objects": [{"name": "A", "components": [{"type": "FieldSample", "mood": "Happy"}]}]})",
         {"field 'mood'", "unknown value \"Happy\""}},
        {R"({"objects": [{"name": "A", "components": [{"type": "FieldSample", "key": "Shift"}]}]})",
         {"field 'key'", "unknown key"}},
        {R"({"objects": [{"name": "A", "tag": "Boss"}]})", {"object 'A'", "unknown tag"}},
        {R"({"objects": [{"name": "A", "layer": 40}]})", {"object 'A'", "unknown layer"}},
        {R"({"objects": [{"tag": "Player"}]})", {"needs a \"name\""}},
        {R"({"objects": [{"name": "A", "position": [1, 2]}]})", {"field 'position'", "[x, y, z]"}},
        {R"({"objects": [{"name": "A", "colour": 1}]})", {"unknown key \"colour\""}},
        {R"({"objects": [{"name": "A", "components": [{"type": "Transform"}]}]})", {"cannot be added"}},
        {R"({"things": []})", {"unknown key \"things\""}},
        {R"([1, 2])", {"must be a JSON object"}},
        {R"({"objects": [], "settings": {"weather": 1}})", {"unknown key \"weather\""}},
        {R"({"objects": [], "settings": {"gravity": [0, "down", 0]}})", {"Bad.json: settings: \"gravity\" must be"}},
        {R"({"objects": [], "settings": {"fog": {"color": [0, 0, 0], "density": -1}}})", {"Bad.json: settings: fog"}},
        {R"({"objects": [], "settings": {"navigation": {"agentRadius": "wide"}}})", {"Bad.json: settings:", "agentRadius"}},
        // Values outside the range a field can take.
        {R"({"objects": [{"name": "A", "components": [{"type": "FieldSample", "speed": 11}]}]})",
         {"field 'speed'", "must be from 0 to 10, got 11"}},
        {R"({"objects": [{"name": "A", "components": [{"type": "Rigidbody", "mass": -1}]}]})",
         {"component 'Rigidbody', field 'mass'", "must be from 0.001 to 1000000, got -1"}},
        {R"({"objects": [{"name": "A", "components": [{"type": "SphereCollider", "radius": -0.5}]}]})",
         {"component 'SphereCollider', field 'radius'", "must be from 0 to 10000, got -0.5"}},
        {R"({"objects": [{"name": "A", "components": [{"type": "BoxCollider", "size": [1, -1, 1]}]}]})",
         {"field 'size'", "must be from 0 to 10000, got [1,-1,1]"}},
        {R"({"objects": [{"name": "A", "components": [{"type": "NavMeshAgent", "speed": 1e9}]}]})",
         {"component 'NavMeshAgent', field 'speed'", "must be from 0 to 1000"}},
        {R"({"objects": [{"name": "A", "position": [0, 1e30, 0]}]})", {"field 'position'", "must be from -1000000 to 1000000"}},
        {R"({"objects": [{"name": "A", "scale": [1e7, 1, 1]}]})", {"field 'scale'", "must be from -1000000 to 1000000"}},
        {R"({"objects": [], "settings": {"gravity": [0, -3.4e38, 0]}})",
         {"Bad.json: settings: \"gravity\" must be [x, y, z], each from -1000 to 1000 m/s²"}},
        // Nesting that would take the reader's stack.
        {deepValue.c_str(), {"Bad.json: nested deeper than 256 levels"}},
        {deepChain.c_str(), {"Bad.json: nested deeper than 256 levels"}},
    };
    for (const Case& c : cases) {
        test::Harness h;
        // A sound scene goes in first, so that there is something for the refused one to leave
        // untouched.
        ASSERT_EQ(h.loadSceneText(kGood, "Good"), "");
        // The second argument names the scene, and messages give it as the file name: "Bad"
        // becomes "Bad.json".
        std::string error = h.loadSceneText(c.json, "Bad");
        for (const char* m : c.mentions) EXPECT_NE(error.find(m), std::string::npos) << "error: " << error << "\nwanted: " << m;
        // Nothing half-loaded: the scene that was there stays.
        EXPECT_EQ(h.scene().name(), "Good");
        // Both scenes may have an object 'A', so the scene's name is checked too: the object alone
        // would not tell which of the two is loaded.
        EXPECT_NE(h.find("A"), nullptr);
    }
}

TEST(SceneFile, OverridesApplyAsIfTheFileSaidThem) {
    test::Harness h;
    Engine::FieldOverride o;
    std::string error;
    // The form is path/Component.field=value, and the value is read as JSON where it can be: 42
    // becomes a number.
    ASSERT_TRUE(sceneio::parseOverride("A/FieldSample.count=42", o, error));
    h.engine().addFieldOverride(o);
    // This is not valid JSON, so the whole text is taken as a string. `o` is filled again here,
    // yet the first override still applies below: the engine has kept its own copy.
    ASSERT_TRUE(sceneio::parseOverride("A/FieldSample.label=plain text", o, error));
    h.engine().addFieldOverride(o);
    // Overrides take effect during a load, so they have to be added before it.
    ASSERT_EQ(h.loadSceneText(kGood), "");
    EXPECT_EQ(h.get<FieldSample>("A")->count, 42);
    EXPECT_EQ(h.get<FieldSample>("A")->label, "plain text");

    test::Harness bad;
    // The quotes make this a JSON string, which a number field refuses with the same error that
    // the file itself would have caused.
    ASSERT_TRUE(sceneio::parseOverride("A/FieldSample.count=\"x\"", o, error));
    bad.engine().addFieldOverride(o);
    EXPECT_NE(bad.loadSceneText(kGood).find("field 'count'"), std::string::npos);
    // With no dot there is no telling the component from the field.
    EXPECT_FALSE(sceneio::parseOverride("nodot=1", o, error));

    // An override for an object that this scene does not hold (the player, in a menu) leaves
    // the scene alone; an object without the component is still an error.
    test::Harness menu;
    ASSERT_TRUE(sceneio::parseOverride("Player/FieldSample.count=3", o, error));
    menu.engine().addFieldOverride(o);
    ASSERT_EQ(menu.loadSceneText(kGood), "");
    // Still the 7 from the scene text: an override for 'Player' does not fall on another object
    // with the same component.
    EXPECT_EQ(menu.get<FieldSample>("A")->count, 7);
    EXPECT_TRUE(menu.log().contains("no object 'Player' in this scene"));
    test::Harness missing;
    // The last slash before the component ends the path, so this means the object 'B/C', which
    // exists but has no FieldSample.
    ASSERT_TRUE(sceneio::parseOverride("B/C/FieldSample.count=3", o, error));
    missing.engine().addFieldOverride(o);
    EXPECT_NE(missing.loadSceneText(kGood).find("has no FieldSample"), std::string::npos);
}

TEST(SceneFile, DumpListsObjectsWithWorldPoseAndFields) {
    test::Harness h;
    ASSERT_EQ(h.loadSceneText(kGood), "");
    h.step(2);
    Json d = h.engine().dumpScene();
    std::vector<std::string> keys;
    for (auto& [k, v] : d.items()) keys.push_back(k);
    // The order counts as well as the names. It is not alphabetical, so the writer has to keep the
    // order in which keys were put in.
    EXPECT_EQ(keys, (std::vector<std::string>{"scene", "frame", "time", "timeScale", "pointer", "objects"}));
    EXPECT_EQ(d["frame"], 2);
    const Json& objects = d["objects"];
    // The hierarchy is written as one flat list, depth first: A, A/Child, B, B/C. The indices used
    // below rely on that.
    ASSERT_EQ(objects.size(), 4u);
    EXPECT_EQ(objects[1]["path"], "A/Child");
    EXPECT_EQ(objects[1]["active"], false);
    EXPECT_EQ(objects[3]["path"], "B/C");
    EXPECT_EQ(objects[3]["position"], Json::parse("[0.0, 1.0, 0.0]"));
    const Json& fields = objects[0]["components"][0]["fields"];
    EXPECT_EQ(fields["speed"], 2.0);
    EXPECT_EQ(fields["point"], "B/C");
    EXPECT_EQ(fields["mood"], "Panicked");
    // Layer 6 went in as a number and comes out by its name, so the dump need not repeat the
    // spelling of the scene file.
    EXPECT_EQ(fields["mask"], Json::parse(R"(["Default", "Walls"])"));
    EXPECT_EQ(fields["prefab"], nullptr);
    EXPECT_EQ(objects[2]["components"][0]["enabled"], false);
    // A destroyed reference is written as null.
    h.scene().destroy(h.find("B/C"));
    // Destruction takes effect at the end of a frame, so one has to run before the reference reads
    // as empty.
    h.step();
    EXPECT_EQ(h.engine().dumpScene()["objects"][0]["components"][0]["fields"]["point"], nullptr);
}

TEST(Template, InstantiatesUnderAParentWithInnerReferences) {
    test::HarnessOptions options;
    // Asset paths are relative to the content folder, so it must point at the test data for
    // "templates/slot.json" to be found.
    options.contentDir = STILLBREATH_TEST_DATA;
    test::Harness h(options);
    ASSERT_EQ(h.loadSceneText(R"({"objects": [{"name": "Grid", "position": [10, 0, 0]}]})"), "");
    auto slot = Assets::load<Template>("templates/slot.json");
    ASSERT_TRUE(slot);
    GameObject* a = instantiate(slot, h.find("Grid")->transform());
    // A second instance under the same parent: with two icons of the same name around, a reference
    // resolved against the whole scene could end at the wrong one.
    GameObject* b = instantiate(slot, h.find("Grid")->transform());
    ASSERT_TRUE(a && b);
    EXPECT_EQ(h.find("Grid")->transform()->childCount(), 2);
    // Grid stands at x = 10 and the instance lands at 11, so the pose in the template is read as
    // local to the parent.
    EXPECT_NEAR(a->transform()->position().x, 11, 1e-5);
    // "Slot/Icon" inside the template means the instance's own icon.
    auto* sa = a->getComponent<FieldSample>();
    auto* sb2 = b->getComponent<FieldSample>();
    EXPECT_EQ(sa->point.get(), a->transform()->find("Icon"));
    EXPECT_EQ(sb2->point.get(), b->transform()->find("Icon"));
    h.step();
    EXPECT_TRUE(a->activeInHierarchy());

    // Made in memory with no file behind it; `path` is there so that the message can say which
    // template failed.
    auto broken = std::make_shared<Template>();
    broken->object = Json::parse(R"({"name": "X", "components": [{"type": "FieldSample", "count": "no"}]})");
    broken->path = "templates/broken.json";
    EXPECT_EQ(instantiate(broken, nullptr), nullptr);
    EXPECT_TRUE(h.log().contains("templates/broken.json: object 'X', component 'FieldSample', field 'count'"));
}

TEST(Template, ARefusedTemplateLeavesNothingBehind) {
    test::HarnessOptions options;
    options.contentDir = STILLBREATH_TEST_DATA;
    test::Harness h(options);
    // A chain of objects made by code, as deep as objects may go.
    h.buildScene([](Scene& s) {
        // Starts as null, so the first object is a root, and each later one goes under the one
        // before.
        Transform* parent = nullptr;
        for (int i = 0; i < sceneio::kMaxHierarchyDepth - 1; ++i) parent = s.createObject("C", parent)->transform();
    });
    // Looks the chain up again through the scene and follows first children down to the one that
    // has none.
    auto deepest = [&] {
        Transform* t = h.find("C")->transform();
        while (t->childCount()) t = t->child(0);
        return t;
    };
    auto slot = Assets::load<Template>("templates/slot.json");
    ASSERT_TRUE(slot);
    // Taken before the attempt, so that whatever the refused instance left behind would show as a
    // difference.
    size_t before = h.scene().objects().size();
    // The slot is two objects deep: one more level than there is room for.
    Transform* last = deepest();
    EXPECT_EQ(instantiate(slot, last), nullptr);
    EXPECT_TRUE(h.log().contains("templates/slot.json: object '" + last->gameObject()->path() + "/Slot'"));
    EXPECT_TRUE(h.log().contains("objects nested deeper than 2000"));
    // A frame is run before counting, so that objects destroyed during the refusal are gone from
    // the list.
    h.step();
    EXPECT_EQ(h.scene().objects().size(), before);
    // One level higher there is just room. With the limit of 2000, the chain has 1999 objects: two
    // more under the last would reach 2001, under its parent they reach 2000.
    EXPECT_NE(instantiate(slot, last->parent()), nullptr);

    // A template refused on one of its children takes its root along.
    auto broken = std::make_shared<Template>();
    // The fault is in the child, so 'X' itself reads well and has to be taken away again once 'Y'
    // is refused.
    broken->object = Json::parse(R"({"name": "X", "children": [{"name": "Y", "colour": 1}]})");
    broken->path = "templates/broken.json";
    before = h.scene().objects().size();
    EXPECT_EQ(instantiate(broken, nullptr), nullptr);
    EXPECT_TRUE(h.log().contains("templates/broken.json: object 'X/Y': unknown key \"colour\""));
    h.step();
    EXPECT_EQ(h.scene().objects().size(), before);
    EXPECT_EQ(h.find("X"), nullptr);
}

TEST(SceneFile, TheDumpWritesNumbersThatAreNotFiniteAsWords) {
    // JSON has no number for these three, hence the words. The last pair checks ordinary values:
    // 0.1f widened to a double is about 0.1000000015, so it equals 0.1 only if the dump writes the
    // short decimal.
    const std::pair<float, Json> cases[] = {
        {std::numeric_limits<float>::quiet_NaN(), "nan"},
        {std::numeric_limits<float>::infinity(), "inf"},
        {-std::numeric_limits<float>::infinity(), "-inf"},
        {0.1f, 0.1},
    };
    for (auto& [value, written] : cases) {
        test::Harness h;
        ASSERT_EQ(h.loadSceneText(kGood), "");
        // Set from code after the load, since the range on "speed" would refuse such a value in a
        // scene file.
        h.get<FieldSample>("A")->speed = value;
        h.get<FieldSample>("A")->offset = Vec3(0, value, 0);
        Json dump = h.engine().dumpScene();
        const Json& fields = dump["objects"][0]["components"][0]["fields"];
        EXPECT_EQ(fields["speed"], written);
        // Inside a vector the value is replaced by itself, and the list around it stays a list.
        EXPECT_EQ(fields["offset"][1], written);
    }
}

TEST(Registry, DescribesFieldsUnderHeadingsWithDefaults) {
    std::string d = TypeRegistry::describe(TypeRegistry::of<FieldSample>());
    // The layout is part of the check: the heading in brackets, the field indented by four spaces,
    // its tooltip by eight on the line below.
    EXPECT_NE(d.find("[Basics]\n    count : int = 3\n        How many"), std::string::npos) << d;
    EXPECT_NE(d.find("speed : float = 1.5  (range 0 to 10)"), std::string::npos) << d;
    EXPECT_LT(d.find("[Basics]"), d.find("[More]"));
    EXPECT_NE(d.find("secret : bool"), std::string::npos);
    // The hidden field comes after the words "set by code", apart from the fields that a scene
    // file may give.
    EXPECT_GT(d.find("secret"), d.find("set by code"));
}

TEST(Registry, TooltipAndRangeBeforeAnyFieldAreRefused) {
    // Made before the builder is used, so that it sees the two warnings.
    LogCapture log;
    // A type record of the test's own: what the builder adds goes here and leaves the registered
    // FieldSample as it is.
    TypeInfo info;
    info.name = "Early";
    TypeBuilder<FieldSample> t(info);
    // A refused call still returns the builder, so the chain goes on and the range gets a warning
    // of its own.
    t.tooltip("too soon").range(0, 1);
    EXPECT_TRUE(info.ownFields.empty());
    EXPECT_EQ(log.count("Early: a tooltip comes before any field; it is ignored"), 1);
    EXPECT_EQ(log.count("Early: a range comes before any field; it is ignored"), 1);
    // The same two calls are accepted once there is a field for them to belong to.
    t.field("count", &FieldSample::count).tooltip("now").range(0, 1);
    EXPECT_EQ(info.ownFields.back().tooltip, "now");
    EXPECT_EQ(info.ownFields.back().range, std::make_pair(0.0f, 1.0f));
}
