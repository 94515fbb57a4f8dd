/*
 * Stores the registered component types and answers questions about their fields, operations and
 * ancestry. ComponentType objects feed it through TypeRegistry::add, usually during static
 * initialization. A type knows its base only by name and looks it up on each query, so a derived
 * type may be registered before its base, and lookups climb that chain one level at a time.
 */
#include "engine/data/TypeRegistry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "engine/core/Component.h"
#include "engine/core/Log.h"

namespace sb {

namespace {
// byName owns the entries and byType only points at them; holding them by unique_ptr keeps their
// addresses fixed as the maps grow. std::less<> lets a string_view be looked up without building a
// string.
struct Registry {
    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName;
    std::map<std::type_index, TypeInfo*> byType;
};
Registry& registry() {
    static Registry r;
    return r;
}
}  // namespace

// Returns the stored entry, not a copy, because ComponentType describes the fields into it
// afterwards. At the time of ComponentClasses::add the entry therefore has no fields yet.
TypeInfo& TypeRegistry::add(TypeInfo info) {
    auto& r = registry();
    auto stored = std::make_unique<TypeInfo>(std::move(info));
    TypeInfo* p = stored.get();
    r.byType[p->type] = p;
    r.byName[p->name] = std::move(stored);
    ComponentClasses::add(*p);
    return *p;
}

const TypeInfo* TypeRegistry::find(std::string_view name) {
    auto& r = registry();
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::find(std::type_index type) {
    auto& r = registry();
    auto it = r.byType.find(type);
    return it == r.byType.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::all() {
    std::vector<const TypeInfo*> out;
    for (auto& [name, t] : registry().byName) out.push_back(t.get());
    return out;
}

void refuseBeforeField(const std::string& typeName, const char* what) {
    Log::error(typeName + ": a " + what + " comes before any field; it is ignored");
}

void TypeRegistry::missing(const char* name) {
    std::fprintf(stderr, "component type not registered: %s\n", name);
    std::abort();
}

// Null both for a type without a base and for one whose base is not registered.
const TypeInfo* TypeInfo::base() const { return baseName.empty() ? nullptr : TypeRegistry::find(baseName); }

// The pointers lead into the ownFields vectors, so they hold only as long as no further field is
// declared on those types.
std::vector<const FieldInfo*> TypeInfo::fields() const {
    std::vector<const FieldInfo*> out;
    if (const TypeInfo* b = base()) out = b->fields();
    for (auto& f : ownFields) out.push_back(&f);
    return out;
}

// A type's own field is found ahead of a base field with the same name, though fields() lists
// both.
const FieldInfo* TypeInfo::field(std::string_view name) const {
    for (auto& f : ownFields)
        if (f.name == name) return &f;
    if (const TypeInfo* b = base()) return b->field(name);
    return nullptr;
}

const MethodInfo* TypeInfo::method(std::string_view name) const {
    for (auto& m : ownMethods)
        if (m.name == name) return &m;
    if (const TypeInfo* b = base()) return b->method(name);
    return nullptr;
}

// Gives an empty function for an unknown name or an operation that takes an argument, so test the
// result before calling it.
std::function<void(Component&)> TypeInfo::operation(std::string_view name) const {
    const MethodInfo* m = method(name);
    if (!m || m->arg != ArgKind::None) return {};
    return [m](Component& c) { m->call(c, Json()); };
}

// Compares addresses, which works because queries use the registry's stored entries; a type counts
// as its own kind.
bool TypeInfo::isA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base())
        if (t == &other) return true;
    return false;
}

std::string TypeRegistry::describe(const TypeInfo& type) {
    std::ostringstream out;
    out << type.name;
    if (const TypeInfo* b = type.base()) out << " (" << b->name << ")";
    out << "\n";
    if (!type.required.empty()) {
        out << "  requires:";
        for (auto& r : type.required) out << " " << r;
        out << "\n";
    }
    // A fresh instance supplies the default values. Abstract types have no create function and are
    // listed without defaults.
    std::unique_ptr<Component> sample = type.create ? type.create() : nullptr;
    std::string heading = "\x01";
    for (const FieldInfo* f : type.fields()) {
        if (f->hidden || f->readOnly) continue;
        if (f->heading != heading) {
            heading = f->heading;
            if (!heading.empty()) out << "  [" << heading << "]\n";
        }
        out << "    " << f->name << " : " << f->kind;
        if (sample) out << " = " << f->write(*sample).dump();
        if (f->range) out << "  (range " << f->range->first << " to " << f->range->second << ")";
        out << "\n";
        if (!f->tooltip.empty()) out << "        " << f->tooltip << "\n";
    }
    bool anyState = false;
    for (const FieldInfo* f : type.fields()) {
        if (!f->hidden && !f->readOnly) continue;
        if (!anyState) out << "  set by code (dumped, not loaded):\n";
        anyState = true;
        out << "    " << f->name << " : " << f->kind << "\n";
    }
    if (!type.ownMethods.empty() || (type.base() && !type.base()->ownMethods.empty())) {
        out << "  operations:";
        std::vector<const MethodInfo*> methods;
        for (const TypeInfo* t = &type; t; t = t->base())
            for (auto& m : t->ownMethods) methods.push_back(&m);
        for (auto* m : methods) {
            // Indexed by ArgKind, so the order must follow the enum: Float is 2 and picks
            // "(float)".
            static const char* args[] = {"", "(string)", "(float)", "(int)", "(bool)"};
            out << " " << m->name << args[int(m->arg)];
        }
        out << "\n";
    }
    return out.str();
}

}  // namespace sb
