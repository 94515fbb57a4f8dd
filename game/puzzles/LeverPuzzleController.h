#pragma once
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace sb {
class AudioSource;
class Camera;
}  // namespace sb

namespace game {

class FinalVaultDoor;
class LeverSlot;

// A row of levers that opens a vault door once every lever holds its handle and they stand in
// the right pattern; the door's opening is shown from a cut-scene camera while the player's
// movement, probe and camera are off.
class LeverPuzzleController : public sb::Script {
public:
    sb::Ref<FinalVaultDoor> doorToOpen;

    // true = up, false = down; entry i belongs to lever i.
    std::vector<bool> correctCombination;

    std::vector<sb::Ref<LeverSlot>> connectedLevers;

    sb::Ref<sb::Camera> cutsceneCamera;
    float cutsceneDuration = 3.5f;
    sb::Asset<sb::AudioClip> successSound;

    sb::Ref<sb::GameObject> playerObject;

    void Start() override;

    void CheckCombination();

    static void describe(sb::TypeBuilder<LeverPuzzleController>& t);

private:
    sb::Routine PlaySolutionSequence();

    bool isSolved = false;
    sb::Ref<sb::AudioSource> audioSource;
};

}  // namespace game
