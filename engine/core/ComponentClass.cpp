/*
 * Keeps the process-wide tables that lead from a registered name or C++ type to its component
 * class. They hold pointers to the caller's objects, which must outlive every lookup; adding a
 * name or type again replaces its entry.
 */
#include "engine/core/ComponentClass.h"

#include <cstdio>
#include <cstdlib>
#include <map>

namespace sb {

namespace {
struct Index {
    std::map<std::string, const ComponentClass*, std::less<>> byName;
    std::map<std::type_index, const ComponentClass*> byType;
};
// Built on first use, so classes can be added during static initialisation in any order.
Index& index() {
    static Index i;
    return i;
}
}  // namespace

void ComponentClasses::add(const ComponentClass& c) {
    index().byName[c.name] = &c;
    index().byType[c.type] = &c;
}

const ComponentClass* ComponentClasses::find(std::string_view name) {
    auto& i = index();
    auto it = i.byName.find(name);
    return it == i.byName.end() ? nullptr : it->second;
}

const ComponentClass* ComponentClasses::find(std::type_index type) {
    auto& i = index();
    auto it = i.byType.find(type);
    return it == i.byType.end() ? nullptr : it->second;
}

void ComponentClasses::missing(const char* name) {
    std::fprintf(stderr, "component type not registered: %s\n", name);
    std::abort();
}

}  // namespace sb
