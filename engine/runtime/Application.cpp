/*
 * Lets a scene's bindings end the run through the registered "Quit" method, tells desktop from
 * phone at compile time, and switches off the listed objects on a phone.
 */
#include "engine/runtime/Application.h"

#include "engine/core/EngineCore.h"
#include "engine/core/GameObject.h"
#include "engine/data/TypeRegistry.h"

namespace sb {

void Application::Quit() { EngineCore::current().quit(); }

bool Application::isDesktop() {
#if defined(__ANDROID__)
    return false;
#else
    return true;
#endif
}

bool Application::playsByTouch() {
    if (!isDesktop()) return true;
    // With no current engine there are no options to read, and a desktop counts as not
    // touch-played.
    EngineCore* engine = EngineCore::currentOrNull();
    return engine && engine->options().touch;
}

void Application::Awake() {
    if (isDesktop()) return;
    for (auto& object : desktopOnly)
        if (object) object->setActive(false);
}

void Application::describe(TypeBuilder<Application>& t) {
    t.field("desktopOnly", &Application::desktopOnly).tooltip("objects hidden on a phone, such as a quit button");
    t.method("Quit", &Application::Quit);
}

static ComponentType<Application> registration("Application");

}  // namespace sb
