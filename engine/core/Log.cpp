/*
 * Writes each log line to the console, if enabled, and then hands it to the registered listeners
 * in order of their ids. The entry points share one state object, and LogCapture is a listener
 * that stores lines between its construction and destruction.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <map>

namespace sb {
namespace {
struct LogState {
    std::map<int, Log::Listener> listeners;
    int nextId = 1;
    bool console = true;
};
// Built on first use, so logging works even from the constructors of other static objects.
LogState& state() {
    static LogState s;
    return s;
}
}  // namespace

void Log::info(std::string_view text) { write(LogLevel::Info, text); }
void Log::warning(std::string_view text) { write(LogLevel::Warning, text); }
void Log::error(std::string_view text) { write(LogLevel::Error, text); }

void Log::write(LogLevel level, std::string_view text) {
    auto& s = state();
    LogLine line{level, std::string(text)};
    if (s.console) {
        FILE* out = level == LogLevel::Info ? stdout : stderr;
        const char* prefix = level == LogLevel::Info ? "" : level == LogLevel::Warning ? "warning: " : "error: ";
        std::fprintf(out, "%s%s\n", prefix, line.text.c_str());
        std::fflush(out);
    }
    // Copy: a listener may remove itself while being called.
    auto listeners = s.listeners;
    // Because the copy is walked, a listener removed by an earlier one still gets this line, and
    // one added meanwhile starts with a later line.
    for (auto& [id, listener] : listeners) listener(line);
}

int Log::addListener(Listener listener) {
    auto& s = state();
    int id = s.nextId++;
    s.listeners[id] = std::move(listener);
    return id;
}

void Log::removeListener(int id) { state().listeners.erase(id); }

void Log::setConsole(bool enabled) { state().console = enabled; }

LogCapture::LogCapture() {
    // The lambda holds this, so the object must stay at one address until the destructor
    // unregisters it.
    id_ = Log::addListener([this](const LogLine& line) { lines_.push_back(line); });
}

LogCapture::~LogCapture() { Log::removeListener(id_); }

bool LogCapture::contains(std::string_view text) const { return count(text) > 0; }

int LogCapture::count(std::string_view text) const {
    int n = 0;
    for (auto& l : lines_)
        if (l.text.find(text) != std::string::npos) ++n;
    return n;
}

int LogCapture::errorCount() const {
    int n = 0;
    for (auto& l : lines_)
        if (l.level == LogLevel::Error) ++n;
    return n;
}

}  // namespace sb
