// Any preference file must parse or be refused; what parses must survive a round trip.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/prefs/Preferences.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto values = sb::Preferences::parse(text, error);
    if (!values) return 0;
    auto again = sb::Preferences::parse(sb::Preferences::serialize(*values), error);
    if (!again || again->ints != values->ints || again->floats != values->floats) std::abort();
    return 0;
}
