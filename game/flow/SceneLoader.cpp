/*
 * Lets a button load whichever scene is named in the component's sceneName field, through the
 * exposed LoadTargetScene method.
 */
#include "game/flow/SceneLoader.h"

#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/Log.h"
#include "engine/data/TypeRegistry.h"

using namespace sb;

namespace game {

void SceneLoader::describe(TypeBuilder<SceneLoader>& t) {
    t.heading("Configuração de Cena");
    t.field("sceneName", &SceneLoader::sceneName)
        .tooltip("O nome exato da cena que você quer carregar (ex: 'Fase_1' ou 'Nave_Corredor_Principal').");
    t.method("LoadTargetScene", &SceneLoader::LoadTargetScene);
}

static ComponentType<SceneLoader> registration("SceneLoader");

void SceneLoader::LoadTargetScene() {
    // The name has no default, so a loader nobody filled in logs an error and the current scene
    // carries on.
    if (sceneName.empty()) {
        Log::error("O 'Scene Name' (Nome da Cena) está vazio no script SceneLoader! Não sei qual cena carregar.");
        return;
    }
    SceneManager::loadScene(sceneName);
}

}  // namespace game
