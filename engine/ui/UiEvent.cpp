/*
 * Turns the event bindings of a scene file into checked calls and runs them. read() resolves each
 * entry to a live component and one of its registered operations, so a bad path, name or argument
 * fails at load and not at the first click. write() gives the same list back as JSON. At run time
 * call() picks the argument, then goes through callGuarded(), which keeps one throwing handler
 * from stopping the others. Code after a ctx.fail() relies on it not returning: read()
 * dereferences the object right after that check.
 */
#include "engine/ui/UiEvent.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace sb::uievents {

namespace {

// The whole text must be one finite number: "12" and "-0.5" pass, "12abc" stops early at 'a', and
// "inf" or "1e999" fail isfinite(). Empty text needs its own test, because strtod() would stop at
// once on the terminator and look like a full parse.
bool isNumericText(const std::string& s) {
    if (s.empty()) return false;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    return end && *end == '\0' && std::isfinite(v);
}

// Checks an argument from the file against what the operation takes.
void checkArg(const Json& arg, ArgKind kind, const std::string& call, ReadContext& ctx) {
    switch (kind) {
        case ArgKind::None: ctx.fail("operation \"" + call + "\" takes no argument"); break;
        case ArgKind::String:
            if (!arg.is_string() && !arg.is_number() && !arg.is_boolean())
                ctx.fail("operation \"" + call + "\" takes a text argument, got " + jsonKindName(arg));
            break;
        case ArgKind::Float:
        case ArgKind::Int:
            if (!(arg.is_number() || (arg.is_string() && isNumericText(arg.get<std::string>()))))
                ctx.fail("operation \"" + call + "\" takes a number, got " + arg.dump());
            // A whole number may be written as a float or as text, so 3.0 and "3" pass while 2.5
            // differs from its floor and fails.
            if (kind == ArgKind::Int) {
                double v = arg.is_number() ? arg.get<double>() : std::strtod(arg.get<std::string>().c_str(), nullptr);
                if (v != std::floor(v)) ctx.fail("operation \"" + call + "\" takes a whole number, got " + arg.dump());
            }
            break;
        case ArgKind::Bool:
            if (!arg.is_boolean()) ctx.fail("operation \"" + call + "\" takes true or false, got " + arg.dump());
            break;
    }
}

}  // namespace

// Null means no bindings. Otherwise one bad entry fails the read, and unknown keys are refused so
// that a misspelt "arg" is not silently ignored.
std::vector<EventBinding> read(const Json& j, ReadContext& ctx, bool valued) {
    if (j.is_null()) return {};
    if (!j.is_array()) ctx.fail("expected a list of {\"target\", \"call\", \"arg\"}, got " + jsonKindName(j));
    std::vector<EventBinding> out;
    for (auto& b : j) {
        if (!b.is_object()) ctx.fail("a binding must be {\"target\", \"call\", \"arg\"}, got " + jsonKindName(b));
        for (auto& [key, value] : b.items())
            if (key != "target" && key != "call" && key != "arg") ctx.fail("unknown key \"" + key + "\" in a binding");
        if (!b.contains("target") || !b["target"].is_string()) ctx.fail("a binding needs a \"target\" object path");
        if (!b.contains("call") || !b["call"].is_string() || b["call"].get<std::string>().empty())
            ctx.fail("a binding needs a \"call\" naming an operation");
        std::string path = b["target"].get<std::string>();
        GameObject* object = ctx.findObject(path);
        if (!object) ctx.fail("binding target: no object at \"" + path + "\"");

        EventBinding binding;
        binding.call = b["call"].get<std::string>();
        std::string typeName, opName = binding.call;
        // "KeypadPuzzle.AddDigit" splits at the first dot into the type and "AddDigit"; with no
        // dot the type stays empty and any component may match.
        if (auto dot = binding.call.find('.'); dot != std::string::npos) {
            typeName = binding.call.substr(0, dot);
            opName = binding.call.substr(dot + 1);
        }
        Component* target = nullptr;
        // The first match in component order wins, so a bare operation name shared by two
        // components needs the type prefix to reach the second. A prefix also accepts types
        // derived from the one named.
        for (auto& c : object->components()) {
            const TypeInfo* t = c->typeInfo();
            if (!t) continue;
            if (!typeName.empty()) {
                const TypeInfo* wanted = TypeRegistry::find(typeName);
                if (!wanted) ctx.fail("binding: unknown component type \"" + typeName + "\"");
                if (!t->isA(*wanted)) continue;
            }
            if (const MethodInfo* m = t->method(opName)) {
                target = c.get();
                binding.method = m;
                break;
            }
        }
        if (!target) {
            if (!typeName.empty())
                ctx.fail("binding: '" + path + "' has no " + typeName + " with an operation \"" + opName + "\"");
            ctx.fail("binding: no component of '" + path + "' has an operation \"" + opName + "\"");
        }
        binding.target = Ref<Component>(target);
        if (b.contains("arg")) {
            checkArg(b["arg"], binding.method->arg, binding.call, ctx);
            binding.hasArg = true;
            binding.arg = b["arg"];
        } else if (binding.method->arg != ArgKind::None && !valued) {
            // A valued event may leave "arg" out, since call() then passes the event's own value.
            ctx.fail("operation \"" + binding.call + "\" needs an \"arg\"");
        }
        out.push_back(std::move(binding));
    }
    return out;
}

Json write(const std::vector<EventBinding>& bindings) {
    Json out = Json::array();
    for (auto& b : bindings) {
        Json j;
        // A target that no longer exists is written as null.
        j["target"] = b.target ? Json(b.target->gameObject()->path()) : Json(nullptr);
        j["call"] = b.call;
        if (b.hasArg) j["arg"] = b.arg;
        out.push_back(std::move(j));
    }
    return out;
}

// The exception ends here, so the handlers queued after this one still run.
void callGuarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        Log::error(std::string("a UI event handler failed: ") + e.what());
    }
}

void call(const EventBinding& binding, const Json& value) {
    Component* target = binding.target.get();
    if (!target || !binding.method) return;
    // A fixed argument from the file wins over the value the event carries.
    Json arg = binding.hasArg ? binding.arg : value;
    // A slider's value shown as text reads as the dump writes floats, not with every digit.
    if (!binding.hasArg && binding.method->arg == ArgKind::String && arg.is_number_float()) {
        char text[32];
        // A float 0.1 widened to double is 0.100000001490116, which six significant digits turn
        // back into "0.1".
        std::snprintf(text, sizeof text, "%.6g", arg.get<double>());
        arg = text;
    }
    callGuarded([&] { binding.method->call(*target, arg); });
}

}  // namespace sb::uievents
