// The game's tests run inside the object model with the script runtime started as the player
// starts it (every binding bound first, then MonoManager::InitializeScriptingRuntime), the
// engine's script images, and the game image holding the kits' classes, the game's and the
// tests' own, and a script manager over both, so engine objects get the engine's own wrappers
// and the game's components their script assets.
#include "Modules/Audio/AudioModuleRegistration.h"
#include "Modules/Physics2D/Physics2DModuleRegistration.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Finalizers.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/Runtime.h"
#include "Platform/Tarnix/SynchronizationContext.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/CameraRegistration.h"
#include "Runtime/Export/BindAllInternalCalls.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Renderer/RendererRegistration.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Input/InputRegistration.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Shaders/ShaderRegistration.h"
#include "Runtime/TestSupport/ObjectModel/ObjectModelTestMain.h"
#include "Runtime/TestSupport/Scripting/MonoManagerTestSupport.h"
#include "Runtime/Threads/ThreadStackTop.h"
#include "Scripts/Engine/EngineScriptImages.h"
#include "Scripts/Game/GameScripts.h"
#include "Scripts/Game/GameTestSupport.h"
#include "Scripts/Game/Shell/Singletons.h"
#include "Scripts/Kits/Constraints/ConstraintsScripts.h"
#include "Scripts/Kits/Pennaro/PennaroScripts.h"
#include "Scripts/Kits/Pooling/PoolingScripts.h"
#include "Scripts/Kits/Targeting/TargetingScripts.h"

#include <cstdio>
#include <cstdlib>

namespace
{
MonoManager* s_Manager = nullptr;
}

int main(int argc, char** argv)
{
    int stackTop = 0;
    SetCurrentThreadStackTop(&stackTop);
    return RunTestsInObjectModel(argc, argv, [] {
        RegisterGameCodeTypes();
        RegisterMonoBehaviourType();
        RegisterMiscTypes();
        RegisterCameraTypes();
        RegisterInputTypes();
        RegisterAudioTypes();
        RegisterRendererTypes();
        RegisterShaderTypes();
        Texture2D::RegisterClass();
        Mesh::RegisterClass();
        MeshFilter::RegisterClass();
        RegisterPhysics2DTypes();
        InitializePhysics2DModule();
    }, [] {
        if (!BindAllInternalCalls() || !MonoManager::InitializeScriptingRuntime("Data/Managed", "Data/Managed", 0, nullptr))
            std::abort();
        RegisterEngineScriptImages();
        RegisterGameScriptImage();
        GameTest::RegisterTestScripts(Tarnix::Image::Find(Tarnix::kGameImageFileName));
        if (!Tarnix::VerifyMetadata())
        {
            std::fprintf(stderr, "the game's test images failed the metadata check\n");
            std::abort();
        }
        s_Manager = MonoTest::NewManagerOverEngineAndGameAssemblies();
        s_Manager->AwakeFromLoad(0);
        if (!s_Manager->IsScriptingReady())
            std::abort();
    }, [] {
        DestroyPreloadManager();
        CleanupPhysics2DModule();
        TRELM_DELETE(s_Manager, kMemScriptManager);
        Game::ReleaseSingletonLocks();
        Tarnix::SynchronizationContext::SetSynchronizationContext(nullptr);
        Tarnix::Collector::Collect();
        Tarnix::Finalizers::RunPending();
    });
}
