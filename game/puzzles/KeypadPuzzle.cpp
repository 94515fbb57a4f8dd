/*
 * Collects typed digits, compares them with the password and opens the safe on a match. The
 * panel's keys call the public methods, which change currentInput and copy it to the display.
 * CheckPassword then starts one of two delayed routines: OpenSafe, which removes the door and
 * closes the panel, or ResetInputDelay, which wipes the wrong code. The isSolved flag guards the
 * input methods and is stored under safeID, so Start can put an already opened safe straight into
 * its final state.
 */
#include "game/puzzles/KeypadPuzzle.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/data/TypeRegistry.h"
#include "engine/input/Input.h"
#include "engine/prefs/Preferences.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "game/puzzles/SafeObject.h"

using namespace sb;

namespace game {

namespace {

constexpr float kOpenDoorDelay = 0.5f;
constexpr float kClosePanelDelay = 1.0f;
constexpr float kWrongCodeShownFor = 1.0f;

// The typed text's length as the keypad counts it: in UTF-16 units, so a character outside the
// basic plane counts twice.
size_t textLength(const std::string& utf8) {
    size_t units = 0;
    for (char32_t c : decodeUtf8(utf8)) units += c >= 0x10000 ? 2 : 1;
    return units;
}

}  // namespace

void KeypadPuzzle::describe(TypeBuilder<KeypadPuzzle>& t) {
    t.require("AudioSource");
    t.heading("Configuração de Salvamento");
    t.field("safeID", &KeypadPuzzle::safeID);
    t.heading("Configuração da Senha");
    t.field("password", &KeypadPuzzle::password);
    t.field("maxDigits", &KeypadPuzzle::maxDigits);
    t.heading("Referências de UI");
    t.field("displayNumbers", &KeypadPuzzle::displayNumbers);
    t.field("keypadPanel", &KeypadPuzzle::keypadPanel);
    t.field("statusText", &KeypadPuzzle::statusText);
    t.heading("Objetos 3D");
    t.field("safeDoorObject", &KeypadPuzzle::safeDoorObject).tooltip("Arraste a PORTA do cofre aqui (o que vai sumir).");
    t.field("safeInteractableObject", &KeypadPuzzle::safeInteractableObject)
        .tooltip("Arraste o CORPO do cofre aqui (o objeto que tem o script SafeObject).");
    t.heading("Áudio (Novo)");
    t.field("keyPressSound", &KeypadPuzzle::keyPressSound).tooltip("O som de 'bip' ao apertar qualquer tecla");
    t.field("successSound", &KeypadPuzzle::successSound)
        .tooltip("Som quando a senha está CORRETA (Ex: Ding, Trava abrindo)");
    t.field("errorSound", &KeypadPuzzle::errorSound).tooltip("Som quando a senha está ERRADA (Ex: Buzzer, Erro)");
    t.state("audioSource", &KeypadPuzzle::audioSource);
    t.state("currentInput", &KeypadPuzzle::currentInput);
    t.state("isSolved", &KeypadPuzzle::isSolved);
    t.method("AddDigit", &KeypadPuzzle::AddDigit);
    t.method("CheckPassword", &KeypadPuzzle::CheckPassword);
    t.method("ClearInput", &KeypadPuzzle::ClearInput);
    t.method("ClosePanel", &KeypadPuzzle::ClosePanel);
}

static ComponentType<KeypadPuzzle> registration("KeypadPuzzle");

void KeypadPuzzle::Start() {
    audioSource = getComponent<AudioSource>();
    // The stored flag is found by safeID alone, so two keypads with the same ID would share their
    // solved state.
    if (Prefs::getInt(safeID, 0) == 1) {
        isSolved = true;
        if (safeDoorObject) safeDoorObject->setActive(false);
        DisableInteraction();
    }
}

// Also right after creation, before Start: no audio source yet, so no key sound.
void KeypadPuzzle::OnEnable() {
    // A solved keypad closes its panel again at once, so it cannot be used a second time.
    if (isSolved) {
        ClosePanel();
        return;
    }
    ClearInput();
    SetStatus("");
}

void KeypadPuzzle::AddDigit(std::string digit) {
    PlayKeySound();
    if (isSolved) return;
    // The length is checked before the key is added: with maxDigits 4 a key at length 3 is taken
    // and one at length 4 is dropped. A negative maxDigits counts as 0, as the cast to size_t
    // would otherwise turn it into a huge limit.
    if (textLength(currentInput) < size_t(std::max(maxDigits, 0))) {
        currentInput += digit;
        UpdateDisplay();
    }
}

void KeypadPuzzle::CheckPassword() {
    PlayKeySound();
    if (isSolved) return;
    if (currentInput == password) {
        isSolved = true;
        PlaySound(successSound);
        // Stored before the door's delay, so leaving during the animation does not lose the solved
        // state.
        Prefs::setInt(safeID, 1);
        Prefs::save();
        Color green = Color::green();
        SetStatus("GRANTED", &green);
        startRoutine(OpenSafe());
    } else {
        PlaySound(errorSound);
        Color red = Color::red();
        SetStatus("DENIED", &red);
        startRoutine(ResetInputDelay());
    }
}

void KeypadPuzzle::ClearInput() {
    // OnEnable calls this too, so the key sound depends on the panel being active.
    if (keypadPanel && keypadPanel->activeSelf()) PlayKeySound();
    if (isSolved) return;
    currentInput.clear();
    SetStatus("");
    UpdateDisplay();
}

// Always locks: the pointer's state from before the panel opened is not kept.
void KeypadPuzzle::ClosePanel() {
    if (keypadPanel) keypadPanel->setActive(false);
    Input::lockPointer();
}

void KeypadPuzzle::DisableInteraction() {
    if (!safeInteractableObject) return;
    safeInteractableObject->setLayer(0);
    // Only the SafeObject component is destroyed; the safe's body stays in the scene.
    if (auto* safe = safeInteractableObject->getComponent<SafeObject>()) scene()->destroy(safe);
}

void KeypadPuzzle::PlayKeySound() { PlaySound(keyPressSound); }

void KeypadPuzzle::PlaySound(const Asset<AudioClip>& clip) {
    if (audioSource && clip) audioSource->playOneShot(clip);
}

void KeypadPuzzle::UpdateDisplay() {
    if (displayNumbers) displayNumbers->text = currentInput;
}

void KeypadPuzzle::SetStatus(const std::string& text, const Color* color) {
    if (!statusText) return;
    statusText->text = text;
    // Without a colour the text keeps its last one, which is enough for the calls that only empty
    // it.
    if (color) statusText->color = *color;
}

Routine KeypadPuzzle::OpenSafe() {
    co_await waitSeconds(kOpenDoorDelay);
    if (safeDoorObject) safeDoorObject->setActive(false);
    DisableInteraction();
    // Counted from the door's removal, so the panel closes 0.5 + 1.0 = 1.5 seconds after the right
    // code.
    co_await waitSeconds(kClosePanelDelay);
    ClosePanel();
}

// Each wrong try has its own: a later try does not put the clearing off.
Routine KeypadPuzzle::ResetInputDelay() {
    co_await waitSeconds(kWrongCodeShownFor);
    // The right code may be entered while an earlier wrong try still waits: wrong at 0 s, right at
    // 0.6 s, and this wakes at 1 s. Stopping here keeps the granted message and the code on the
    // display.
    if (isSolved) co_return;
    currentInput.clear();
    SetStatus("");
    UpdateDisplay();
}

}  // namespace game
