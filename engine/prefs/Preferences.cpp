#include "engine/prefs/Preferences.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/data/Json.h"

namespace sb {

namespace fs = std::filesystem;

Preferences::Preferences(std::string file) : file_(std::move(file)) { load(); }

std::optional<Preferences::Values> Preferences::parse(const std::string& text, std::string& error) {
    Json j;
    try {
        j = Json::parse(text);
    } catch (const std::exception& e) {
        error = std::string("not valid JSON: ") + e.what();
        return std::nullopt;
    }
    if (!j.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    Values v;
    for (auto& [section, entries] : j.items()) {
        if (section != "int" && section != "float") {
            error = "unknown section \"" + section + "\"";
            return std::nullopt;
        }
        if (!entries.is_object()) {
            error = "section \"" + section + "\" is not an object";
            return std::nullopt;
        }
        for (auto& [key, value] : entries.items()) {
            if (section == "int") {
                if (!value.is_number_integer() || value.get<long long>() < INT32_MIN || value.get<long long>() > INT32_MAX) {
                    error = "\"" + key + "\" is not an integer";
                    return std::nullopt;
                }
                v.ints[key] = int(value.get<long long>());
            } else {
                if (!value.is_number() || !std::isfinite(value.get<double>()) ||
                    std::fabs(value.get<double>()) > double(std::numeric_limits<float>::max())) {
                    error = "\"" + key + "\" is not a number";
                    return std::nullopt;
                }
                v.floats[key] = value.get<float>();
            }
        }
    }
    return v;
}

std::string Preferences::serialize(const Values& values) {
    Json j;
    j["int"] = Json::object();
    j["float"] = Json::object();
    for (auto& [k, v] : values.ints) j["int"][k] = v;
    for (auto& [k, v] : values.floats) j["float"][k] = double(v);
    return j.dump(2) + "\n";
}

void Preferences::load() {
    std::error_code ec;
    if (!fs::exists(file_, ec)) return;
    if (!fs::is_regular_file(file_, ec)) {
        // A device or a directory (say --prefs /dev/null) is never read, renamed or replaced.
        Log::error("preferences " + file_ + ": not a regular file; using defaults and saving nothing");
        writable_ = false;
        return;
    }
    std::ifstream in(file_, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string error;
    if (!in.bad()) {
        if (auto v = parse(ss.str(), error)) {
            values_ = std::move(*v);
            return;
        }
    } else {
        error = "cannot be read";
    }
    // Keep the unreadable file for whoever wants to look at it, under a name not yet taken.
    std::string aside = file_ + ".unreadable";
    for (int i = 1; fs::exists(aside, ec); ++i) aside = file_ + ".unreadable-" + std::to_string(i);
    fs::rename(file_, aside, ec);
    Log::error("preferences " + file_ + ": " + error + "; kept as " + aside + ", starting from defaults");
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
    changed_ = true;
}

void Preferences::setFloat(const std::string& key, float value) {
    // The file cannot hold NaN or infinity: one would make the whole file unreadable next run.
    if (!std::isfinite(value)) {
        Log::error("preferences: \"" + key + "\" is not set to " + std::to_string(value) + ", which cannot be stored");
        return;
    }
    values_.ints.erase(key);
    values_.floats[key] = value;
    changed_ = true;
}

bool Preferences::hasKey(const std::string& key) const { return values_.ints.count(key) || values_.floats.count(key); }

void Preferences::deleteKey(const std::string& key) {
    if (values_.ints.erase(key) + values_.floats.erase(key)) changed_ = true;
}

bool Preferences::save() {
    std::error_code ec;
    if (!writable_) return false;
    fs::path path(file_);
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    std::string tmp = file_ + ".tmp";
    std::string text = serialize(values_);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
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
        ::unlink(tmp.c_str());
        return false;
    }
    // Make the rename itself durable.
    std::string dir = path.has_parent_path() ? path.parent_path().string() : ".";
    if (int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    changed_ = false;
    return true;
}

bool Preferences::saveIfChanged() { return changed_ ? save() : true; }

static Preferences& store() { return Engine::current().prefs(); }
int Prefs::getInt(const std::string& key, int defaultValue) { return store().getInt(key, defaultValue); }
float Prefs::getFloat(const std::string& key, float defaultValue) { return store().getFloat(key, defaultValue); }
void Prefs::setInt(const std::string& key, int value) { store().setInt(key, value); }
void Prefs::setFloat(const std::string& key, float value) { store().setFloat(key, value); }
bool Prefs::hasKey(const std::string& key) { return store().hasKey(key); }
void Prefs::deleteKey(const std::string& key) { store().deleteKey(key); }
bool Prefs::save() { return store().save(); }

}  // namespace sb
