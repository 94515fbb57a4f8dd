#pragma once
// Small records that a designer edits in place, such as the entries of a list field. A record
// lists its fields once, beside its declaration, and reads and writes as a JSON object of them:
//
//   struct ChapterButton {
//       std::string chapterName;
//       std::string sceneToLoad;
//       static void describe(RecordBuilder<ChapterButton>& r) {
//           r.field("chapterName", &ChapterButton::chapterName);
//           r.field("sceneToLoad", &ChapterButton::sceneToLoad);
//       }
//   };
//
//   "chapters": [{ "chapterName": "The facility", "sceneToLoad": "Level_01" }]
//
// A key the file leaves out keeps the record's default; an unknown key refuses the file.
#include <algorithm>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/data/FieldTraits.h"

namespace sb {

template <class R>
class RecordBuilder {
public:
    struct Field {
        std::string name;
        std::function<Json(const R&)> write;
        std::function<void(R&, const Json&, ReadContext&)> read;
    };

    template <class F>
    RecordBuilder& field(std::string name, F R::*member) {
        fields_.push_back({std::move(name), [member](const R& r) { return FieldTraits<F>::write(r.*member); },
                           [member](R& r, const Json& j, ReadContext& ctx) { FieldTraits<F>::read(r.*member, j, ctx); }});
        return *this;
    }
    const std::vector<Field>& fields() const { return fields_; }

private:
    std::vector<Field> fields_;
};

template <class R>
concept Record = std::is_class_v<R> && requires(RecordBuilder<R>& b) { R::describe(b); };

template <Record R>
const std::vector<typename RecordBuilder<R>::Field>& recordFields() {
    static const RecordBuilder<R> builder = [] {
        RecordBuilder<R> b;
        R::describe(b);
        return b;
    }();
    return builder.fields();
}

template <Record R>
struct FieldTraits<R> {
    static const char* kind() { return "record"; }
    static Json write(const R& r) {
        Json out = Json::object();
        for (auto& f : recordFields<R>()) out[f.name] = f.write(r);
        return out;
    }
    static void read(R& r, const Json& j, ReadContext& ctx) {
        if (!j.is_object()) ctx.fail("expected an object, got " + jsonKindName(j));
        const auto& fields = recordFields<R>();
        R out = r;
        std::string outer = ctx.field;
        for (auto& item : j.items()) {
            // Named, not bound: clang 14 cannot capture a structured binding in the lambda.
            const std::string& key = item.key();
            const Json& value = item.value();
            auto f = std::find_if(fields.begin(), fields.end(), [&](auto& field) { return field.name == key; });
            ctx.field = outer + "." + key;
            if (f == fields.end()) ctx.fail("unknown field");
            f->read(out, value, ctx);
        }
        ctx.field = outer;
        r = std::move(out);
    }
};

}  // namespace sb
