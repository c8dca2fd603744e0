/*
 * Brings up native types, the script runtime and a script manager for a test program, runs the
 * tests and takes it all down again. RunScriptKitTests hands three steps to the object model's
 * test runner: registering types, starting the runtime and cleaning up. A program without tests
 * calls the first two itself. The steps share the program description and the script manager
 * through file-level pointers.
 */
#include "TestSupport/ScriptKits/ScriptKitTestMain.h"

#include "Modules/Animation/AnimationModule.h"
#include "Modules/Audio/AudioModuleRegistration.h"
#include "Modules/Grid/GridModule.h"
#include "Modules/Physics/PhysicsModule.h"
#include "Modules/Physics2D/Physics2DModule.h"
#include "Modules/TextRendering/TextRenderingModule.h"
#include "Modules/Tilemap/TilemapModule.h"
#include "Modules/UI/UIModule.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Finalizers.h"
#include "Platform/Tarnix/Runtime.h"
#include "Platform/Tarnix/SynchronizationContext.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Rendering/Cameras/CameraRegistration.h"
#include "Player/Export/BindAllInternalCalls.h"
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
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"
#include "TestSupport/Scripting/MonoManagerTestSupport.h"
#include "Runtime/Threads/ThreadStackTop.h"
#include "Platform/Tarnix/Image.h"
#include "Scripts/Engine/EngineScriptImages.h"
#include "Scripts/Engine/UI/CanvasUIScripts.h"

#include <cstdlib>
#include <string>

namespace ScriptKitTest
{
namespace
{
// The start and cleanup lambdas capture nothing and reach the program through this pointer. Only
// the address is kept, so the caller's TestProgram must outlive the run.
const TestProgram* s_Program = nullptr;
// Made by StartScriptKitRuntime and deleted by the cleanup step of RunScriptKitTests. A program
// that only starts the runtime keeps it.
MonoManager* s_Manager = nullptr;
} // namespace

// Each module's initialisation follows the registration of its types. The tilemap, 2-D physics and
// animation modules initialised here are the ones RunScriptKitTests cleans up.
void RegisterScriptKitTypes()
{
    RegisterGameCodeTypes();
    RegisterMonoBehaviourType();
    RegisterMiscTypes();
    RegisterCameraTypes();
    RegisterInputTypes();
    RegisterAudioTypes();
    RegisterRendererTypes();
    RegisterShaderTypes();
    Texture2D::RegisterClass();
    Sprite::RegisterClass();
    Mesh::RegisterClass();
    MeshFilter::RegisterClass();
    // The game's board places its pieces on a grid, its background on a tile map.
    RegisterGridTypes();
    RegisterTilemapTypes();
    InitializeTilemapModule();
    // Sprites fit 2-D colliders; widgets under a 3-D event camera get 3-D boxes.
    RegisterPhysicsTypes();
    RegisterPhysics2DTypes();
    InitializePhysics2DModule();
    // Canvases, groups and renderers under the canvas UI components, and the fonts of their texts.
    RegisterUITypes();
    RegisterTextRenderingTypes();
    // The widget kit's toggles and active animations drive legacy animations and animators.
    RegisterAnimationModuleTypes();
    InitializeAnimationModule();
}

void StartScriptKitRuntime(const TestProgram& program)
{
    s_Program = &program;
    if (!BindAllInternalCalls())
        std::abort();
    // Optional, as is afterManager; registerGameImage further down is called without a null check
    // and must be set.
    if (s_Program->bindInternalCalls != nullptr)
        s_Program->bindInternalCalls();
    if (!MonoManager::InitializeScriptingRuntime("Data/Managed", "Data/Managed", 0, nullptr))
        std::abort();
    RegisterEngineScriptImages();
    RegisterCanvasUIScripts(Tarnix::Image::Create(kCanvasUIImageFileName));
    s_Program->registerGameImage();
    // Comes after the engine, canvas UI and game images are filled, so the check covers them all.
    // An owner of "the game's" makes the label "the game's test images".
    Tarnix::RequireVerifiedMetadata((std::string(s_Program->owner) + " test images").c_str());
    // Built over the engine and game assemblies, so their images have to be registered by now.
    s_Manager = MonoTest::NewManagerOverEngineAndGameAssemblies();
    s_Manager->AwakeFromLoad(0);
    if (!s_Manager->IsScriptingReady())
        std::abort();
}

int RunScriptKitTests(int argc, char** argv, const TestProgram& program)
{
    // A local of this frame marks the thread's stack top. It is set before the tests start because
    // everything they call runs deeper than this frame.
    int stackTop = 0;
    SetCurrentThreadStackTop(&stackTop);
    s_Program = &program;
    return RunTestsInObjectModel(argc, argv, &RegisterScriptKitTypes, [] { StartScriptKitRuntime(*s_Program); }, [] {
        // The scene tests start the loading thread.
        DestroyPreloadManager();
        CleanupPhysics2DModule();
        CleanupTilemapModule();
        CleanupAnimationModule();
        // The manager goes first, then the program drops its own script roots and the
        // synchronization context is unset. Only then can the collection find those objects
        // unreachable, and the finalizers it makes due run straight after it.
        TRELM_DELETE(s_Manager, kMemScriptManager);
        if (s_Program->afterManager != nullptr)
            s_Program->afterManager();
        Tarnix::SynchronizationContext::SetSynchronizationContext(nullptr);
        Tarnix::Collector::Collect();
        Tarnix::Finalizers::RunPending();
    });
}
} // namespace ScriptKitTest
