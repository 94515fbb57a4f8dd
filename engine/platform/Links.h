#pragma once
// Opening an address in the system's browser. The opener (xdg-open) is started directly with
// the address as its one argument, never through a shell, so nothing in the address is run.
#include <string>

namespace sb::platform {

// Starts the system's opener on `url` and returns at once. Refuses (logs an error, returns false)
// an address starting with '-', which the opener would take for an option.
bool openLink(const std::string& url);

// The same with a given opener program (looked up on PATH when it has no '/').
bool openLinkWith(const std::string& opener, const std::string& url);

}  // namespace sb::platform
