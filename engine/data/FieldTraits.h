#pragma once
// How each kind of field is read from and written to JSON. Modules add kinds by specialising
// FieldTraits (input adds key codes, ui adds event bindings, locale adds localised strings).
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Tags.h"
#include "engine/data/Json.h"
#include "engine/data/Resource.h"

namespace sb {

class GameObject;
class Transform;
class Component;
class Scene;

// A refused file: the message names the file, the object, the component and the field.
class LoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a field reader needs: where it is (for messages) and how to resolve references.
class ReadContext {
public:
    virtual ~ReadContext() = default;
    std::string file;
    std::string objectPath;
    std::string component;
    std::string field;

    // Throws LoadError naming the current place.
    [[noreturn]] void fail(const std::string& message) const;
    std::string where() const;

    // The object at a scene path (relative to the template root inside a template); null if none.
    virtual GameObject* findObject(const std::string& path) = 0;
    // Loads an asset of the given type under content/; throws through fail() when it cannot.
    virtual std::shared_ptr<Resource> loadAsset(const std::type_info& type, const std::string& path) = 0;
};

template <class T, class Enable = void>
struct FieldTraits;  // no traits: not a field kind

// Floats are written with 6 significant digits so that dumps compare between runs; a number
// that is not finite is written as the string "nan", "inf" or "-inf", so that it shows.
Json roundForDump(double value);

template <>
struct FieldTraits<bool> {
    static const char* kind() { return "bool"; }
    static Json write(bool v) { return v; }
    static void read(bool& v, const Json& j, ReadContext& ctx) {
        if (!j.is_boolean()) ctx.fail("expected true or false, got " + jsonKindName(j));
        v = j.get<bool>();
    }
};

template <>
struct FieldTraits<int> {
    static const char* kind() { return "int"; }
    static Json write(int v) { return v; }
    static void read(int& v, const Json& j, ReadContext& ctx);
};

template <>
struct FieldTraits<float> {
    static const char* kind() { return "float"; }
    static Json write(float v) { return roundForDump(v); }
    static void read(float& v, const Json& j, ReadContext& ctx);
};

template <>
struct FieldTraits<std::string> {
    static const char* kind() { return "string"; }
    static Json write(const std::string& v) { return v; }
    static void read(std::string& v, const Json& j, ReadContext& ctx) {
        if (!j.is_string()) ctx.fail("expected a string, got " + jsonKindName(j));
        v = j.get<std::string>();
    }
};

template <>
struct FieldTraits<Vec2> {
    static const char* kind() { return "vector2"; }
    static Json write(const Vec2& v);
    static void read(Vec2& v, const Json& j, ReadContext& ctx);
};

template <>
struct FieldTraits<Vec3> {
    static const char* kind() { return "vector3"; }
    static Json write(const Vec3& v);
    static void read(Vec3& v, const Json& j, ReadContext& ctx);
};

// A rotation as a unit quaternion [x, y, z, w]: private state that dumps show (nothing reads it).
template <>
struct FieldTraits<Quat> {
    static const char* kind() { return "rotation"; }
    static Json write(const Quat& q);
};

template <>
struct FieldTraits<Color> {
    static const char* kind() { return "color"; }
    static Json write(const Color& v);
    static void read(Color& v, const Json& j, ReadContext& ctx);
};

// Enumerations name their values with SB_ENUM_NAMES next to their declaration; a file may give
// the name or the number.
template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static const char* kind() { return "enum"; }
    static Json write(E v) {
        const auto& names = enumNames(E{});
        size_t i = size_t(v);
        if (i < names.size()) return names[i];
        return int(v);
    }
    static void read(E& v, const Json& j, ReadContext& ctx) {
        const auto& names = enumNames(E{});
        if (j.is_number_integer()) {
            auto i = j.get<long long>();
            if (i < 0 || size_t(i) >= names.size()) ctx.fail("enumeration value " + std::to_string(i) + " out of range");
            v = E(i);
            return;
        }
        if (j.is_string()) {
            for (size_t i = 0; i < names.size(); ++i)
                if (names[i] == j.get<std::string>()) {
                    v = E(i);
                    return;
                }
            std::string all;
            for (auto& n : names) all += (all.empty() ? "" : ", ") + n;
            ctx.fail("unknown value \"" + j.get<std::string>() + "\" (one of " + all + ")");
        }
        ctx.fail("expected a name or a number, got " + jsonKindName(j));
    }
};

#define SB_ENUM_NAMES(Enum, ...)                                          \
    inline const std::vector<std::string>& enumNames(Enum) {              \
        static const std::vector<std::string> names{__VA_ARGS__};         \
        return names;                                                     \
    }

template <class T>
struct FieldTraits<std::vector<T>> {
    static std::string kindName() { return std::string("list of ") + FieldTraits<T>::kind(); }
    static const char* kind() {
        static const std::string k = kindName();
        return k.c_str();
    }
    static Json write(const std::vector<T>& v) {
        Json out = Json::array();
        for (const auto& e : v) out.push_back(FieldTraits<T>::write(e));  // also vector<bool>'s proxies
        return out;
    }
    static void read(std::vector<T>& v, const Json& j, ReadContext& ctx) {
        if (!j.is_array()) ctx.fail("expected a list, got " + jsonKindName(j));
        std::vector<T> out;
        out.reserve(j.size());
        for (auto& e : j) {
            T item{};
            FieldTraits<T>::read(item, e, ctx);
            out.push_back(std::move(item));
        }
        v = std::move(out);
    }
};

// References to objects, transforms and components are scene paths. A component reference is
// the path of its object ("Player"), or {"object": "Player", "type": "BreathController"}.
namespace refs {
Json writeObject(const GameObject* object);
Json writeComponent(const Component* component);
GameObject* readObject(const Json& j, ReadContext& ctx, std::string* typeName);
Component* findComponent(GameObject* object, const std::string& typeName, const std::type_info& wanted,
                         bool (*matches)(Component*), ReadContext& ctx);
}  // namespace refs

template <>
struct FieldTraits<Ref<GameObject>> {
    static const char* kind() { return "object"; }
    static Json write(const Ref<GameObject>& r);
    static void read(Ref<GameObject>& r, const Json& j, ReadContext& ctx);
};

template <>
struct FieldTraits<Ref<Transform>> {
    static const char* kind() { return "transform"; }
    static Json write(const Ref<Transform>& r);
    static void read(Ref<Transform>& r, const Json& j, ReadContext& ctx);
};

template <class T>
struct FieldTraits<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T> && !std::is_same_v<T, Transform>>> {
    static const char* kind() { return "component"; }
    static Json write(const Ref<T>& r) {
        return refs::writeComponent(r.get());
    }
    static void read(Ref<T>& r, const Json& j, ReadContext& ctx) {
        if (j.is_null()) {
            r.reset();
            return;
        }
        std::string typeName;
        GameObject* object = refs::readObject(j, ctx, &typeName);
        Component* c = refs::findComponent(object, typeName, typeid(T),
                                           [](Component* c) { return dynamic_cast<T*>(c) != nullptr; }, ctx);
        r = Ref<T>(dynamic_cast<T*>(c));
    }
};

// A mask is a list of layer names (or numbers) in files, or one integer of bits.
template <>
struct FieldTraits<LayerMask> {
    static const char* kind() { return "layer mask"; }
    static Json write(const LayerMask& m);
    static void read(LayerMask& m, const Json& j, ReadContext& ctx);
};

template <class T>
struct FieldTraits<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Resource, T>>> {
    static const char* kind() { return "asset"; }
    static Json write(const std::shared_ptr<T>& a) {
        if (!a) return nullptr;
        return a->path;
    }
    static void read(std::shared_ptr<T>& a, const Json& j, ReadContext& ctx) {
        if (j.is_null()) {
            a.reset();
            return;
        }
        if (!j.is_string()) ctx.fail("expected an asset path, got " + jsonKindName(j));
        auto r = ctx.loadAsset(typeid(T), j.get<std::string>());
        a = std::dynamic_pointer_cast<T>(r);
        if (!a) ctx.fail("asset \"" + j.get<std::string>() + "\" is not of the expected kind");
    }
};

}  // namespace sb
