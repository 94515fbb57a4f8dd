#include "game/menus/ChapterSelectMenu.h"

#include "engine/core/SceneManager.h"
#include "engine/data/TypeRegistry.h"

using namespace sb;

namespace game {

void ChapterSelectMenu::ChapterButton::describe(RecordBuilder<ChapterButton>& r) {
    r.field("chapterName", &ChapterButton::chapterName);
    r.field("buttonReference", &ChapterButton::buttonReference);
    r.field("sceneToLoad", &ChapterButton::sceneToLoad);
}

void ChapterSelectMenu::describe(TypeBuilder<ChapterSelectMenu>& t) {
    t.heading("Lista de Capítulos");
    t.field("chapters", &ChapterSelectMenu::chapters);
}

static ComponentType<ChapterSelectMenu> registration("ChapterSelectMenu");

void ChapterSelectMenu::OnEnable() { UpdateMenuVisuals(); }

void ChapterSelectMenu::Start() { UpdateMenuVisuals(); }

void ChapterSelectMenu::UpdateMenuVisuals() {
    for (size_t i = 0; i < chapters.size(); ++i) {
        Button* button = chapters[i].buttonReference.get();
        if (!button) continue;
        button->interactable = true;
        // Only the handlers added here go; the scene's own bindings stay.
        button->onClick.removeAllListeners();
        // The entry's scene is read at the click, so a changed entry loads its new scene.
        button->onClick.addListener([menu = Ref<ChapterSelectMenu>(this), i] {
            if (menu && i < menu->chapters.size()) menu->LoadLevel(menu->chapters[i].sceneToLoad);
        });
    }
}

void ChapterSelectMenu::LoadLevel(const std::string& sceneName) { SceneManager::loadScene(sceneName); }

}  // namespace game
