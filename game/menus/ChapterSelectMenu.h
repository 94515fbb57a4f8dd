#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/Record.h"
#include "engine/ui/Button.h"

namespace game {

// The chapter list: each entry's button loads the entry's scene. The buttons are bound afresh
// each time the list is enabled and when its scene starts.
class ChapterSelectMenu : public sb::Script {
public:
    struct ChapterButton {
        std::string chapterName;  // the designer's own label; the game does not read it
        sb::Ref<sb::Button> buttonReference;
        std::string sceneToLoad;
        static void describe(sb::RecordBuilder<ChapterButton>& r);
    };

    std::vector<ChapterButton> chapters;

    void OnEnable() override;
    void Start() override;

    static void describe(sb::TypeBuilder<ChapterSelectMenu>& t);

private:
    void UpdateMenuVisuals();
    void LoadLevel(const std::string& sceneName);
};

}  // namespace game
