#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/input/KeyCode.h"
#include "engine/locale/LocalizedString.h"
#include "game/interaction/SimpleInventory.h"

namespace sb {
class Image;
class Text;
}  // namespace sb

namespace game {

class AudioLogItem;
class InspectableItem;

// Reading letters and playing audio logs: a ray cast forward every frame while no letter is open
// finds them, and the inspect input toggles a log or steps through a letter (its picture, then
// its text over the dimmed picture, then closed). It frees the pointer while a letter is open and
// puts its lock back afterwards; the game goes on meanwhile.
class PlayerInspector : public sb::Script {
public:
    InputMode currentInputMode = InputMode::PC;

    float inspectDistance = 2.5f;
    sb::KeyCode inspectKey = sb::KeyCode::E;

    sb::Ref<sb::GameObject> inspectionCanvas;
    sb::Ref<sb::Image> noteDisplayImage;
    sb::Color letterDimColor{0.3f, 0.3f, 0.3f, 1};
    sb::Ref<sb::Text> noteText_TMP;

    sb::Ref<sb::GameObject> promptTextPC;
    sb::Ref<sb::GameObject> promptImageMobile;

    void Start() override;
    void Update() override;

    // The on-screen inspect button, in either input mode.
    void DoInspectAction();

    static void describe(sb::TypeBuilder<PlayerInspector>& t);

private:
    void CheckForObjects();
    void HighlightObject(bool status);
    void StartVisualInspection();
    void HandleVisualInspectionInput();
    void CloseVisualInspection();
    sb::Routine LoadNoteText(sb::LocalizedString reference);
    bool inspectPressed() const;

    bool isInspecting = false;
    bool isShowingText = false;
    sb::Ref<sb::GameObject> currentPrompt;
    sb::Ref<InspectableItem> currentInspectableItem;
    sb::Ref<AudioLogItem> currentAudioLog;
    bool wasCursorLocked = false;
};

}  // namespace game
