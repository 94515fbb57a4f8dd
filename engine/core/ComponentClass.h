#pragma once
// What the object model knows of a component type: its registered name, how to make one, how to
// tell one, and what it requires. The registry of fields and operations (engine/data) derives
// its records (TypeInfo) from this one, and every registered type is registered through it.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace sb {

class Component;
struct TypeInfo;  // the registry's full record of a type (engine/data/TypeRegistry.h)

struct ComponentClass {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;  // empty for abstract types
    std::function<bool(const Component*)> isInstance;
    std::vector<std::string> required;  // component types added with this one

    ComponentClass() = default;
    ComponentClass(const ComponentClass&) = default;
    ComponentClass(ComponentClass&&) = default;
    ComponentClass& operator=(const ComponentClass&) = default;
    ComponentClass& operator=(ComponentClass&&) = default;
    virtual ~ComponentClass() = default;

    // The registry's record of this type.
    virtual const TypeInfo* info() const { return nullptr; }
    // The registered operation `name` that takes no argument, or an empty function.
    virtual std::function<void(Component&)> operation(std::string_view /*name*/) const { return {}; }
};

// Every registered component class, by name and by C++ type. The registry adds them.
class ComponentClasses {
public:
    static void add(const ComponentClass& c);
    static const ComponentClass* find(std::string_view name);
    static const ComponentClass* find(std::type_index type);
    template <class T>
    static const ComponentClass& of() {
        const ComponentClass* c = find(std::type_index(typeid(T)));
        if (!c) missing(typeid(T).name());
        return *c;
    }

private:
    [[noreturn]] static void missing(const char* name);
};

}  // namespace sb
