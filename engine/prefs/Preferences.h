#pragma once
// The key-value preference store: integers and floats by key, kept in one JSON file in the
// user's data directory. Saving writes a temporary file, syncs it and renames it over the old
// one, so an interrupted save leaves the old file whole. An unreadable file is kept aside under
// a new name, reported once, and the store starts from defaults.
#include <map>
#include <optional>
#include <string>

namespace sb {

class Preferences {
public:
    explicit Preferences(std::string file);

    int getInt(const std::string& key, int defaultValue = 0) const;
    float getFloat(const std::string& key, float defaultValue = 0) const;
    void setInt(const std::string& key, int value);
    // A value that cannot be stored (NaN, infinity) is refused with an error; the old one stays.
    void setFloat(const std::string& key, float value);
    bool hasKey(const std::string& key) const;
    void deleteKey(const std::string& key);

    // Writes the file now; returns false (and logs) when it cannot.
    bool save();
    // The clean-exit save: only when something changed since the last save.
    bool saveIfChanged();
    const std::string& file() const { return file_; }

    struct Values {
        std::map<std::string, int> ints;
        std::map<std::string, float> floats;
    };
    // Parses the file's text; nullopt (and an error) when it is not a preference file.
    static std::optional<Values> parse(const std::string& text, std::string& error);
    static std::string serialize(const Values& values);

private:
    void load();

    std::string file_;
    Values values_;
    bool changed_ = false;
    bool writable_ = true;
};

// Game code's view of the engine's preference store.
class Prefs {
public:
    static int getInt(const std::string& key, int defaultValue = 0);
    static float getFloat(const std::string& key, float defaultValue = 0);
    static void setInt(const std::string& key, int value);
    static void setFloat(const std::string& key, float value);
    static bool hasKey(const std::string& key);
    static void deleteKey(const std::string& key);
    static bool save();
};

}  // namespace sb
