/*
 * Registers the recorder in one source file, as several include its header.
 */
#include "tests/engine/physics/PhysicsFixtures.h"

namespace sb::test {
static ComponentType<ContactRecorder> registration("ContactRecorder");
}
