#pragma once
// The registry of component types: each type's fields (name, kind, default, editor heading,
// tooltip, range) and public operations. The scene loader, the dump, --set, --describe and UI
// event bindings all go through it, so a field is declared once, next to its class:
//
//   void PlayerMovement::describe(TypeBuilder<PlayerMovement>& t) {
//       t.heading("Movimentação Padrão");
//       t.field("walkSpeed", &PlayerMovement::walkSpeed);
//       t.method("Die", &PlayerMovement::Die);
//   }
//   static ComponentType<PlayerMovement> registration("PlayerMovement");
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/ComponentClass.h"
#include "engine/data/FieldTraits.h"
#include "engine/data/Json.h"

namespace sb {

class Component;
class Script;

struct FieldInfo {
    std::string name;
    std::string kind;
    std::string heading;
    std::string tooltip;
    std::optional<std::pair<float, float>> range;
    bool hidden = false;    // public but set by code: dumped, not shown to or set by the designer
    bool readOnly = false;  // private state a class exposes: dumped, never loaded
    std::function<Json(const Component&)> write;
    std::function<void(Component&, const Json&, ReadContext&)> read;
};

enum class ArgKind { None, String, Float, Int, Bool };

struct MethodInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    // The argument as JSON (a string, number or bool); ignored by operations without one.
    std::function<void(Component&, const Json&)> call;
};

// A component class with its fields and operations.
struct TypeInfo : ComponentClass {
    std::string baseName;  // registered base whose fields and operations this type inherits
    std::vector<FieldInfo> ownFields;
    std::vector<MethodInfo> ownMethods;

    const TypeInfo* info() const override { return this; }
    std::function<void(Component&)> operation(std::string_view name) const override;

    // Fields and operations including those of the registered bases, base first.
    std::vector<const FieldInfo*> fields() const;
    const FieldInfo* field(std::string_view name) const;
    const MethodInfo* method(std::string_view name) const;
    const TypeInfo* base() const;
    bool isA(const TypeInfo& other) const;
};

class TypeRegistry {
public:
    static TypeInfo& add(TypeInfo info);
    static const TypeInfo* find(std::string_view name);
    static const TypeInfo* find(std::type_index type);
    template <class T>
    static const TypeInfo& of() {
        const TypeInfo* t = find(std::type_index(typeid(T)));
        if (!t) missing(typeid(T).name());
        return *t;
    }
    static std::vector<const TypeInfo*> all();
    // A designer's view of one type: its fields under their headings, with kinds and defaults.
    static std::string describe(const TypeInfo& type);

private:
    [[noreturn]] static void missing(const char* name);
};

// Logs that a type declared a tooltip or range before any field.
void refuseBeforeField(const std::string& typeName, const char* what);

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    // Fields declared after a heading are shown under it.
    TypeBuilder& heading(std::string heading) {
        heading_ = std::move(heading);
        return *this;
    }
    // A designer-set field.
    template <class F>
    TypeBuilder& field(std::string name, F T::*member) {
        FieldInfo f;
        f.name = std::move(name);
        f.kind = FieldTraits<F>::kind();
        f.heading = heading_;
        f.write = [member](const Component& c) { return FieldTraits<F>::write(static_cast<const T&>(c).*member); };
        f.read = [member](Component& c, const Json& j, ReadContext& ctx) {
            FieldTraits<F>::read(static_cast<T&>(c).*member, j, ctx);
        };
        info_.ownFields.push_back(std::move(f));
        return *this;
    }
    // A public field that code sets; not shown to the designer.
    template <class F>
    TypeBuilder& hiddenField(std::string name, F T::*member) {
        field(std::move(name), member);
        info_.ownFields.back().hidden = true;
        info_.ownFields.back().heading.clear();
        return *this;
    }
    // Private state shown in dumps only.
    template <class F>
    TypeBuilder& state(std::string name, F T::*member) {
        FieldInfo f;
        f.name = std::move(name);
        f.kind = FieldTraits<F>::kind();
        f.readOnly = true;
        f.write = [member](const Component& c) { return FieldTraits<F>::write(static_cast<const T&>(c).*member); };
        info_.ownFields.push_back(std::move(f));
        return *this;
    }
    // Private state computed by a getter, shown in dumps only.
    template <class G>
    TypeBuilder& stateFn(std::string name, G getter) {
        using F = std::decay_t<std::invoke_result_t<G, const T&>>;
        FieldInfo f;
        f.name = std::move(name);
        f.kind = FieldTraits<F>::kind();
        f.readOnly = true;
        f.write = [getter](const Component& c) { return FieldTraits<F>::write(getter(static_cast<const T&>(c))); };
        info_.ownFields.push_back(std::move(f));
        return *this;
    }
    // A field whose value goes through a getter and a setter (engine components with derived state).
    template <class F>
    TypeBuilder& property(std::string name, F (T::*getter)() const, void (T::*setter)(F)) {
        return propertyImpl<F>(std::move(name), getter, setter);
    }
    template <class F>
    TypeBuilder& property(std::string name, const F& (T::*getter)() const, void (T::*setter)(const F&)) {
        return propertyImpl<F>(std::move(name), getter, setter);
    }
    // The tooltip and the editor range of the field declared last; before any field they are
    // refused with an error line.
    TypeBuilder& tooltip(std::string text) {
        if (FieldInfo* f = lastField("tooltip")) f->tooltip = std::move(text);
        return *this;
    }
    TypeBuilder& range(float min, float max) {
        if (FieldInfo* f = lastField("range")) f->range = std::make_pair(min, max);
        return *this;
    }

    // A public operation that scene bindings (buttons, sliders) and delayed calls can reach.
    TypeBuilder& method(std::string name, void (T::*fn)()) {
        info_.ownMethods.push_back({std::move(name), ArgKind::None,
                                    [fn](Component& c, const Json&) { (static_cast<T&>(c).*fn)(); }});
        return *this;
    }
    template <class A>
    TypeBuilder& method(std::string name, void (T::*fn)(A)) {
        using Arg = std::decay_t<A>;
        MethodInfo m;
        m.name = std::move(name);
        m.arg = argKind<Arg>();
        m.call = [fn](Component& c, const Json& j) { (static_cast<T&>(c).*fn)(convertArg<Arg>(j)); };
        info_.ownMethods.push_back(std::move(m));
        return *this;
    }

    TypeBuilder& require(std::string typeName) {
        info_.required.push_back(std::move(typeName));
        return *this;
    }

private:
    FieldInfo* lastField(const char* what) {
        if (info_.ownFields.empty()) {
            refuseBeforeField(info_.name, what);
            return nullptr;
        }
        return &info_.ownFields.back();
    }
    template <class F, class G, class S>
    TypeBuilder& propertyImpl(std::string name, G getter, S setter) {
        FieldInfo f;
        f.name = std::move(name);
        f.kind = FieldTraits<F>::kind();
        f.heading = heading_;
        f.write = [getter](const Component& c) { return FieldTraits<F>::write((static_cast<const T&>(c).*getter)()); };
        f.read = [setter](Component& c, const Json& j, ReadContext& ctx) {
            F value{};
            FieldTraits<F>::read(value, j, ctx);
            (static_cast<T&>(c).*setter)(value);
        };
        info_.ownFields.push_back(std::move(f));
        return *this;
    }
    template <class A>
    static constexpr ArgKind argKind() {
        if constexpr (std::is_same_v<A, std::string>) return ArgKind::String;
        else if constexpr (std::is_same_v<A, bool>) return ArgKind::Bool;
        else if constexpr (std::is_integral_v<A>) return ArgKind::Int;
        else if constexpr (std::is_floating_point_v<A>) return ArgKind::Float;
        else static_assert(sizeof(A) == 0, "operations take no argument or one string, number or bool");
    }
    template <class A>
    static A convertArg(const Json& j) {
        if constexpr (std::is_same_v<A, std::string>) {
            if (j.is_string()) return j.get<std::string>();
            if (j.is_null()) return std::string();
            return j.dump();
        } else if constexpr (std::is_same_v<A, bool>) {
            if (j.is_boolean()) return j.get<bool>();
            if (j.is_number()) return j.get<double>() != 0;
            if (j.is_string()) return j.get<std::string>() == "true";
            return false;
        } else {
            if (j.is_number()) return A(j.get<double>());
            if (j.is_boolean()) return A(j.get<bool>() ? 1 : 0);
            if (j.is_string()) {
                try {
                    return A(std::stod(j.get<std::string>()));
                } catch (...) {
                    return A{};
                }
            }
            return A{};
        }
    }

    TypeInfo& info_;
    std::string heading_;
};

template <class T>
concept Describable = requires(TypeBuilder<T>& b) { T::describe(b); };

// Registers a component type; declare one at namespace scope in the type's source file.
template <class T>
struct ComponentType {
    explicit ComponentType(const char* name, const char* baseName = "") {
        TypeInfo info;
        info.name = name;
        info.type = std::type_index(typeid(T));
        info.baseName = baseName;
        if constexpr (!std::is_abstract_v<T>)
            info.create = [] {
                auto c = std::make_unique<T>();
                if constexpr (std::is_base_of_v<Script, T>) {
                    // A step the type does not override is an empty call: the scene leaves it out.
                    c->updates_ = !std::is_same_v<decltype(&T::Update), void (Script::*)()>;
                    c->fixedUpdates_ = !std::is_same_v<decltype(&T::FixedUpdate), void (Script::*)()>;
                }
                return std::unique_ptr<Component>(std::move(c));
            };
        info.isInstance = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
        TypeInfo& stored = TypeRegistry::add(std::move(info));
        if constexpr (Describable<T>) {
            TypeBuilder<T> builder(stored);
            T::describe(builder);
        }
    }
};

}  // namespace sb
