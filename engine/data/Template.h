#pragma once
// An object template: one object of a scene file, with its children and components, kept in a
// file of its own and instantiated at run time.
#include <string>

#include "engine/data/Json.h"
#include "engine/data/Resource.h"

namespace sb {

class GameObject;
class Transform;

class Template : public Resource {
public:
    Json object;
};

// Creates the template's object as a child of parent (at the root when null), with the
// template's pose taken as local to the parent. On a bad template the error is logged and
// nothing is created.
GameObject* instantiate(const Asset<Template>& object, Transform* parent = nullptr);

}  // namespace sb
