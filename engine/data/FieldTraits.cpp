/*
 * Converts field values to JSON and back, with each reader checking kind and range before it
 * converts. A bad value leaves through ReadContext::fail, which throws with the place the context
 * currently names, so callers keep that place up to date. References travel as scene paths and are
 * looked up through the context while reading, so the objects they name must be findable by then.
 */
#include "engine/data/FieldTraits.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/data/TypeRegistry.h"

namespace sb {

// Empty parts are left out: file "a.json", object "Player" and field "speed" give "a.json: object
// 'Player', field 'speed'".
std::string ReadContext::where() const {
    std::string w = file;
    if (!objectPath.empty()) w += ": object '" + objectPath + "'";
    if (!component.empty()) w += ", component '" + component + "'";
    if (!field.empty()) w += ", field '" + field + "'";
    return w;
}

void ReadContext::fail(const std::string& message) const { throw LoadError(where() + ": " + message); }

// Rounds by printing and parsing again: 0.1f widens to about 0.10000000149, prints as "0.1" and
// comes back as the double nearest 0.1. The strings for non-finite values are refused by
// readNumber, so such a dump does not load back into a number field.
Json roundForDump(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", value);
    double r = std::strtod(buf, nullptr);
    return r == 0 ? 0.0 : r;  // no negative zero
}

static double readNumber(const Json& j, ReadContext& ctx) {
    if (!j.is_number()) ctx.fail("expected a number, got " + jsonKindName(j));
    double v = j.get<double>();
    if (!std::isfinite(v)) ctx.fail("expected a finite number");
    return v;
}

// Goes through double, so 3.0 is accepted and 3.5 refused. The range check must come before the
// cast, since converting an out-of-range double to int is undefined; a double holds both int
// limits exactly.
void FieldTraits<int>::read(int& v, const Json& j, ReadContext& ctx) {
    double d = readNumber(j, ctx);
    if (d != std::floor(d)) ctx.fail("expected a whole number, got " + j.dump());
    if (d < double(std::numeric_limits<int>::min()) || d > double(std::numeric_limits<int>::max()))
        ctx.fail("number out of range: " + j.dump());
    v = int(d);
}

void FieldTraits<float>::read(float& v, const Json& j, ReadContext& ctx) {
    double d = readNumber(j, ctx);
    // A finite double can still be too large: 1e39 is above the float maximum of about 3.4e38.
    if (std::fabs(d) > double(std::numeric_limits<float>::max())) ctx.fail("number out of range: " + j.dump());
    v = float(d);
}

// Fills n floats in a row from `out`; callers pass the address of a first member, so the others
// must follow it in memory in file order. Elements are stored as they are read, so when a later
// one throws, the earlier ones are already set.
static void readFloats(float* out, size_t n, const Json& j, ReadContext& ctx, const char* what) {
    if (!j.is_array() || j.size() != n) ctx.fail(std::string("expected ") + what + ", got " + j.dump());
    for (size_t i = 0; i < n; ++i) {
        double d = readNumber(j[i], ctx);
        if (std::fabs(d) > double(std::numeric_limits<float>::max())) ctx.fail("number out of range: " + j.dump());
        out[i] = float(d);
    }
}

Json FieldTraits<Vec2>::write(const Vec2& v) { return Json::array({roundForDump(v.x), roundForDump(v.y)}); }
void FieldTraits<Vec2>::read(Vec2& v, const Json& j, ReadContext& ctx) { readFloats(&v.x, 2, j, ctx, "[x, y]"); }

Json FieldTraits<Vec3>::write(const Vec3& v) {
    return Json::array({roundForDump(v.x), roundForDump(v.y), roundForDump(v.z)});
}
void FieldTraits<Vec3>::read(Vec3& v, const Json& j, ReadContext& ctx) { readFloats(&v.x, 3, j, ctx, "[x, y, z]"); }

// The file order puts w last, so the identity rotation is written as [0, 0, 0, 1].
Json FieldTraits<Quat>::write(const Quat& q) {
    return Json::array({roundForDump(q.x), roundForDump(q.y), roundForDump(q.z), roundForDump(q.w)});
}

Json FieldTraits<Color>::write(const Color& c) {
    return Json::array({roundForDump(c.r), roundForDump(c.g), roundForDump(c.b), roundForDump(c.a)});
}
void FieldTraits<Color>::read(Color& c, const Json& j, ReadContext& ctx) {
    // Three numbers mean an opaque colour with alpha 1. Any other length falls through to the
    // four-number read, which refuses all but four.
    if (j.is_array() && j.size() == 3) {
        float rgb[3];
        readFloats(rgb, 3, j, ctx, "[r, g, b] or [r, g, b, a]");
        c = {rgb[0], rgb[1], rgb[2], 1};
        return;
    }
    readFloats(&c.r, 4, j, ctx, "[r, g, b] or [r, g, b, a]");
}

namespace refs {

Json writeObject(const GameObject* object) {
    if (!object) return nullptr;
    return object->path();
}

// Only the object's path is written, not the component's type. Read back, the path picks the first
// component on that object that fits the field.
Json writeComponent(const Component* component) {
    return component ? writeObject(component->gameObject()) : Json(nullptr);
}

// A null typeName means the caller wants a plain object, so only a string is accepted. Otherwise
// the {"object", "type"} form works too, and *typeName stays untouched when the file gives no
// type.
GameObject* readObject(const Json& j, ReadContext& ctx, std::string* typeName) {
    std::string path;
    if (j.is_string()) {
        path = j.get<std::string>();
    } else if (j.is_object() && typeName) {
        for (auto& [k, v] : j.items())
            if (k != "object" && k != "type") ctx.fail("unknown key \"" + k + "\" in a component reference");
        // The contains() test must come first: indexing a const JSON object by a key it lacks is
        // undefined.
        if (!j.contains("object") || !j["object"].is_string()) ctx.fail("a component reference needs \"object\"");
        path = j["object"].get<std::string>();
        if (j.contains("type")) {
            if (!j["type"].is_string()) ctx.fail("\"type\" must be a component type name");
            *typeName = j["type"].get<std::string>();
        }
    } else {
        ctx.fail(std::string("expected a scene path") + (typeName ? " or {\"object\", \"type\"}" : "") + ", got " +
                 jsonKindName(j));
    }
    GameObject* o = ctx.findObject(path);
    if (!o) ctx.fail("no object at \"" + path + "\"");
    return o;
}

// `matches` carries the field's static type as a dynamic_cast test, which lets this function stay
// outside the template. With a type name, that component must exist and also pass the test;
// without one, the first match in component order wins.
Component* findComponent(GameObject* object, const std::string& typeName, const std::type_info& wanted,
                         bool (*matches)(Component*), ReadContext& ctx) {
    if (!typeName.empty()) {
        const TypeInfo* t = TypeRegistry::find(typeName);
        if (!t) ctx.fail("unknown component type \"" + typeName + "\"");
        Component* c = object->getComponent(*t);
        if (!c) ctx.fail("'" + object->path() + "' has no " + typeName);
        if (!matches(c)) ctx.fail(typeName + " is not the kind of component this field takes");
        return c;
    }
    for (auto& c : object->components())
        if (matches(c.get())) return c.get();
    // Used just for the message; a type with no registry entry gets the general wording. fail()
    // does not return, so no return statement follows.
    const TypeInfo* t = TypeRegistry::find(std::type_index(wanted));
    ctx.fail("'" + object->path() + "' has no " + (t ? t->name : std::string("component of the expected type")));
}

}  // namespace refs

Json FieldTraits<Ref<GameObject>>::write(const Ref<GameObject>& r) { return refs::writeObject(r.get()); }
void FieldTraits<Ref<GameObject>>::read(Ref<GameObject>& r, const Json& j, ReadContext& ctx) {
    if (j.is_null()) {
        r.reset();
        return;
    }
    r = Ref<GameObject>(refs::readObject(j, ctx, nullptr));
}

Json FieldTraits<Ref<Transform>>::write(const Ref<Transform>& r) {
    return r ? refs::writeObject(r->gameObject()) : Json(nullptr);
}
void FieldTraits<Ref<Transform>>::read(Ref<Transform>& r, const Json& j, ReadContext& ctx) {
    if (j.is_null()) {
        r.reset();
        return;
    }
    r = Ref<Transform>(refs::readObject(j, ctx, nullptr)->transform());
}

Json FieldTraits<LayerMask>::write(const LayerMask& m) {
    Json out = Json::array();
    for (int i = 0; i < Layers::kCount; ++i)
        if (m.contains(i)) out.push_back(Layers::name(i));
    return out;
}

// A bare integer is the whole mask, but an integer inside a list is a layer index: 3 sets bits 0
// and 1, while [3] sets bit 3 alone.
void FieldTraits<LayerMask>::read(LayerMask& m, const Json& j, ReadContext& ctx) {
    if (j.is_number_integer()) {
        auto v = j.get<long long>();
        if (v < 0 || v > 0xFFFFFFFFll) ctx.fail("layer mask out of range");
        m.bits = uint32_t(v);
        return;
    }
    if (!j.is_array()) ctx.fail("expected a list of layer names, got " + jsonKindName(j));
    // Gathered apart from m, so a bad entry throws with m unchanged. Naming a layer twice sets the
    // same bit again.
    LayerMask out;
    for (auto& e : j) {
        if (e.is_number_integer()) {
            auto v = e.get<long long>();
            if (v < 0 || v >= Layers::kCount) ctx.fail("layer " + std::to_string(v) + " out of range");
            out.bits |= 1u << v;
        } else if (e.is_string()) {
            auto layer = Layers::fromName(e.get<std::string>());
            if (!layer) ctx.fail("unknown layer \"" + e.get<std::string>() + "\"");
            out.bits |= 1u << *layer;
        } else {
            ctx.fail("expected a layer name, got " + jsonKindName(e));
        }
    }
    m = out;
}

}  // namespace sb
