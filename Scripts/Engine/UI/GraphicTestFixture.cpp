/*
 * Builds and takes down the world the graphic tests run in: a time manager on a clock the test
 * moves, rect-transform objects, canvases, graphics, and materials over shaders built on request.
 * SetUp has to run before Frame, because it gives the clock its value and puts the time manager in
 * its slot. The object helpers build on RectObject, which lists each native object in the base
 * fixture and hands back its script wrapper. TearDown lets the base destroy the objects first,
 * then empties the static rebuild queues and undoes the shaders, manager and device.
 */
#include "Scripts/Engine/UI/GraphicTestFixture.h"

#include "Modules/UI/CanvasGroup.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Shaders/Shader.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/UI/CanvasRebuildRegistry.h"
#include "Scripts/Engine/UI/GraphicTestScripts.h"
#include "Scripts/Engine/UIModule/Canvas.h"
#include "Scripts/Engine/UIModule/CanvasGroup.h"
#include "TestSupport/ScriptKits/ScriptKitTestSupport.h"
#include "Tools/DataBuilder/ShaderWriter.h"

namespace CanvasUITest
{
namespace TE = TrelmEngine;
using CanvasUI::CanvasRebuildRegistry;

void GraphicFixture::SetUp()
{
    ScriptKitFixture::SetUp();
    // Drops whatever was recorded before this test, such as the entry of an effect that raised, so
    // each test compares only its own calls.
    ScriptKitTest::Take();
    // Set before the first Update, so the time manager starts from 10 and later frames count on
    // from there. Frame adds to this value and needs it to exist.
    platform.clock = 10.0;
    time = CreateObjectFromCode<TimeManager>();
    SetManagerBySlot(ManagerContext::kTimeManager, time);
    time->Update();
}

void GraphicFixture::TearDown()
{
    ScriptKitFixture::TearDown();
    // After the objects are gone: groups and graphics disabled as they go queue themselves, and
    // entries left queued would carry into the next test.
    CanvasRebuildRegistry::LayoutQueue()->Clear();
    // The queues are static and shared by all tests.
    CanvasRebuildRegistry::GraphicQueue()->Clear();
    for (::Shader* shader : {m_UIShader, m_PlainShader})
        if (shader != nullptr)
        {
            ::Object::DestroyObject(shader);
            GetGraphicsCaps().maxTextureUnits = m_TextureUnits;
        }
    // The slot is emptied before the manager is destroyed, so it does not point at a dead object
    // in between.
    SetManagerBySlot(ManagerContext::kTimeManager, nullptr);
    ::Object::DestroyObject(time);
    // Set only when the test called UseTextures. The device is taken out of the global slot before
    // it is freed.
    if (m_Device != nullptr)
    {
        GetGraphicsCaps() = m_SavedCaps;
        SetGfxDevice(nullptr);
        m_Device.reset();
    }
}

void GraphicFixture::UseTextures()
{
    m_Device = std::make_unique<RecordingGfxDevice>();
    SetGfxDevice(m_Device.get());
    // Copied before the changes below, because TearDown assigns the whole copy back.
    m_SavedCaps = GetGraphicsCaps();
    for (uint32_t format : {uint32_t(kFormatRGBA8_UNorm), uint32_t(kFormatRGBA8_SRGB)})
        GetGraphicsCaps().formatCaps[format] |= 1u | 2u;
    GetGraphicsCaps().maxTextureUnits = 8;
}

// The clock moves first, then the time manager reads it, and only then do delayed calls run, so a
// resumed coroutine sees the new frame's time. Frame(0.05) right after SetUp takes the clock from
// 10 to 10.05.
void GraphicFixture::Frame(double seconds)
{
    *platform.clock += seconds;
    time->Update();
    delayedCalls->Update(kRunDynamicFrameRate);
}

// The component names form a list ended by null, so a null component ends it after the rect
// transform.
TE::GameObject* GraphicFixture::RectObject(const char* name, TE::GameObject* parent, const char* component)
{
    ::GameObject& native = GameObjectUtility::CreateGameObjectWithComponents(name, "RectTransform", component, nullptr);
    gameObjects.push_back(native.GetInstanceID());
    auto* object = static_cast<TE::GameObject*>(Scripting::ScriptingWrapperFor(&native));
    if (parent != nullptr)
        object->GetTransform()->SetParent(parent->GetTransform(), false);
    return object;
}

TE::Canvas* GraphicFixture::NewCanvas(const char* name, TE::GameObject* parent)
{
    return RectObject(name, parent, "Canvas")->GetComponent<TE::Canvas>();
}

TestGraphic* GraphicFixture::NewGraphic(TE::GameObject* parent, float width, float height)
{
    TE::GameObject* object = RectObject("Graphic", parent, "CanvasRenderer");
    // Sized before the graphic is added, so the graphic is enabled on its final rect.
    static_cast<TE::RectTransform*>(object->GetTransform())->SetSizeDelta({width, height});
    return object->AddComponent<TestGraphic>();
}

TE::CanvasGroup* GraphicFixture::Group(TE::GameObject* on, bool blocks, bool ignoreParents)
{
    auto* group = on->AddComponent<TE::CanvasGroup>();
    // Written to the native group behind the wrapper. The first switch is true for every group
    // made here.
    static_cast<UI::CanvasGroup*>(group->GetNativePointer())->SetStoredSwitches(true, blocks, ignoreParents);
    return group;
}

HitFilter* GraphicFixture::Filter(TE::GameObject* on, const char* label, bool accept)
{
    auto* filter = on->AddComponent<HitFilter>();
    Tarnix::Collector::StoreReference(&filter->label, Tarnix::String::New(label));
    filter->accept = accept;
    return filter;
}

// The shader is built on the first call and kept in the caller's slot, while every call makes a
// new material over it. Tests can therefore hold several distinct materials of one shader.
TE::Material* GraphicFixture::MaterialOf(::Shader*& shader, bool canvasShader)
{
    if (shader == nullptr)
    {
        // The shaders build for a device with texture units.
        m_TextureUnits = GetGraphicsCaps().maxTextureUnits;
        GetGraphicsCaps().maxTextureUnits = 8;
        ShaderAssetRecord record;
        const ShaderDescription description = canvasShader ? DescribeUIDefaultShader() : DescribeUnlitTextureShader();
        EXPECT_TRUE(BuildShaderAsset(description, record));
        shader = CreateObjectFromCode<::Shader>();
        *shader->GetParsedForm() = record.parsed;
        shader->GetProgramData() = record.programData;
        // Needs the parsed form and the program data, so it comes after both are filled in.
        shader->EnsureBuilt();
        shader->SetName(description.name.c_str());
    }
    auto* wrapper = static_cast<TE::Shader*>(Scripting::ScriptingWrapperFor(shader));
    auto* material = static_cast<TE::Material*>(TrackAsset(TE::Material::New(wrapper)));
    material->SetName(Tarnix::String::New(canvasShader ? "canvas" : "plain"));
    return material;
}

TE::Material* GraphicFixture::UIMaterial()
{
    return MaterialOf(m_UIShader, true);
}

TE::Material* GraphicFixture::PlainMaterial()
{
    return MaterialOf(m_PlainShader, false);
}

bool GraphicFixture::Queued(CanvasUI::Graphic* graphic)
{
    return CanvasRebuildRegistry::GraphicQueue()->IndexOf(reinterpret_cast<Tarnix::Object*>(graphic)) >= 0;
}
} // namespace CanvasUITest
