/*
 * Builds and takes down the small engine around each widget test: clock, time and physics
 * managers, graphics device, shaders and script mapper. The New functions make panels, quads and
 * cameras on top of it and run their start calls directly, and Frame advances the clock and runs
 * the panels' pass. Panels and draw calls live in static state shared by all tests, so the
 * teardown has to empty it before the managers go.
 */
#include "Scripts/Kits/Oxbel/widgets/WidgetTestSupport.h"

#include "Modules/Physics/PhysicsManager.h"
#include "Platform/Tarnix/Collector.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/events/EventTestScripts.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/widgets/UIDrawCall.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestScripts.h"
#include "Tools/DataBuilder/ShaderWriter.h"

namespace OxbelTest
{
void WidgetFixture::SetUp()
{
    OxbelFixture::SetUp();
    // The clock needs a value before the first time update, and Frame later adds to it.
    platform.clock = 50.0;
    time = CreateObjectFromCode<TimeManager>();
    SetManagerBySlot(ManagerContext::kTimeManager, time);
    time->Update();
    physics = CreateObjectFromCode<PhysicsManager>();
    SetManagerBySlot(ManagerContext::kPhysicsManager, physics);
    SetGfxDevice(&m_Device);
    // Saved before the changes below, so that TearDown can restore the global capabilities.
    m_SavedCaps = GetGraphicsCaps();
    for (uint32_t format : {uint32_t(kFormatRGBA8_UNorm), uint32_t(kFormatRGBA8_SRGB)})
        GetGraphicsCaps().formatCaps[format] |= 1u | 2u;
    GetGraphicsCaps().maxTextureUnits = 8;
    mapper = CreateObjectFromCode<ScriptMapper>();
    // The order here gives the shader index that NewMaterial takes: 0 is the unlit texture shader,
    // 1 the sprite shader.
    const ShaderDescription descriptions[2] = {DescribeUnlitTextureShader(), DescribeSpriteShader()};
    for (int32_t i = 0; i < 2; ++i)
    {
        ShaderAssetRecord record;
        // A failure leaves SetUp at once with the remaining shaders null, and TearDown still runs;
        // hence its null check.
        ASSERT_TRUE(BuildShaderAsset(descriptions[i], record));
        shaders[i] = CreateObjectFromCode<Shader>();
        *shaders[i]->GetParsedForm() = record.parsed;
        shaders[i]->GetProgramData() = record.programData;
        shaders[i]->EnsureBuilt();
        // Added under the shader's own name, by which the mapper finds it.
        mapper->AddShader(shaders[i]->GetInstanceID(), core::string(shaders[i]->GetShaderName()));
    }
    SetManagerBySlot(ManagerContext::kScriptMapper, mapper);
}

// Undoes SetUp in an order that matters: panels, draw calls and the base fixture's objects go
// while time, physics and shaders still exist.
void WidgetFixture::TearDown()
{
    DisableListedPanels();
    // Also when no panel was listed: the pooled draw calls go too.
    Oxbel::UIDrawCall::ReleaseAll();
    OxbelFixture::TearDown();
    // Each slot is emptied before its manager is destroyed, so that a lookup never meets a dead
    // one.
    SetManagerBySlot(ManagerContext::kTimeManager, nullptr);
    ::Object::DestroyObject(time);
    SetManagerBySlot(ManagerContext::kPhysicsManager, nullptr);
    ::Object::DestroyObject(physics);
    SetManagerBySlot(ManagerContext::kScriptMapper, nullptr);
    ::Object::DestroyObject(mapper);
    for (::Shader* shader : shaders)
        if (shader != nullptr)
            ::Object::DestroyObject(shader);
    GetGraphicsCaps() = m_SavedCaps;
    SetGfxDevice(nullptr);
}

// The list is only made once the panel class is first used, which a test may never do. Each
// panel still listed is disabled from the last, its OnDisable taking it off; one that stays on
// (destroyed, or listed while disabled or inactive) is taken off here, so the loop ends. The
// last panel to go releases every draw call, pooled ones included.
void WidgetFixture::DisableListedPanels()
{
    Oxbel::ObjectList* const panels = Oxbel::UIPanel::panels;
    if (panels == nullptr)
        return;
    while (panels->size > 0)
    {
        // Working from the end means that taking a panel off shifts no other.
        const int32_t last = panels->size - 1;
        auto* panel = Oxbel::ItemOf<Oxbel::UIPanel>(panels, last);
        if (Oxbel::IsLive(panel) && panel->GetEnabled())
            EXPECT_EQ("", Raised([panel] { panel->SetEnabled(false); })) << "disabling a panel at the end raised";
        // If OnDisable has already taken the panel off, the index is out of range or holds another
        // one, which must not be removed here. Either way the list gets shorter with each round.
        if (last < panels->size && Oxbel::ItemOf<Oxbel::UIPanel>(panels, last) == panel)
            panels->RemoveAt(last);
    }
    // As the last panel's OnDisable does, so that the next test's first pass runs.
    Oxbel::UIPanel::lastUpdateFrame = -1;
}

TE::Material* WidgetFixture::NewMaterial(const char* name, int32_t shader)
{
    auto* wrapper = static_cast<TE::Shader*>(Scripting::ScriptingWrapperFor(shaders[shader]));
    TE::Material* material = TE::Material::New(wrapper);
    material->SetName(Text(name));
    return material;
}

Oxbel::UIPanel* WidgetFixture::NewPanel(const char* name, int32_t depth)
{
    auto* panel = NewComponent<Oxbel::UIPanel>(name);
    // Set before the start message, so the panel starts with its final depth.
    panel->depth = depth;
    panel->StartMessage();
    return panel;
}

QuadTestWidget* WidgetFixture::NewRecordingQuad(const char* name, TE::GameObject* parent, int32_t depth, TE::Material* material,
                                                TE::Vector3 position, int32_t w, int32_t h)
{
    QuadTestWidget* quad = NewQuad(name, parent, depth, material);
    // Size and place come before the box is added, and the frame last, so that the pass sees the
    // finished widget.
    quad->SetDimensions(w, h);
    quad->GetTransform()->SetLocalPosition(position);
    quad->GetGameObject()->AddComponent<EventRecorder>();
    Oxbel::OxbelTools::AddWidgetCollider(quad->GetGameObject());
    Frame();
    return quad;
}

TE::Camera* WidgetFixture::NewPixelCamera(const char* name)
{
    GameObject& object = GameObjectUtility::CreateGameObject(name, true, "Transform", "Camera", nullptr);
    gameObjects.push_back(object.GetInstanceID());
    auto* camera = static_cast<TE::GameObject*>(Scripting::ScriptingWrapperFor(&object))->GetComponent<TE::Camera>();
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(80.0f);
    return camera;
}

Oxbel::UICamera* WidgetFixture::AddEventCamera(TE::Camera* camera, int32_t raycastMode)
{
    // A near plane behind the camera works because the view is orthographic; widgets at the
    // camera's own depth are then seen.
    camera->SetNearClipPlane(-10.0f);
    camera->SetFarClipPlane(10.0f);
    auto* events = camera->GetGameObject()->AddComponent<Oxbel::UICamera>();
    // Set before Start, so the camera starts in the wanted mode.
    events->raycastMode = raycastMode;
    events->Start();
    return events;
}

QuadTestWidget* WidgetFixture::NewQuad(const char* name, TE::GameObject* parent, int32_t depth, TE::Material* material)
{
    TE::GameObject* object = NewWrapped(name);
    object->GetTransform()->SetParent(parent->GetTransform(), false);
    auto* widget = object->AddComponent<QuadTestWidget>();
    widget->depth = depth;
    // The widget is a collected object, so the reference is stored through the collector, not by
    // plain assignment. Depth and material are both in place before the start message.
    Tarnix::Collector::StoreReference(&widget->material, material);
    widget->StartMessage();
    return widget;
}

// Moves time on by 0.02 seconds and calls LateUpdate on the first listed panel alone, which does
// the pass for all of them. With no panel listed only the time moves.
void WidgetFixture::Frame()
{
    *platform.clock += 0.02;
    time->Update();
    // The panel list is null until the class is initialized, and the lambda below reads its size.
    Oxbel::UIPanel::StaticClass()->EnsureInitialized();
    // Raised gives the text of a script exception, empty when there was none, so a raise fails the
    // test without ending it.
    EXPECT_EQ("", Raised([] {
        if (Oxbel::UIPanel::panels->size > 0)
            Oxbel::ItemOf<Oxbel::UIPanel>(Oxbel::UIPanel::panels, 0)->LateUpdate();
    })) << "the pass raised";
}
} // namespace OxbelTest
