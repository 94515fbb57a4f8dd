#pragma once
// The key-value preference store: integers and floats by key, kept in one JSON file in the
// user's data directory. Saving writes a temporary file of its own, syncs it and renames it over
// the old one, so an interrupted save leaves the old file whole. A save re-reads the file and
// writes only the keys this store changed over it, under an advisory lock, so two running copies
// of the game never lose each other's keys. A file that does not read whole is kept aside under
// a new name and reported once; the keys of it that read well are kept.
#include <map>
#include <set>
#include <string>
#include <vector>

namespace sb {

class EngineCore;

class Preferences {
public:
    explicit Preferences(std::string file);
    // The preference store of an engine (the runtime makes it when the engine starts).
    static Preferences& of(EngineCore& engine);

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
    struct Parsed {
        Values values;                     // every key that reads well
        std::vector<std::string> dropped;  // each key that does not, with the reason
        std::string error;                 // why nothing of the text reads (then values is empty)
        bool whole() const { return error.empty() && dropped.empty(); }
    };
    static Parsed parse(const std::string& text);
    static std::string serialize(const Values& values);

private:
    void load();
    // The file as it stands now (call with the lock held). A file that does not read whole is
    // kept aside and reported; what of it reads well is returned.
    Values readStored();
    bool write(const Values& values);

    std::string file_;
    Values values_;
    std::set<std::string> changed_;  // keys set or deleted since the last save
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
