// A trigger zone's scene event: called on each entry of a collider with the tag asked for.
#include <gtest/gtest.h>

#include "engine/runtime/TriggerEvents.h"
#include "tests/engine/ui/UiProbe.h"
#include "tests/support/Harness.h"

using namespace sb;

// Runs one scene with a tag filter and once more without, and filter[0] picks the expected count.
// Gravity is zero and both bodies are kinematic, so they move only where moveTo puts them. The
// crate stays in the zone after entering, so its one extra call keeps the second run's counts one
// higher to the end.
TEST(TriggerEvents, CallItsBindingsWhenATaggedColliderEnters) {
    for (const char* filter : {"Player", ""}) {
        SCOPED_TRACE(std::string("filter \"") + filter + "\"");
        test::HarnessOptions o;
        o.frameTime = 0.02f;
        test::Harness h(o);
        ASSERT_EQ(h.loadSceneText(std::string(R"({ "settings": { "gravity": [0, 0, 0] }, "objects": [
          { "name": "Probe", "components": [ { "type": "UiProbe" } ] },
          { "name": "Zone", "components": [ { "type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2] },
              { "type": "TriggerEvents", "tagFilter": ")") + filter + R"(",
                "onTriggerEnter": [ { "target": "Probe", "call": "Count" } ] } ] },
          { "name": "Player", "tag": "Player", "position": [0, 0, -5], "components": [
              { "type": "SphereCollider", "radius": 0.3 }, { "type": "Rigidbody", "isKinematic": true } ] },
          { "name": "Crate", "position": [5, 0, 0], "components": [
              { "type": "SphereCollider", "radius": 0.3 }, { "type": "Rigidbody", "isKinematic": true } ] } ] })"),
                  "");
        // The zone's box reaches 1 m from the origin and the spheres have radius 0.3, so at 5 m
        // both bodies start outside and the count starts from zero.
        h.step();
        auto* probe = h.get<test::UiProbe>("Probe");
        auto moveTo = [&](const char* who, Vec3 at) {
            h.find(who)->transform()->setPosition(at);
            h.step(3);
        };
        moveTo("Crate", {0.5f, 0, 0});
        EXPECT_EQ(probe->clicks, filter[0] ? 0 : 1) << "an untagged crate";
        moveTo("Player", {0, 0, 0});
        EXPECT_EQ(probe->clicks, filter[0] ? 1 : 2);
        moveTo("Player", {0, 0, 0.3f});
        EXPECT_EQ(probe->clicks, filter[0] ? 1 : 2) << "staying is no new entry";
        // The frames stepped at z -5 matter: without them the body would never be seen outside,
        // and the return to 0 would look like staying.
        moveTo("Player", {0, 0, -5});
        moveTo("Player", {0, 0, 0});
        EXPECT_EQ(probe->clicks, filter[0] ? 2 : 3) << "every entry";
    }
}

TEST(TriggerEvents, DesignerFieldsAndTheirDefaults) {
    // The two engine pieces scenes use to call operations: a zone's entry and a key for a button.
    struct Field {
        const char* type;
        const char* name;
        Json defaultValue;
    } fields[] = {{"TriggerEvents", "tagFilter", ""}, {"TriggerEvents", "onTriggerEnter", Json::array()},
                  {"KeyShortcut", "keys", Json::array()}};
    for (auto& f : fields) {
        SCOPED_TRACE(std::string(f.type) + "." + f.name);
        const TypeInfo* type = TypeRegistry::find(f.type);
        ASSERT_NE(type, nullptr);
        const FieldInfo* field = type->field(f.name);
        ASSERT_NE(field, nullptr);
        // Written from a freshly created component, so the value compared is the type's own
        // default, untouched by a scene file.
        EXPECT_EQ(field->write(*type->create()), f.defaultValue);
    }
    // The loop can't notice a field it doesn't list; these totals fail when either type gains one.
    EXPECT_EQ(TypeRegistry::find("TriggerEvents")->fields().size(), 2u);
    EXPECT_EQ(TypeRegistry::find("KeyShortcut")->fields().size(), 1u);
}
