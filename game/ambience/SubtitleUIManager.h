#pragma once
#include "engine/core/ClassWide.h"
#include "engine/core/Component.h"
#include "engine/locale/LocalizedString.h"

namespace sb {
class LocalizeStringEvent;
class Text;
}  // namespace sb

namespace game {

// The scene's one subtitle display, shared by every audio log: a panel and a label whose text
// the localisation component fills in the selected language.
class SubtitleUIManager : public sb::Script {
public:
    static inline sb::SceneInstance<SubtitleUIManager> Instance;

    sb::Ref<sb::GameObject> subtitlePanel;
    sb::Ref<sb::Text> subtitleText;
    sb::Ref<sb::LocalizeStringEvent> localizeEvent;

    void Awake() override;

    void ShowSubtitle(sb::LocalizedString key);
    void HideSubtitle();

    static void describe(sb::TypeBuilder<SubtitleUIManager>& t);
};

}  // namespace game
