#include "engine/platform/Links.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>

#include "engine/core/Log.h"

extern char** environ;

namespace sb::platform {

bool isWebAddress(const std::string& url) {
    auto startsWith = [&](std::string_view scheme) {
        if (url.size() < scheme.size()) return false;
        for (size_t i = 0; i < scheme.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

bool openLink(const std::string& url) {
    const char* opener = std::getenv("STILLBREATH_LINK_OPENER");
    return openLinkWith(opener && *opener ? opener : "xdg-open", url);
}

bool openLinkWith(const std::string& opener, const std::string& url) {
    if (!isWebAddress(url)) {
        Log::error("link refused: \"" + url + "\" is not an http or https address");
        return false;
    }
    std::string program = opener;
    std::string address = url;
    char* argv[] = {program.data(), address.data(), nullptr};
    // In a process group of its own, so a Ctrl-C meant for the game does not reach the browser.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, program.c_str(), nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (rc != 0) {
        Log::error("cannot start " + opener + " to open a link: " + std::strerror(rc));
        return false;
    }
    // The opener hands the address to the browser and exits; reap it without holding up the frame.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace sb::platform
