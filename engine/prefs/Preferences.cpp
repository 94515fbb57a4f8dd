#include "engine/prefs/Preferences.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include "engine/core/EngineCore.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/data/Json.h"

namespace sb {

namespace fs = std::filesystem;

namespace {

// An advisory lock on FILE.lock for the whole of a read-modify-write of the preference file.
// The lock file is never removed: removing it would let two copies lock two different files.
// Where it cannot be made (a read-only directory), the store goes on without it.
class FileLock {
public:
    explicit FileLock(const std::string& file) {
        fd_ = ::open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0) return;
        while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~FileLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_ = -1;
};

// A temporary file's name starts with this, so that leftovers of a save cut short can be found.
std::string temporaryPrefix(const std::string& file) { return fs::path(file).filename().string() + ".tmp-"; }

// Deletes the temporary files of saves that were cut short. Called with the lock held: no other
// copy of the game is in the middle of a save then.
void removeLeftovers(const std::string& file) {
    std::error_code ec;
    fs::path dir = fs::path(file).has_parent_path() ? fs::path(file).parent_path() : fs::path(".");
    std::string prefix = temporaryPrefix(file);
    for (auto& entry : fs::directory_iterator(dir, ec)) {
        std::string name = entry.path().filename().string();
        if (name.compare(0, prefix.size(), prefix) == 0) fs::remove(entry.path(), ec);
    }
}

std::string quoted(const std::string& key) { return "\"" + key + "\""; }

// A key is any string, but JSON text holds UTF-8 only: a key that is not valid UTF-8 is written
// as a NUL followed by its bytes in hex (and so is one that starts with a NUL, so that no two keys
// meet in the file). Every other key is written as it is.
constexpr char kBytesMark = '\0';

bool isUtf8(const std::string& text) {
    try {
        (void)nlohmann::json(text).dump();
        return true;
    } catch (const nlohmann::json::type_error&) {
        return false;
    }
}

std::string fileKey(const std::string& key) {
    if ((key.empty() || key[0] != kBytesMark) && isUtf8(key)) return key;
    static const char digits[] = "0123456789abcdef";
    std::string out(1, kBytesMark);
    for (unsigned char c : key) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string storeKey(const std::string& key) {
    if (key.empty() || key[0] != kBytesMark || key.size() % 2 == 0) return key;
    auto hex = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
    std::string out;
    for (size_t i = 1; i < key.size(); i += 2) {
        int hi = hex(key[i]), lo = hex(key[i + 1]);
        if (hi < 0 || lo < 0) return key;  // not written by us: kept as the file says
        out += char(hi * 16 + lo);
    }
    return out;
}

}  // namespace

Preferences::Preferences(std::string file) : file_(std::move(file)) { load(); }

Preferences::Parsed Preferences::parse(const std::string& text) {
    Parsed p;
    // Sorted keys: an object of many keys is read in n log n (a key-order-keeping object finds
    // each key by walking all before it).
    nlohmann::json j;
    try {
        j = parseJsonAs<nlohmann::json>(text);
    } catch (const JsonTooDeep& e) {
        p.error = e.what();
        return p;
    } catch (const std::exception& e) {
        p.error = std::string("not valid JSON: ") + e.what();
        return p;
    }
    if (!j.is_object()) {
        p.error = "not a JSON object";
        return p;
    }
    for (auto& [section, entries] : j.items()) {
        bool ints = section == "int";
        if (!ints && section != "float") {
            p.dropped.push_back(quoted(section) + " (unknown section)");
            continue;
        }
        if (!entries.is_object()) {
            p.dropped.push_back(quoted(section) + " (not an object)");
            continue;
        }
        for (auto& [key, value] : entries.items()) {
            if (ints) {
                bool ok = value.is_number_unsigned() ? value.get<unsigned long long>() <= INT32_MAX
                          : value.is_number_integer() ? value.get<long long>() >= INT32_MIN && value.get<long long>() <= INT32_MAX
                                                      : false;
                if (ok) p.values.ints[storeKey(key)] = int(value.get<long long>());
                else p.dropped.push_back(quoted(key) + " (not an integer)");
            } else {
                bool ok = value.is_number() && std::isfinite(value.get<double>()) &&
                          std::fabs(value.get<double>()) <= double(std::numeric_limits<float>::max());
                if (ok) p.values.floats[storeKey(key)] = value.get<float>();
                else p.dropped.push_back(quoted(key) + " (not a number)");
            }
        }
    }
    return p;
}

std::string Preferences::serialize(const Values& values) {
    nlohmann::json ints = nlohmann::json::object(), floats = nlohmann::json::object();
    for (auto& [k, v] : values.ints) ints[fileKey(k)] = v;
    for (auto& [k, v] : values.floats) floats[fileKey(k)] = double(v);
    auto section = [](const nlohmann::json& j) {
        // Two levels deep: the section's keys are indented under it.
        std::string text = j.dump(2);
        std::string out;
        out.reserve(text.size() + text.size() / 8);
        for (char c : text) {
            out += c;
            if (c == '\n') out += "  ";
        }
        return out;
    };
    return "{\n  \"int\": " + section(ints) + ",\n  \"float\": " + section(floats) + "\n}\n";
}

Preferences::Values Preferences::readStored() {
    std::string text;
    std::string error = files::read(file_, text);
    if (error == "no such file") return {};
    if (error == "not a regular file") {
        // A device or a directory (say --prefs /dev/null) is never read, renamed or replaced.
        Log::error("preferences " + file_ + ": not a regular file; using defaults and saving nothing");
        writable_ = false;
        return {};
    }
    Parsed parsed;
    if (error.empty()) parsed = parse(text);
    else parsed.error = error;
    if (parsed.whole()) return std::move(parsed.values);

    // Keep the file for whoever wants to look at it, under a name not yet taken.
    std::error_code ec;
    std::string aside = file_ + ".unreadable";
    for (int i = 1; fs::exists(aside, ec); ++i) aside = file_ + ".unreadable-" + std::to_string(i);
    fs::rename(file_, aside, ec);
    std::string what = parsed.error;
    if (what.empty()) {
        constexpr size_t kNamed = 10;
        what = "dropped ";
        for (size_t i = 0; i < parsed.dropped.size() && i < kNamed; ++i) what += (i ? ", " : "") + parsed.dropped[i];
        if (parsed.dropped.size() > kNamed) what += " and " + std::to_string(parsed.dropped.size() - kNamed) + " more";
    }
    size_t kept = parsed.values.ints.size() + parsed.values.floats.size();
    Log::error("preferences " + file_ + ": " + what + "; kept as " + aside +
               (kept ? ", the other " + std::to_string(kept) + " keys are kept" : ", starting from defaults"));
    if (kept) write(parsed.values);
    return std::move(parsed.values);
}

void Preferences::load() {
    std::error_code ec;
    if (!fs::exists(file_, ec)) return;
    if (!fs::is_regular_file(file_, ec)) {
        readStored();  // reports it and saves nothing from now on
        return;
    }
    FileLock lock(file_);
    values_ = readStored();
}

int Preferences::getInt(const std::string& key, int defaultValue) const {
    auto it = values_.ints.find(key);
    return it == values_.ints.end() ? defaultValue : it->second;
}

float Preferences::getFloat(const std::string& key, float defaultValue) const {
    auto it = values_.floats.find(key);
    return it == values_.floats.end() ? defaultValue : it->second;
}

void Preferences::setInt(const std::string& key, int value) {
    values_.floats.erase(key);
    values_.ints[key] = value;
    changed_.insert(key);
}

void Preferences::setFloat(const std::string& key, float value) {
    // The file cannot hold NaN or infinity: one would make the whole file unreadable next run.
    if (!std::isfinite(value)) {
        Log::error("preferences: \"" + key + "\" is not set to " + std::to_string(value) + ", which cannot be stored");
        return;
    }
    values_.ints.erase(key);
    values_.floats[key] = value;
    changed_.insert(key);
}

bool Preferences::hasKey(const std::string& key) const { return values_.ints.count(key) || values_.floats.count(key); }

void Preferences::deleteKey(const std::string& key) {
    if (values_.ints.erase(key) + values_.floats.erase(key)) changed_.insert(key);
}

bool Preferences::write(const Values& values) {
    fs::path path(file_);
    std::string text = serialize(values);
    removeLeftovers(file_);
    // A name of this save's own: the process and a count, created exclusively.
    static int count = 0;
    std::string tmp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        tmp = (path.has_parent_path() ? path.parent_path() / temporaryPrefix(file_) : fs::path(temporaryPrefix(file_)))
                  .string() +
              std::to_string(::getpid()) + "-" + std::to_string(++count);
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) break;
    }
    bool ok = fd >= 0;
    size_t written = 0;
    while (ok && written < text.size()) {
        ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else written += size_t(n);
    }
    if (ok && ::fsync(fd) != 0) ok = false;
    if (fd >= 0 && ::close(fd) != 0) ok = false;
    if (ok && ::rename(tmp.c_str(), file_.c_str()) != 0) ok = false;
    if (!ok) {
        Log::error("preferences " + file_ + ": cannot be saved: " + std::strerror(errno));
        if (fd >= 0) ::unlink(tmp.c_str());
        return false;
    }
    // Make the rename itself durable.
    std::string dir = path.has_parent_path() ? path.parent_path().string() : ".";
    if (int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool Preferences::save() {
    if (!writable_) return false;
    fs::path path(file_);
    std::error_code ec;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    FileLock lock(file_);
    // What another copy of the game saved since stays; this store's own changes go over it.
    Values merged = readStored();
    if (!writable_) return false;
    for (const std::string& key : changed_) {
        merged.ints.erase(key);
        merged.floats.erase(key);
        if (auto i = values_.ints.find(key); i != values_.ints.end()) merged.ints[key] = i->second;
        if (auto f = values_.floats.find(key); f != values_.floats.end()) merged.floats[key] = f->second;
    }
    if (!write(merged)) return false;
    values_ = std::move(merged);
    changed_.clear();
    return true;
}

bool Preferences::saveIfChanged() { return changed_.empty() ? true : save(); }

Preferences& Preferences::of(EngineCore& engine) {
    Preferences* store = engine.parts().find<Preferences>();
    if (!store) {
        Log::error("the engine has no preference store");
        std::abort();
    }
    return *store;
}

static Preferences& store() { return Preferences::of(EngineCore::current()); }
int Prefs::getInt(const std::string& key, int defaultValue) { return store().getInt(key, defaultValue); }
float Prefs::getFloat(const std::string& key, float defaultValue) { return store().getFloat(key, defaultValue); }
void Prefs::setInt(const std::string& key, int value) { store().setInt(key, value); }
void Prefs::setFloat(const std::string& key, float value) { store().setFloat(key, value); }
bool Prefs::hasKey(const std::string& key) { return store().hasKey(key); }
void Prefs::deleteKey(const std::string& key) { store().deleteKey(key); }
bool Prefs::save() { return store().save(); }

}  // namespace sb
