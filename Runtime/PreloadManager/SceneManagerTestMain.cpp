// The loading and scene tests run inside the engine's start-up order, with the game-code types,
// the test game objects, the referencing test asset and a render-settings level manager.

#include "Runtime/BaseClasses/GameObjectTestTypes.h"
#include "Runtime/BaseClasses/ObjectModelTestMain.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/SceneTestTypes.h"
#include "Runtime/Serialize/SerializeTestTypes.h"

void RegisterGarbageCollectTestTypes();

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(
        argc, argv,
        [] {
            RegisterGameCodeTypes();
            RegisterGameObjectTestTypes();
            RegisterMonoBehaviourType();
            RegisterSerializeTestTypes();
            RegisterSceneTestTypes();
            RegisterGarbageCollectTestTypes();
        },
        nullptr, [] { DestroyPreloadManager(); });
}
