/*
 * Loads the string tables at the end of the first frame, picks a language, and answers text
 * look-ups from a queue. getLocalizedStringAsync() only queues; pollInput() completes the queue at
 * the start of a later frame, once initialize() has finished. A selection made through
 * selectLocale() is saved and announced to listeners, while the one made at start-up is neither.
 */
#include "engine/locale/LocalizationService.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/prefs/Preferences.h"

namespace sb {

namespace {
// The position in this list is what the preference store keeps, so reordering it would change the
// meaning of saved choices. loadTables() also checks locale codes against it.
const std::vector<Locale>& builtInLocales() {
    static const std::vector<Locale> locales{{"en", "English"}, {"pt", "Português"}};
    return locales;
}
}  // namespace

LocalizationService* LocalizationService::get() {
    EngineCore* e = EngineCore::currentOrNull();
    return e ? e->system<LocalizationService>() : nullptr;
}

const Locale* LocalizationService::selectedLocale() const {
    if (selected_ < 0 || size_t(selected_) >= locales_.size()) return nullptr;
    return &locales_[size_t(selected_)];
}

bool LocalizationService::selectLocale(int index) {
    if (index < 0 || size_t(index) >= locales_.size()) return false;
    // Selecting the current locale succeeds without saving or notifying.
    if (index == selected_) return true;
    selected_ = index;
    Preferences& prefs = Preferences::of(engine());
    prefs.setInt(kPreferenceKey, index);
    prefs.save();
    auto listeners = listeners_;  // a listener may add or remove listeners
    // Walks the copy but checks the live map: a listener removed by an earlier one is skipped, and
    // one added during the round waits for the next change.
    for (auto& [id, listener] : listeners)
        if (listeners_.count(id)) listener();
    return true;
}

// Matches by code alone; the name is ignored. An unknown code gives false and changes nothing.
bool LocalizationService::setSelectedLocale(const Locale& locale) {
    auto it = std::find_if(locales_.begin(), locales_.end(), [&](const Locale& l) { return l.code == locale.code; });
    return it != locales_.end() && selectLocale(int(it - locales_.begin()));
}

// Ids count up and are not reused, so an old id cannot remove a newer listener.
int LocalizationService::addLocaleChangedListener(std::function<void()> listener) {
    int id = nextListener_++;
    listeners_[id] = std::move(listener);
    return id;
}

void LocalizationService::removeLocaleChangedListener(int id) { listeners_.erase(id); }

// Unset and empty values are passed over. "pt_BR.UTF-8" gives "pt"; with lcMessages "de_DE" and
// lang "pt_PT" the result is "en", because the first one set is not Portuguese.
std::string LocalizationService::systemLanguage(const char* lcAll, const char* lcMessages, const char* lang) {
    // The first one set decides, as for any program's messages.
    for (const char* v : {lcAll, lcMessages, lang})
        if (v && *v) return std::string(v).rfind("pt", 0) == 0 ? "pt" : "en";
    return "en";
}

AsyncResult<std::string> LocalizationService::getLocalizedStringAsync(const LocalizedString& reference) {
    Pending p;
    p.reference = reference;
    // The queue and the caller hold separate copies of the result, so this relies on copies
    // sharing their completion state.
    pending_.push_back(p);
    return p.result;
}

void LocalizationService::pollInput() {
    // The first thing of a frame: whatever is pending was asked for in an earlier one. Look-ups
    // that completing starts wait for the next frame.
    if (!isInitialized() || pending_.empty()) return;
    // Emptying the member first lets code run by complete() queue new look-ups without disturbing
    // the loop.
    auto due = std::exchange(pending_, {});
    for (auto& p : due) p.result.complete(resolve(p.reference));
}

void LocalizationService::endFrame() {
    if (!isInitialized()) initialize();
}

// Completion comes last, so whoever waits for it finds tables, locales and selection in place. The
// selection is written directly, not through selectLocale(), which keeps a --locale override out
// of the preference store.
void LocalizationService::initialize() {
    loadTables();
    locales_ = builtInLocales();
    const EngineOptions& o = engine().options();
    std::string code;
    if (o.locale == "en" || o.locale == "pt") {
        code = o.locale;
    } else if (Preferences::of(engine()).hasKey(kPreferenceKey)) {
        int stored = Preferences::of(engine()).getInt(kPreferenceKey, -1);
        // A stored index outside the list leaves the code empty, and the system language decides
        // instead.
        if (stored >= 0 && size_t(stored) < locales_.size()) code = locales_[size_t(stored)].code;
    }
    if (code.empty()) code = systemLanguage(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
    selected_ = 0;
    for (size_t i = 0; i < locales_.size(); ++i)
        if (locales_[i].code == code) selected_ = int(i);
    initialization_.complete();
}

void LocalizationService::loadTables() {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(engine().options().contentDir) / "locales";
    std::vector<fs::path> files;
    std::error_code ec;
    // With the error code, a missing folder yields no files instead of an exception.
    for (auto& entry : fs::directory_iterator(dir, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
    // Directory order is unspecified; sorting keeps the load and log order the same on each run.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        std::string label = "locales/" + file.filename().string();
        std::string text;
        if (auto error = files::read(file.string(), text); !error.empty()) {
            Log::error("localisation: " + label + ": " + error);
            continue;
        }
        Json doc;
        // A file that does not parse is logged and skipped, and the others still load.
        try {
            doc = parseJson(text);
        } catch (const std::exception& e) {
            Log::error("localisation: " + label + ": not valid JSON: " + e.what());
            continue;
        }
        if (!doc.is_object() || !doc.contains("entries") || !doc["entries"].is_object()) {
            Log::error("localisation: " + label + ": a string table is {\"entries\": {...}}");
            continue;
        }
        Table table;
        for (auto& [entry, texts] : doc["entries"].items()) {
            if (!texts.is_object()) {
                Log::error("localisation: " + label + ": entry \"" + entry + "\" must map locale codes to texts");
                continue;
            }
            for (auto& [code, text] : texts.items()) {
                const std::string& localeCode = code;
                bool known = std::any_of(builtInLocales().begin(), builtInLocales().end(),
                                         [&](const Locale& l) { return l.code == localeCode; });
                if (!known || !text.is_string()) {
                    Log::error("localisation: " + label + ": entry \"" + entry + "\": \"" + code +
                               "\" is not a locale code with a text");
                    continue;
                }
                // The entry comes into being with its first valid text, so one without any is
                // reported as missing by resolve().
                table[entry][code] = text.get<std::string>();
            }
        }
        // The file name without its extension is the table name: menu.json becomes "menu".
        tables_[file.stem().string()] = std::move(table);
    }
}

// An empty reference gives an empty text with no error. There is no fallback between languages:
// with "pt" selected, an entry that has just an "en" text logs an error and yields the entry's
// name.
std::string LocalizationService::resolve(const LocalizedString& ref) const {
    if (ref.isEmpty()) return {};
    const Locale* locale = selectedLocale();
    std::string code = locale ? locale->code : "en";
    auto table = tables_.find(ref.table);
    if (table == tables_.end()) {
        Log::error("localisation: no string table \"" + ref.table + "\" (for entry \"" + ref.entry + "\")");
        return ref.entry;
    }
    auto entry = table->second.find(ref.entry);
    if (entry == table->second.end() || !entry->second.count(code)) {
        Log::error("localisation: table \"" + ref.table + "\" has no entry \"" + ref.entry + "\" in \"" + code + "\"");
        return ref.entry;
    }
    return entry->second.at(code);
}

static EngineSystemType<LocalizationService> registration(50);

}  // namespace sb
