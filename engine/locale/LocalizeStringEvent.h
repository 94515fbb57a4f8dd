#pragma once
// Fills a text label with the text of a localised string reference in the selected language,
// looked up asynchronously; it looks again when the reference or the locale changes.
#include "engine/core/Component.h"
#include "engine/data/TypeRegistry.h"
#include "engine/locale/LocalizedString.h"
#include "engine/ui/Text.h"

namespace sb {

class LocalizeStringEvent : public Behaviour {
public:
    Ref<Text> target;  // the label that gets the text

    const LocalizedString& stringReference() const { return reference_; }
    void setStringReference(const LocalizedString& reference);
    // Looks the text up again (done by itself on enabling and on a change).
    void refresh();

    void OnEnable() override;
    void OnDisable() override;
    static void describe(TypeBuilder<LocalizeStringEvent>& t);

private:
    Routine fetch(AsyncResult<std::string> lookup, int generation);

    LocalizedString reference_;
    int listener_ = 0;
    int generation_ = 0;
};

}  // namespace sb
