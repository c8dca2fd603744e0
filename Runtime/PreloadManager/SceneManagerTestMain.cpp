// The loading and scene tests run inside the engine's start-up order, with the game-code types,
// the test game objects, the referencing test asset, a render-settings level manager and the
// methods run on load, the texture, mesh, sprite and shader classes a load sorts into its
// time-slice rings, and the script runtime with the classes whose methods those run.

#include "TestSupport/ObjectModel/GameObjectTestTypes.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"
#include "Platform/Tarnix/Runtime.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Shaders/ShaderRegistration.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/SceneTestTypes.h"
#include "TestSupport/ObjectModel/SerializeTestTypes.h"
#include "Runtime/Threads/ThreadStackTop.h"

#include <cstdlib>

void RegisterGarbageCollectTestTypes();
void RegisterSceneLoadingScriptClasses();

int main(int argc, char** argv)
{
    int stackTop = 0;
    SetCurrentThreadStackTop(&stackTop);
    return RunTestsInObjectModel(
        argc, argv,
        [] {
            RegisterGameCodeTypes();
            RegisterGameObjectTestTypes();
            RegisterMonoBehaviourType();
            RegisterSerializeTestTypes();
            RegisterSceneTestTypes();
            RegisterGarbageCollectTestTypes();
            RegisterMiscTypes();
            RegisterShaderTypes();
            Mesh::RegisterClass();
            Texture2D::RegisterClass();
            Sprite::RegisterClass();
        },
        [] {
            if (!Tarnix::Initialize())
                std::abort();
            RegisterSceneLoadingScriptClasses();
        },
        [] { DestroyPreloadManager(); });
}
