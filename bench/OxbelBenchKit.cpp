/*
 * Starts one engine for the whole process over a null graphics device and a game image built in
 * code, runs the registered benchmarks and then destroys the objects they made. StartKit works in
 * dependency order, from native types through the script runtime, its images and the managers to
 * the device and shader, and hands back the same Engine on later calls. NewObject adds a strong
 * handle to a shared list for each game object it makes. RunBenchmarks calls StopKit once the
 * benchmarks have ended, and StopKit drains that list before it asks for a collection.
 */
#include "bench/OxbelBenchKit.h"

#include "Modules/Physics2D/Physics2DModule.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Finalizers.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/Runtime.h"
#include "Player/Export/BindAllInternalCalls.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Rendering/Cameras/CameraRegistration.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Renderer/RendererRegistration.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/InputRegistration.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/PlayerAssemblies.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderRegistration.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/EngineScriptImages.h"
#include "Scripts/Kits/Oxbel/OxbelScripts.h"
#include "Scripts/Kits/Oxbel/widgets/UIDrawCall.h"
#include "Tools/DataBuilder/ShaderWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <benchmark/benchmark.h>

namespace OxbelBench
{
namespace TE = TrelmEngine;

namespace
{
// Each object NewObject made, held by a strong handle until StopKit.
std::vector<uint32_t>& Made()
{
    // Built on first use, so it does not depend on the order in which other files' statics are
    // initialised.
    static std::vector<uint32_t> made;
    return made;
}
} // namespace

void QuadWidget::OnFill(Tarnix::List<TE::Vector3>* verts, Tarnix::List<TE::Vector2>* uvs, Tarnix::List<TE::Color>* cols)
{
    // The rectangle is read as two opposite corners, (x, y) and (z, w), and walked around its
    // edge. For (-50, -20, 50, 20) the vertices are (-50, -20), (-50, 20), (50, 20) and (50, -20).
    // The texture coordinates follow the same walk, so entry i of each list belongs to the same
    // vertex.
    const TE::Vector4 d = GetDrawingDimensions();
    verts->Add({d.x, d.y, 0});
    verts->Add({d.x, d.w, 0});
    verts->Add({d.z, d.w, 0});
    verts->Add({d.z, d.y, 0});
    uvs->Add({0, 0});
    uvs->Add({0, 1});
    uvs->Add({1, 1});
    uvs->Add({1, 0});
    // One colour per vertex keeps the three lists growing in step. The method appends and does not
    // clear, so whatever the lists held before stays in front.
    for (int32_t i = 0; i < 4; ++i)
        cols->Add(color);
}

void Fail(const char* what)
{
    // The GNU C library supplies the program's name. The abort that follows skips static
    // destructors and StopKit, so nothing is torn down after a failure.
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, what);
    std::abort();
}

Engine& StartKit()
{
    // The object is kept for the life of the process. The pointer is set before the start-up steps
    // have run, but a failed step ends in Fail, which does not return, so a caller cannot receive
    // a half-started engine. The test takes no lock: the first call must not run beside another.
    static Engine* engine = nullptr;
    if (engine != nullptr)
        return *engine;
    engine = new Engine();
    // Every native type is registered inside this callback, before CreateObjectFromCode asks for
    // one below. The physics module is initialised last, after its own types.
    StartObjectModel([] {
        RegisterGameCodeTypes();
        RegisterMonoBehaviourType();
        RegisterMiscTypes();
        RegisterInputTypes();
        RegisterRendererTypes();
        RegisterCameraTypes();
        RegisterShaderTypes();
        ::Texture2D::RegisterClass();
        ::Mesh::RegisterClass();
        ::MeshFilter::RegisterClass();
        RegisterPhysics2DTypes();
        InitializePhysics2DModule();
    });
    // The test short-circuits: if the bindings fail, the script runtime is not started at all.
    if (!BindAllInternalCalls() || !MonoManager::InitializeScriptingRuntime("Data/Managed", "Data/Managed", 0, nullptr))
        Fail("the script runtime did not start");
    RegisterEngineScriptImages();
    // The kit's scripts and QuadWidget share this one image. Both must be added before
    // VerifyMetadata, or the check would not cover them.
    Tarnix::Image* game = Tarnix::Image::Create(Tarnix::kGameImageFileName);
    RegisterOxbelScripts(game);
    Tarnix::ClassBuilder<QuadWidget>(game, "OxbelBench", "QuadWidget");
    if (!Tarnix::VerifyMetadata())
        Fail("the kit's image failed the metadata check");
    // The assemblies are set before AwakeFromLoad, and readiness is asked about only afterwards.
    MonoManager* manager = TRELM_NEW(MonoManager, kMemScriptManager)(kMemScriptManager);
    SetPlayerAssemblies(*manager);
    manager->AwakeFromLoad(0);
    if (!manager->IsScriptingReady())
        Fail("scripting is not ready");
    SetManagerBySlot(ManagerContext::kTagManager, CreateObjectFromCode<TagManager>());
    SetManagerBySlot(ManagerContext::kDelayedCallManager, CreateObjectFromCode<DelayedCallManager>());
    SetManagerBySlot(ManagerContext::kResourceManager, CreateObjectFromCode<ResourceManager>());
    SetManagerBySlot(ManagerContext::kInputManager, CreateObjectFromCode<InputManager>());
    SetManagerBySlot(ManagerContext::kPhysics2DSettings, CreateObjectFromCode<Physics2DSettings>());
    // The time manager is also kept in the Engine, so a benchmark can reach it without going
    // through its slot. Its first Update runs once the slot is filled.
    engine->time = CreateObjectFromCode<TimeManager>();
    SetManagerBySlot(ManagerContext::kTimeManager, engine->time);
    engine->time->Update();

    engine->device = TRELM_NEW(NullGfxDevice, kMemGfxDevice)(GfxDeviceRenderer::kNull);
    SetGfxDevice(engine->device);
    // The two lowest bits are ORed in for the linear and the sRGB RGBA8 format; bits already set
    // for them stay, and other formats are untouched.
    for (uint32_t format : {uint32_t(kFormatRGBA8_UNorm), uint32_t(kFormatRGBA8_SRGB)})
        GetGraphicsCaps().formatCaps[format] |= 1u | 2u;
    GetGraphicsCaps().maxTextureUnits = 8;
    ShaderAssetRecord record;
    if (!BuildShaderAsset(DescribeUnlitTextureShader(), record))
        Fail("the widgets' shader did not build");
    // The parsed form and the program data are both filled in before EnsureBuilt, and the shader's
    // name is read for the mapper after that.
    engine->shader = CreateObjectFromCode<::Shader>();
    *engine->shader->GetParsedForm() = record.parsed;
    engine->shader->GetProgramData() = record.programData;
    engine->shader->EnsureBuilt();
    // The shader is added to the mapper before the mapper goes into its slot, so a lookup through
    // the slot can find it from the start.
    ScriptMapper* mapper = CreateObjectFromCode<ScriptMapper>();
    mapper->AddShader(engine->shader->GetInstanceID(), core::string(engine->shader->GetShaderName()));
    SetManagerBySlot(ManagerContext::kScriptMapper, mapper);
    return *engine;
}

TE::GameObject* NewObject(const char* name, const char* component)
{
    // A null pointer ends the list of component names. With no component given, the list already
    // ends after "Transform" and the last argument is not reached.
    GameObject& object = GameObjectUtility::CreateGameObject(name, true, "Transform", component, nullptr);
    auto* made = static_cast<TE::GameObject*>(Scripting::ScriptingWrapperFor(&object));
    // The strong handle keeps the script object from being collected while a benchmark holds
    // nothing but the raw pointer. The list is in creation order, which StopKit relies on when it
    // walks it backwards.
    Made().push_back(Tarnix::GCHandle::NewStrong(made));
    return made;
}

int RunBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Initialize takes the flags it knows out of argv, so whatever is left is an unknown argument.
    // That path returns 1 before a benchmark has run.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    StopKit();
    return 0;
}

void StopKit()
{
    // A child goes with its parent, so later entries may already be gone.
    for (auto it = Made().rbegin(); it != Made().rend(); ++it)
    {
        // The target is read before its handle is freed. An entry whose object has already gone
        // skips the destruction but still frees its handle, so each handle is freed once.
        auto* made = static_cast<TE::GameObject*>(Tarnix::GCHandle::GetTarget(*it));
        if (Oxbel::IsLive(made))
            TE::Object::DestroyImmediate(made);
        Tarnix::GCHandle::Free(*it);
    }
    // Emptying the list lets StopKit be called again without freeing the same handles twice.
    Made().clear();
    // The handles and draw calls go before the collection, so they no longer hold anything when it
    // runs. The finalisers come last because the collection decides which objects need them.
    Oxbel::UIDrawCall::ReleaseAll();
    Tarnix::Collector::Collect();
    Tarnix::Finalizers::RunPending();
}
} // namespace OxbelBench
