#pragma once
// What the components that follow a localised string reference share: they look it up when
// enabled, when the reference changes and when the locale changes, and hand on only the newest
// answer (an older look-up can finish after a newer locale was chosen).
#include <string>

#include "engine/core/Component.h"
#include "engine/locale/LocalizedString.h"

namespace sb {

class LocalizeEvent : public Behaviour {
public:
    // Looks the text up again (done by itself on enabling and on a change).
    void refresh();

    void OnEnable() override;
    void OnDisable() override;

protected:
    const LocalizedString& reference() const { return reference_; }
    void setReference(const LocalizedString& reference);
    // The entry's text in the selected language, once the newest look-up completes.
    virtual void apply(const std::string& text) = 0;

private:
    Routine fetch(AsyncResult<std::string> lookup, int generation);

    LocalizedString reference_;
    int listener_ = 0;
    int generation_ = 0;
};

}  // namespace sb
