#pragma once
// Tests read components through the type registry, as the scene dump does: private state that a
// class registers read-only (`t.state`), and what the designer sees of a type. No accessor is
// added to a game class for a test.
//
//   EXPECT_EQ(sb::test::fieldValue(ai, "searchTimer"), 0.0);
//   sb::test::expectDesignerView("LevelExit", {{"nextSceneName", "", "Level_02"}});
#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/TypeRegistry.h"

namespace sb::test {

// A registered field of a component as the dump writes it (designer fields and private state).
inline Json fieldValue(const Component* c, std::string_view field) {
    const FieldInfo* f = c && c->typeInfo() ? c->typeInfo()->field(field) : nullptr;
    if (!f) {
        ADD_FAILURE() << (c ? std::string(c->typeName()) : std::string("null")) << " has no field " << field;
        return nullptr;
    }
    return f->write(*c);
}

// What the designer sees of a type: its settable fields in declared order, each under its heading
// with its default, tooltip and range. One table per component, from its field list, so that a
// changed default, heading, tooltip or range fails.
struct DesignerField {
    const char* name;
    const char* heading;
    Json defaultValue;
    const char* tooltip = "";
    std::optional<std::pair<float, float>> range = std::nullopt;
};

inline void expectDesignerView(const char* typeName, const std::vector<DesignerField>& expected) {
    SCOPED_TRACE(typeName);
    const TypeInfo* type = TypeRegistry::find(typeName);
    ASSERT_NE(type, nullptr);
    std::unique_ptr<Component> sample = type->create();
    std::vector<const FieldInfo*> fields;
    for (const FieldInfo* f : type->fields())
        if (!f->hidden && !f->readOnly) fields.push_back(f);
    ASSERT_EQ(fields.size(), expected.size());
    for (size_t i = 0; i < fields.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(fields[i]->name, expected[i].name);
        EXPECT_EQ(fields[i]->heading, expected[i].heading);
        EXPECT_EQ(fields[i]->write(*sample), expected[i].defaultValue);
        EXPECT_EQ(fields[i]->tooltip, expected[i].tooltip);
        EXPECT_EQ(fields[i]->range, expected[i].range);
    }
}

}  // namespace sb::test
