#pragma once
// Opening a web address in the system's browser. The opener (xdg-open, or the program named by
// $STILLBREATH_LINK_OPENER) is started directly with the address as its one argument, never
// through a shell, so nothing in the address is run. Only http and https addresses are handed
// over: the opener would also start local files and programs, or read "-..." as an option.
#include <string>

namespace sb::platform {

// Starts the system's opener on `url` and returns at once. Refuses (logs an error, returns
// false) anything but an http or https address, the empty one included.
bool openLink(const std::string& url);

// The same with a given opener program (looked up on PATH when it has no '/').
bool openLinkWith(const std::string& opener, const std::string& url);

// Whether `url` is an address the opener may be given: it starts with "http://" or "https://"
// (the scheme in any case).
bool isWebAddress(const std::string& url);

}  // namespace sb::platform
