#pragma once
// Fills a text label with the text of a localised string reference in the selected language,
// looked up asynchronously; it looks again when the reference or the locale changes.
#include "engine/data/TypeRegistry.h"
#include "engine/locale/LocalizeEvent.h"
#include "engine/ui/Text.h"

namespace sb {

class LocalizeStringEvent : public LocalizeEvent {
public:
    Ref<Text> target;  // the label that gets the text

    const LocalizedString& stringReference() const { return reference(); }
    void setStringReference(const LocalizedString& reference) { setReference(reference); }

    static void describe(TypeBuilder<LocalizeStringEvent>& t);

protected:
    void apply(const std::string& text) override;
};

}  // namespace sb
