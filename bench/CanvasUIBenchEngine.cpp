#include "bench/CanvasUIBenchEngine.h"

#include "Modules/TextRendering/TextRenderingModule.h"
#include "Modules/UI/UIModule.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/Runtime.h"
#include "Player/Export/BindAllInternalCalls.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Rendering/Cameras/CameraRegistration.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Input/InputRegistration.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/PlayerAssemblies.h"
#include "Runtime/Shaders/ShaderRegistration.h"
#include "Scripts/Engine/EngineScriptImages.h"
#include "Scripts/Engine/UI/CanvasUIScripts.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

void FailCanvasUIBench(const char* what)
{
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, what);
    std::abort();
}

void StartCanvasUIBenchEngine(void (*registerGameClasses)(Tarnix::Image* game))
{
    StartObjectModel([] {
        RegisterGameCodeTypes();
        RegisterMonoBehaviourType();
        RegisterMiscTypes();
        RegisterInputTypes();
        RegisterCameraTypes();
        RegisterShaderTypes();
        Mesh::RegisterClass();
        Texture2D::RegisterClass();
        RegisterUITypes();
        RegisterTextRenderingTypes();
    });
    if (!BindAllInternalCalls() || !MonoManager::InitializeScriptingRuntime("Data/Managed", "Data/Managed", 0, nullptr))
        FailCanvasUIBench("the script runtime did not start");
    RegisterEngineScriptImages();
    RegisterCanvasUIScripts(Tarnix::Image::Create(kCanvasUIImageFileName));
    registerGameClasses(Tarnix::Image::Create(Tarnix::kGameImageFileName));
    if (!Tarnix::VerifyMetadata())
        FailCanvasUIBench("the images failed the metadata check");
    MonoManager* manager = TRELM_NEW(MonoManager, kMemScriptManager)(kMemScriptManager);
    SetPlayerAssemblies(*manager);
    manager->AwakeFromLoad(0);
    if (!manager->IsScriptingReady())
        FailCanvasUIBench("scripting is not ready");
    SetManagerBySlot(ManagerContext::kTagManager, CreateObjectFromCode<TagManager>());
    SetManagerBySlot(ManagerContext::kDelayedCallManager, CreateObjectFromCode<DelayedCallManager>());
    SetManagerBySlot(ManagerContext::kResourceManager, CreateObjectFromCode<ResourceManager>());
    TimeManager* time = CreateObjectFromCode<TimeManager>();
    SetManagerBySlot(ManagerContext::kTimeManager, time);
    time->Update();
}
