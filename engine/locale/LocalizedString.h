#pragma once
// A reference to one entry of a string table, resolved to the selected language by the
// localisation service. In a file: {"table": "Letters", "entry": "letter_01"}.
#include <string>

#include "engine/data/FieldTraits.h"

namespace sb {

struct LocalizedString {
    std::string table;
    std::string entry;

    // Empty unless both the table and the entry are named.
    bool isEmpty() const { return table.empty() || entry.empty(); }
    bool operator==(const LocalizedString&) const = default;
};

template <>
struct FieldTraits<LocalizedString> {
    static const char* kind() { return "localized string"; }
    static Json write(const LocalizedString& s) { return Json{{"table", s.table}, {"entry", s.entry}}; }
    static void read(LocalizedString& s, const Json& j, ReadContext& ctx) {
        if (j.is_null()) {
            s = {};
            return;
        }
        if (!j.is_object()) ctx.fail("expected {\"table\", \"entry\"}, got " + jsonKindName(j));
        LocalizedString out;
        for (auto& [key, value] : j.items()) {
            if (key != "table" && key != "entry") ctx.fail("unknown key \"" + key + "\" in a localized string");
            if (!value.is_string()) ctx.fail("\"" + key + "\" must be a string, got " + jsonKindName(value));
            (key == "table" ? out.table : out.entry) = value.get<std::string>();
        }
        s = std::move(out);
    }
};

}  // namespace sb
