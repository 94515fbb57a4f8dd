/*
 * Switches between looking for something to read or play and stepping through an open letter.
 * While no letter is open, each Update casts a ray and records the find in currentAudioLog or
 * currentInspectableItem, at most one of them set. The key acts on the find in the same frame; the
 * on-screen button acts on whatever was last recorded. While a letter is open no ray is cast, and
 * the same input moves it from picture to text to closed. The text arrives separately, through a
 * routine that waits for the localisation service.
 */
#include "game/interaction/PlayerInspector.h"

#include "engine/core/GameObject.h"
#include "engine/data/TypeRegistry.h"
#include "engine/input/Input.h"
#include "engine/locale/LocalizationService.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ambience/AudioLogItem.h"
#include "game/interaction/InspectableItem.h"

using namespace sb;

namespace game {

void PlayerInspector::describe(TypeBuilder<PlayerInspector>& t) {
    t.heading("Configuração de Teste");
    t.field("currentInputMode", &PlayerInspector::currentInputMode);
    t.heading("Configurações de Inspeção");
    t.field("inspectDistance", &PlayerInspector::inspectDistance);
    t.field("inspectKey", &PlayerInspector::inspectKey);
    t.heading("Referências de UI (Inspeção Visual - Cartas)");
    t.field("inspectionCanvas", &PlayerInspector::inspectionCanvas);
    t.field("noteDisplayImage", &PlayerInspector::noteDisplayImage);
    t.field("letterDimColor", &PlayerInspector::letterDimColor);
    t.field("noteText_TMP", &PlayerInspector::noteText_TMP);
    t.heading("Referências de UI (Avisos)");
    t.field("promptTextPC", &PlayerInspector::promptTextPC);
    t.field("promptImageMobile", &PlayerInspector::promptImageMobile);
    t.state("isInspecting", &PlayerInspector::isInspecting);
    t.state("isShowingText", &PlayerInspector::isShowingText);
    t.state("currentPrompt", &PlayerInspector::currentPrompt);
    t.state("currentInspectableItem", &PlayerInspector::currentInspectableItem);
    t.state("currentAudioLog", &PlayerInspector::currentAudioLog);
    t.state("wasCursorLocked", &PlayerInspector::wasCursorLocked);
    t.method("DoInspectAction", &PlayerInspector::DoInspectAction);
}

static ComponentType<PlayerInspector> registration("PlayerInspector");

void PlayerInspector::Start() {
    // The prompt is picked once, here, whereas inspectPressed reads the mode at every call.
    currentPrompt = currentInputMode == InputMode::Mobile ? promptImageMobile : promptTextPC;
    if (promptTextPC) promptTextPC->setActive(false);
    if (promptImageMobile) promptImageMobile->setActive(false);
    if (inspectionCanvas) inspectionCanvas->setActive(false);
}

// Runs at any time scale, with the inventory open and with the pointer free: reading needs none
// of them to stop.
void PlayerInspector::Update() {
    // The two branches must stay exclusive. The press that opens a letter inside CheckForObjects
    // also sets isInspecting, so a separate second test would see the same press again and step
    // the letter on in the frame it opened.
    if (!isInspecting) CheckForObjects();
    else if (inspectPressed()) HandleVisualInspectionInput();
}

bool PlayerInspector::inspectPressed() const {
    // False in Mobile mode whatever the keyboard does, which leaves DoInspectAction as the way to
    // act there.
    return currentInputMode == InputMode::PC && Input::getKeyDown(inspectKey);
}

void PlayerInspector::DoInspectAction() {
    // An open letter comes first. Otherwise this uses the find of the last CheckForObjects and
    // casts no ray of its own; with both references empty it does nothing.
    if (isInspecting) HandleVisualInspectionInput();
    else if (currentAudioLog) currentAudioLog->Interact();
    else if (currentInspectableItem) StartVisualInspection();
}

void PlayerInspector::CheckForObjects() {
    RaycastHit hit;
    GameObject* target = nullptr;
    if (Physics::raycast(transform()->position(), transform()->forward(), inspectDistance, hit))
        target = hit.collider->gameObject();
    // Only the object that carries the collider counts: not its parents, not its children.
    if (auto* log = target ? target->getComponent<AudioLogItem>() : nullptr) {
        // Logs are looked up before letters, so an object carrying both components is played and
        // not opened.
        HighlightObject(true);
        currentAudioLog = log;
        currentInspectableItem.reset();
        if (inspectPressed()) log->Interact();
        return;
    }
    auto* letter = target ? target->getComponent<InspectableItem>() : nullptr;
    // The tag alone is enough to show the prompt. With no InspectableItem on the object the
    // reference is set to null, and StartVisualInspection returns at once on a press.
    if (letter || (target && target->compareTag("Inspectable"))) {
        HighlightObject(true);
        currentInspectableItem = letter;
        currentAudioLog.reset();
        if (inspectPressed()) StartVisualInspection();
        return;
    }
    HighlightObject(false);
    // Clearing both references keeps the on-screen button from acting on an object that is no
    // longer in view.
    currentInspectableItem.reset();
    currentAudioLog.reset();
}

void PlayerInspector::HighlightObject(bool status) {
    if (currentPrompt) currentPrompt->setActive(status);
}

void PlayerInspector::StartVisualInspection() {
    if (!currentInspectableItem) return;
    isInspecting = true;
    isShowingText = false;
    // Closing a letter does not undo the dimming, so the colour is reset here; otherwise a letter
    // opened after one whose text was read would start out dark.
    if (noteDisplayImage) noteDisplayImage->color = Color::white();
    if (noteText_TMP) noteText_TMP->gameObject()->setActive(false);
    if (noteDisplayImage) noteDisplayImage->sprite = currentInspectableItem->noteImage;
    if (inspectionCanvas) inspectionCanvas->setActive(true);
    HighlightObject(false);
    // The lock has to be read before the pointer is freed, or it would be recorded as unlocked and
    // closing would not restore it.
    wasCursorLocked = Input::pointerLocked();
    Input::freePointer();
}

void PlayerInspector::HandleVisualInspectionInput() {
    // A letter destroyed while open reads as one without text: the next step closes it.
    if (currentInspectableItem && !currentInspectableItem->noteText.isEmpty()) {
        // For a letter with text, the first press flips this from false to true, shows the text
        // and returns; the second flips it back to false and falls through to the close below. A
        // letter without text skips this block and closes on the first press.
        isShowingText = !isShowingText;
        if (isShowingText) {
            if (noteDisplayImage) noteDisplayImage->color = letterDimColor;
            if (noteText_TMP) noteText_TMP->gameObject()->setActive(true);
            startRoutine(LoadNoteText(currentInspectableItem->noteText));
            return;
        }
    }
    CloseVisualInspection();
}

void PlayerInspector::CloseVisualInspection() {
    isInspecting = false;
    isShowingText = false;
    if (inspectionCanvas) inspectionCanvas->setActive(false);
    if (noteText_TMP) noteText_TMP->gameObject()->setActive(false);
    if (noteDisplayImage) noteDisplayImage->sprite = nullptr;
    if (wasCursorLocked) Input::lockPointer();
}

// Waits for the localisation service only, so it completes at any time scale; closing the letter
// does not stop it, and its text still reaches the hidden label.
Routine PlayerInspector::LoadNoteText(LocalizedString reference) {
    // The reference is a by-value parameter, so the coroutine holds its own copy and does not need
    // the letter to outlive the wait.
    LocalizationService* service = LocalizationService::get();
    if (!service) co_return;
    AsyncResult<std::string> lookup = service->getLocalizedStringAsync(reference);
    co_await lookup;
    // The label is tested after the wait because it may have gone in the meantime.
    if (lookup.isDone() && noteText_TMP) noteText_TMP->text = lookup.result();
}

}  // namespace game
