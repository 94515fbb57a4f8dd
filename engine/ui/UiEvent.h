#pragma once
// UI events: the persistent handlers a scene file binds to operations of its components, and the
// handlers code adds at run time, kept apart so that removeAllListeners() leaves the scene's.
//
//   "onClick": [{ "target": "Keypad", "call": "AddDigit", "arg": "7" }]
//
// "call" names an operation registered on one of the target's components, optionally as
// "Type.Operation". Without "arg", a valued event (slider, dropdown) passes its own value.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/FieldTraits.h"
#include "engine/data/TypeRegistry.h"

namespace sb {

// One binding from the file, resolved and checked when the scene loads.
struct EventBinding {
    Ref<Component> target;
    std::string call;           // as the file wrote it ("AddDigit" or "KeypadPuzzle.AddDigit")
    const MethodInfo* method = nullptr;
    bool hasArg = false;
    Json arg;
};

namespace uievents {
// Resolves a list of bindings; `valued` says whether the event has a value to pass.
std::vector<EventBinding> read(const Json& j, ReadContext& ctx, bool valued);
Json write(const std::vector<EventBinding>& bindings);
// Calls one binding; a destroyed target is skipped, a failing handler is logged.
void call(const EventBinding& binding, const Json& value);
void callGuarded(const std::function<void()>& handler);
}  // namespace uievents

// Args is empty (a click) or one value (a slider's float, a dropdown's int).
template <class... Args>
class UiEvent {
    static_assert(sizeof...(Args) <= 1, "a UI event passes at most one value");

public:
    using Handler = std::function<void(Args...)>;

    // A run-time handler.
    void addListener(Handler handler) { listeners_.push_back(std::move(handler)); }
    // Removes the run-time handlers only; the scene's bindings stay.
    void removeAllListeners() { listeners_.clear(); }

    // The scene's bindings first, then the run-time handlers, each in the order added.
    void invoke(Args... args) const {
        auto bindings = persistent_;
        auto listeners = listeners_;  // a handler may add or remove handlers
        for (auto& b : bindings) uievents::call(b, valueJson(args...));
        for (auto& l : listeners) uievents::callGuarded([&] { l(args...); });
    }

    const std::vector<EventBinding>& persistentBindings() const { return persistent_; }
    void setPersistentBindings(std::vector<EventBinding> b) { persistent_ = std::move(b); }
    size_t listenerCount() const { return listeners_.size(); }

private:
    static Json valueJson() { return Json(); }
    template <class A>
    static Json valueJson(const A& a) {
        return Json(a);
    }

    std::vector<EventBinding> persistent_;
    std::vector<Handler> listeners_;
};

template <class... Args>
struct FieldTraits<UiEvent<Args...>> {
    static const char* kind() { return "event"; }
    static Json write(const UiEvent<Args...>& e) { return uievents::write(e.persistentBindings()); }
    static void read(UiEvent<Args...>& e, const Json& j, ReadContext& ctx) {
        e.setPersistentBindings(uievents::read(j, ctx, sizeof...(Args) > 0));
    }
};

}  // namespace sb
