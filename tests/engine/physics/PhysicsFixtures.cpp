#include "tests/engine/physics/PhysicsFixtures.h"

namespace sb::testing {
static ComponentType<ContactRecorder> registration("ContactRecorder");
}
