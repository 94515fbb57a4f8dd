// The object model's own component types. The registry lives above the object model, so they
// are registered here.
#include "engine/core/Transform.h"
#include "engine/data/TypeRegistry.h"

namespace sb {

static ComponentType<Transform> transformRegistration("Transform");

}  // namespace sb
