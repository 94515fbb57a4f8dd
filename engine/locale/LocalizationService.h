#pragma once
// The languages of the game: English (index 0) and Portuguese (index 1), the selected one, and
// the string tables of content/locales/ (one JSON file per table, named after the file):
//
//   { "entries": { "letter_01": { "en": "Dear Anna...", "pt": "Querida Anna..." } } }
//
// The tables load at the end of the first frame; until then the locale list is empty, nothing is
// selected and initialization() is not done. The selection is remembered for the next run in
// the preference store; a first run follows the system language ($LC_ALL, $LC_MESSAGES, $LANG
// starting with "pt" choose Portuguese), and --locale overrides both for one run.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/EngineCore.h"
#include "engine/core/Routine.h"
#include "engine/locale/LocalizedString.h"

namespace sb {

struct Locale {
    std::string code;  // "en", "pt"
    std::string name;  // in its own language
    bool operator==(const Locale&) const = default;
};

class LocalizationService : public EngineSystem {
public:
    static constexpr const char* kPreferenceKey = "stillbreath.locale";

    // The running engine's service, or null.
    static LocalizationService* get();

    // In order; empty until the tables have loaded.
    const std::vector<Locale>& availableLocales() const { return locales_; }
    // Null until the tables have loaded.
    const Locale* selectedLocale() const;
    int selectedIndex() const { return selected_; }
    // Selects an entry of availableLocales(), remembers it for the next run and notifies the
    // listeners; false (and nothing changes) for an index outside the list.
    bool selectLocale(int index);
    bool setSelectedLocale(const Locale& locale);

    // Completes once the string tables are loaded.
    AsyncOperation initialization() const { return initialization_; }
    bool isInitialized() const { return initialization_.isDone(); }

    // The entry's text in the selected language, on a later frame (and never before the tables
    // have loaded). A missing table or entry logs one error and gives the entry's name.
    AsyncResult<std::string> getLocalizedStringAsync(const LocalizedString& reference);

    // Called after every change of the selected locale.
    int addLocaleChangedListener(std::function<void()> listener);
    void removeLocaleChangedListener(int id);

    // The system language's locale code for these environment values (tests pass their own).
    static std::string systemLanguage(const char* lcAll, const char* lcMessages, const char* lang);

    void pollInput() override;
    void endFrame() override;

private:
    void initialize();
    void loadTables();
    std::string resolve(const LocalizedString& reference) const;

    struct Pending {
        LocalizedString reference;
        AsyncResult<std::string> result;
    };
    using Table = std::map<std::string, std::map<std::string, std::string>>;  // entry -> code -> text

    std::vector<Locale> locales_;
    int selected_ = -1;
    std::map<std::string, Table> tables_;
    AsyncOperation initialization_;
    std::vector<Pending> pending_;
    std::map<int, std::function<void()>> listeners_;
    int nextListener_ = 1;
};

}  // namespace sb
