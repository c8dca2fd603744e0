// The sprite kit's tests run inside the object model with the script runtime started as the
// player starts it (every binding bound first, then MonoManager::InitializeScriptingRuntime), the
// engine's script images and the game image holding the kit's classes, and a script manager
// over both, so engine objects get the engine's own wrappers and the kit's components their
// script assets.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Finalizers.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/Runtime.h"
#include "Platform/Tarnix/SynchronizationContext.h"
#include "Modules/Audio/AudioModuleRegistration.h"
#include "Modules/Physics2D/Physics2DModuleRegistration.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/CameraRegistration.h"
#include "Runtime/Export/BindAllInternalCalls.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Input/InputRegistration.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Renderer/RendererRegistration.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Shaders/ShaderRegistration.h"
#include "Runtime/TestSupport/ObjectModel/ObjectModelTestMain.h"
#include "Runtime/TestSupport/Scripting/MonoManagerTestSupport.h"
#include "Runtime/Threads/ThreadStackTop.h"
#include "Scripts/Engine/EngineScriptImages.h"
#include "Scripts/Kits/Pennaro/PennaroScripts.h"
#include "Scripts/Kits/Pennaro/core/PennaroTestScripts.h"
#include "Scripts/Kits/Pennaro/sprites/AnimatorTestSupport.h"
#include "Scripts/Kits/Pennaro/sprites/ShapedSpriteTestSupport.h"
#include "Scripts/Kits/Pennaro/ui/TextInputTestSupport.h"
#include "Scripts/Kits/Pennaro/sprites/ButtonTestSupport.h"
#include "Scripts/Kits/Pennaro/sprites/SpriteTestSupport.h"
#include "Scripts/Kits/Pennaro/ui/LayoutTestSupport.h"
#include "Scripts/Kits/Pennaro/ui/UITestSupport.h"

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
        // Sprites fit 2-D colliders.
        RegisterPhysics2DTypes();
        InitializePhysics2DModule();
    }, [] {
        if (!BindAllInternalCalls() || !MonoManager::InitializeScriptingRuntime("Data/Managed", "Data/Managed", 0, nullptr))
            std::abort();
        RegisterEngineScriptImages();
        Tarnix::Image* game = Tarnix::Image::Create(Tarnix::kGameImageFileName);
        RegisterPennaroScripts(game);
        PennaroTest::RegisterTestScripts(game);
        PennaroTest::RegisterUITestScripts(game);
        PennaroTest::RegisterSpriteTestScripts(game);
        PennaroTest::RegisterShapedSpriteTestScripts(game);
        PennaroTest::RegisterAnimatorTestScripts(game);
        PennaroTest::RegisterLayoutTestScripts(game);
        PennaroTest::RegisterTextInputTestScripts(game);
        PennaroTest::RegisterButtonTestScripts(game);
        if (!Tarnix::VerifyMetadata())
        {
            std::fprintf(stderr, "the sprite kit's test images failed the metadata check\n");
            std::abort();
        }
        s_Manager = MonoTest::NewManagerOverEngineAndGameAssemblies();
        s_Manager->AwakeFromLoad(0);
        if (!s_Manager->IsScriptingReady())
            std::abort();
    }, [] {
        // The scene tests start the loading thread.
        DestroyPreloadManager();
        TRELM_DELETE(s_Manager, kMemScriptManager);
        Tarnix::SynchronizationContext::SetSynchronizationContext(nullptr);
        Tarnix::Collector::Collect();
        Tarnix::Finalizers::RunPending();
    });
}
