// Any preference file must parse, whole or in part, or be refused; what parses must survive a
// round trip.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/prefs/Preferences.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    auto parsed = sb::Preferences::parse(text);
    if (!parsed.error.empty() && (!parsed.values.ints.empty() || !parsed.values.floats.empty())) std::abort();
    auto again = sb::Preferences::parse(sb::Preferences::serialize(parsed.values));
    if (!again.whole() || again.values.ints != parsed.values.ints || again.values.floats != parsed.values.floats)
        std::abort();
    return 0;
}
