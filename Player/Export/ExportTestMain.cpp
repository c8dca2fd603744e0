// The binding tests run inside the object model with every binding bound and the script runtime
// started as the player starts them (BindAllInternalCalls, then
// MonoManager::InitializeScriptingRuntime), the engine's script images registered and a script
// manager over the core module, so wrappers are made of the engine's own script classes.
#include "Player/Export/ExportTestSupport.h"

#include "Modules/Animation/AnimationModule.h"
#include "Modules/Audio/AudioModuleRegistration.h"
#include "Modules/Grid/GridModule.h"
#include "Modules/ParticleSystem/ParticlesModule.h"
#include "Modules/Physics/PhysicsModule.h"
#include "Modules/Physics2D/Physics2DModule.h"
#include "Modules/TextRendering/TextRenderingModule.h"
#include "Modules/TrelmConnect/TrelmConnectModule.h"
#include "Modules/Tilemap/TilemapModule.h"
#include "Modules/UI/UIModule.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Finalizers.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/Runtime.h"
#include "Platform/Tarnix/SynchronizationContext.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/Rendering/Cameras/CameraRegistration.h"
#include "Player/Export/BindAllInternalCalls.h"
#include "Player/Export/ParticleSystem/ParticleCollisionTestScripts.h"
#include "Player/Export/Physics2D/ContactTestScripts.h"
#include "PlatformDependent/iPhonePlayer/GameCenterTestScripts.h"
#include "Player/Export/IMGUI/IMGUITestScripts.h"
#include "Player/Export/Networking/TransportTestScripts.h"
#include "Player/Export/TextRendering/TextRenderingTestScripts.h"
#include "Player/Export/Tilemap/TilemapTestScripts.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Renderer/RendererRegistration.h"
#include "Runtime/Graphics/Texture/TextureRegistration.h"
#include "Runtime/Input/InputRegistration.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "TestSupport/Scripting/MonoManagerTestSupport.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Shaders/ShaderRegistration.h"
#include "Runtime/Threads/ThreadStackTop.h"
#include "Scripts/Engine/Analytics/AnalyticsTestScripts.h"
#include "Scripts/Engine/EngineScriptImages.h"
#include "Scripts/Kits/Common/CommonKitScripts.h"
#include "Scripts/Kits/Constraints/ConstraintsScripts.h"
#include "Scripts/Kits/Oxbel/OxbelScripts.h"
#include "Scripts/Kits/Pennaro/PennaroScripts.h"
#include "Scripts/Kits/Pooling/PoolingScripts.h"
#include "Scripts/Kits/Targeting/TargetingScripts.h"

#include <cstdlib>

namespace ExportTest
{
namespace
{
// False until the second callback of main has run BindAllInternalCalls, so a read before that
// point reports unbound.
bool s_AllBound = false;
// Created by the second callback of main and deleted by the third. It is kept here because
// callbacks without captures have no other way to hand the pointer on.
MonoManager* s_Manager = nullptr;
}

// A binding failure shows up only through this result: main stores the outcome and carries on, so
// a test has to ask for it.
bool AllBindingsWereBound()
{
    return s_AllBound;
}
} // namespace ExportTest

int main(int argc, char** argv)
{
    // A local of main lives in a frame that encloses the whole test run, so its address bounds the
    // stack used by every call made from here on and stays valid until main returns.
    int stackTop = 0;
    SetCurrentThreadStackTop(&stackTop);
    // The three callbacks are, in order, the registration of native types, the start of scripting
    // and the teardown. They capture nothing and share state only through s_AllBound and
    // s_Manager.
    return RunTestsInObjectModel(argc, argv, [] {
        RegisterGameCodeTypes();
        RegisterMonoBehaviourType();
        RegisterAnimationModuleTypes();
        RegisterMiscTypes();
        RegisterInputTypes();
        RegisterCameraTypes();
        RegisterRendererTypes();
        RegisterShaderTypes();
        RegisterTextureClasses();
        Mesh::RegisterClass();
        MeshFilter::RegisterClass();
        Sprite::RegisterClass();
        SpriteAtlas::RegisterClass();
        RegisterGridTypes();
        RegisterTilemapTypes();
        RegisterPhysicsTypes();
        RegisterPhysics2DTypes();
        RegisterAudioTypes();
        RegisterParticleSystemTypes();
        RegisterTextRenderingTypes();
        RegisterUITypes();
        RegisterTrelmConnectTypes();
        // The two module initializers come after all the engine type registrations above, and each
        // has its matching cleanup call in the last callback.
        InitializePhysics2DModule();
        InitializeTilemapModule();
        ExportTest::RegisterExportTestTypes();
    }, [] {
        // Binding comes before the runtime starts. A false result does not end the run, unlike the
        // two checks below, which abort because no script test could work without a runtime or a
        // ready manager.
        ExportTest::s_AllBound = BindAllInternalCalls();
        if (!MonoManager::InitializeScriptingRuntime("Data/Managed", "Data/Managed", 0, nullptr))
            std::abort();
        RegisterEngineScriptImages();
        // This call creates the game image, so it has to precede the kit registrations below,
        // which look that image up by name with Image::Find.
        ExportTest::RegisterExportTestScripts();
        IMGUITest::RegisterIMGUITestScripts();
        // The kits' classes join the game image as in the player, before the metadata check.
        RegisterCommonKitScripts(Tarnix::Image::Find(Tarnix::kGameImageFileName));
        // Each kit adds its classes to the one image found under kGameImageFileName; none of them
        // creates an image of its own.
        RegisterPoolingScripts(Tarnix::Image::Find(Tarnix::kGameImageFileName));
        RegisterConstraintsScripts(Tarnix::Image::Find(Tarnix::kGameImageFileName));
        RegisterTargetingScripts(Tarnix::Image::Find(Tarnix::kGameImageFileName));
        RegisterPennaroScripts(Tarnix::Image::Find(Tarnix::kGameImageFileName));
        RegisterOxbelScripts(Tarnix::Image::Find(Tarnix::kGameImageFileName));
        Physics2DTest::RegisterContactTestScript();
        ParticleExportTest::RegisterParticleCollisionTestScript();
        GameCenterTest::RegisterGameCenterTestScripts();
        AnalyticsTest::RegisterAnalyticsTestScripts();
        TilemapTest::RegisterTilemapTestScripts();
        TransportExportTest::RegisterTransportTestScripts();
        // Placed after the last registration so that the check covers every class added above. A
        // new test script registration belongs before this line.
        Tarnix::RequireVerifiedMetadata("the binding test images");
        // The manager is made once the images are complete, then awakened, and only then asked
        // whether scripting is ready.
        ExportTest::s_Manager = MonoTest::NewManagerOverEngineAndGameAssemblies();
        ExportTest::s_Manager->AwakeFromLoad(0);
        if (!ExportTest::s_Manager->IsScriptingReady())
            std::abort();
    }, [] {
        // The scene-load tests start the loading thread.
        DestroyPreloadManager();
        // Undoes InitializePhysics2DModule and InitializeTilemapModule, while the script manager
        // still exists.
        CleanupPhysics2DModule();
        CleanupTilemapModule();
        // The label has to match the one the manager was allocated under. The pointer is not
        // reset, so nothing after this line may use s_Manager.
        TRELM_DELETE(ExportTest::s_Manager, kMemScriptManager);
        // Clearing the current context before the collection means that this slot no longer refers
        // to a context set during the tests.
        Tarnix::SynchronizationContext::SetSynchronizationContext(nullptr);
        // Collection goes first because it finds the unreachable objects; RunPending then runs the
        // finalizers that are waiting as a result.
        Tarnix::Collector::Collect();
        Tarnix::Finalizers::RunPending();
    });
}
