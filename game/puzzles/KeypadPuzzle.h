#pragma once
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace sb {
class AudioSource;
class Text;
}  // namespace sb

namespace game {

// The keypad of a safe: the panel's keys type a code; the right one opens the safe for good
// (the solved flag is kept in the preferences under safeID), a wrong one is cleared after a second.
class KeypadPuzzle : public sb::Script {
public:
    std::string safeID = "Oywis_Efhdtzhmf";

    std::string password = "8067";
    int maxDigits = 4;

    sb::Ref<sb::Text> displayNumbers;
    sb::Ref<sb::GameObject> keypadPanel;
    sb::Ref<sb::Text> statusText;

    sb::Ref<sb::GameObject> safeDoorObject;
    sb::Ref<sb::GameObject> safeInteractableObject;

    sb::Asset<sb::AudioClip> keyPressSound;
    sb::Asset<sb::AudioClip> successSound;
    sb::Asset<sb::AudioClip> errorSound;

    void OnEnable() override;
    void Start() override;

    // The panel's keys.
    void AddDigit(std::string digit);
    void CheckPassword();
    void ClearInput();
    void ClosePanel();

    static void describe(sb::TypeBuilder<KeypadPuzzle>& t);

private:
    void DisableInteraction();
    void PlayKeySound();
    void PlaySound(const sb::Asset<sb::AudioClip>& clip);
    void UpdateDisplay();
    void SetStatus(const std::string& text, const sb::Color* color = nullptr);
    sb::Routine OpenSafe();
    sb::Routine ResetInputDelay();

    sb::Ref<sb::AudioSource> audioSource;
    std::string currentInput;
    bool isSolved = false;
};

}  // namespace game
