/*
 * Makes UiProbe's four operations callable by name from scene bindings, and registers both
 * component types under the names scenes use.
 */
#include "tests/engine/ui/UiProbe.h"

namespace sb::test {

void UiProbe::describe(TypeBuilder<UiProbe>& t) {
    t.method("Count", &UiProbe::Count);
    t.method("Record", &UiProbe::Record);
    t.method("TakeFloat", &UiProbe::TakeFloat);
    t.method("TakeInt", &UiProbe::TakeInt);
}

static ComponentType<UiProbe> probeRegistration("UiProbe");
static ComponentType<HoldProbe> holdRegistration("HoldProbe");

}  // namespace sb::test
