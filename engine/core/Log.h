#pragma once
// The game's log: information, warning and error lines. Lines go to the console and to
// every listener (tests capture the log through one).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sb {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    static void info(std::string_view text);
    static void warning(std::string_view text);
    static void error(std::string_view text);
    static void write(LogLevel level, std::string_view text);

    using Listener = std::function<void(const LogLine&)>;
    // Returns an id for removeListener.
    static int addListener(Listener listener);
    static void removeListener(int id);
    // Lines are written to stdout/stderr unless quiet (tests keep the console clean).
    static void setConsole(bool enabled);
};

// Collects every line written while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& lines() const { return lines_; }
    bool contains(std::string_view text) const;
    int count(std::string_view text) const;
    int errorCount() const;
    void clear() { lines_.clear(); }

private:
    std::vector<LogLine> lines_;
    int id_;
};

}  // namespace sb
