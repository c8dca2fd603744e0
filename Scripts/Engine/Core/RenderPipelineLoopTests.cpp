// The engine's frame through a script render pipeline: with the graphics settings naming a
// pipeline asset, the render context's call reaches the asset's pipeline with the enabled cameras'
// wrappers and the context's own address, once per call, the pipeline made once; the engine's
// default materials come from the asset's getters by name; a settings asset of another class is
// refused with an error and nothing is called.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Player/Export/ExportTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Quality/GraphicsSettings.h"
#include "Runtime/Graphics/ScriptableRenderLoop/ScriptableRenderContext.h"
#include "Runtime/Graphics/ScriptableRenderLoop/ScriptableRenderLoop.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/RenderPipeline.h"
#include "Scripts/Engine/Core/RenderPipelineAsset.h"
#include "Scripts/Engine/Core/RenderPipelineManager.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TE = TrelmEngine;
namespace TR = TrelmEngine::Rendering;

namespace
{
// Game.LoopPipeline: what each render call got.
class LoopPipeline : public TR::RenderPipeline
{
    TARNIX_CLASS(LoopPipeline, TR::RenderPipeline)
public:
    // Contexts pile up over calls while the cameras are replaced, so s_Contexts counts the calls
    // and s_Cameras shows the last one alone. A null array leaves s_Cameras empty.
    void Render(TR::ScriptableRenderContext context, Tarnix::ArrayOf<TE::Camera*>* cameras) override
    {
        s_Contexts.push_back(context.m_Ptr);
        s_Cameras.clear();
        for (int32_t i = 0; cameras != nullptr && i < cameras->GetLength(); ++i)
            s_Cameras.push_back((*cameras)[i]);
    }
    // Bare addresses, which outlive the contexts deleted at the end of each frame: compare them,
    // never follow them.
    static inline std::vector<void*> s_Contexts;
    static inline std::vector<TE::Camera*> s_Cameras;
};

// Game.LoopPipelineAsset: makes LoopPipelines, counted.
class LoopPipelineAsset : public TR::RenderPipelineAsset
{
    TARNIX_CLASS(LoopPipelineAsset, TR::RenderPipelineAsset)
public:
    TR::RenderPipeline* CreatePipeline() override
    {
        ++s_Created;
        return static_cast<TR::RenderPipeline*>(LoopPipeline::StaticClass()->NewObject());
    }
    // Overrides the UI kind's getter only.
    TE::Material* GetUIMaterial() { return s_UIMaterial; }
    // Shared by all assets of the class, so SetUp sets it back to 0 before each test.
    static inline int s_Created = 0;
    static inline TE::Material* s_UIMaterial = nullptr;
};

// Game.NotAPipelineAsset: a script data asset of another kind.
class NotAPipelineAsset : public TE::ScriptableObject
{
    TARNIX_CLASS(NotAPipelineAsset, TE::ScriptableObject)
};

// The initialiser of the function's static runs on the first call only, so SetUp can call this
// before every test without adding the classes to the game image twice.
void RegisterLoopClasses()
{
    static const bool s_Registered = [] {
        Tarnix::Image* game = Tarnix::Image::Find(Tarnix::kGameImageFileName);
        constexpr uint16_t kFamilyVirtual = Tarnix::MethodAttributes::Family | Tarnix::MethodAttributes::Virtual;
        Tarnix::ClassBuilder<LoopPipeline>(game, "Game", "LoopPipeline").Method("Render", &LoopPipeline::Render, kFamilyVirtual);
        // Only the UI getter is registered here. A lookup of another material getter ends at the
        // base class's entry, which answers null.
        Tarnix::ClassBuilder<LoopPipelineAsset>(game, "Game", "LoopPipelineAsset")
            .Method("CreatePipeline", &LoopPipelineAsset::CreatePipeline, kFamilyVirtual)
            .Method("get_defaultUIMaterial", &LoopPipelineAsset::GetUIMaterial, Tarnix::MethodAttributes::Public | Tarnix::MethodAttributes::Virtual);
        Tarnix::ClassBuilder<NotAPipelineAsset>(game, "Game", "NotAPipelineAsset");
        return true;
    }();
    (void)s_Registered;
}

// Puts its own graphics settings in the manager slot for the length of a test, with one camera
// object to render, and gives the slot back afterwards.
class RenderPipelineLoopTests : public ExportTest::Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        RegisterLoopClasses();
        LoopPipeline::s_Contexts.clear();
        LoopPipeline::s_Cameras.clear();
        LoopPipelineAsset::s_Created = 0;
        m_Graphics = CreateObjectFromCode<GraphicsSettings>();
        // Read before the slot is overwritten, since TearDown needs the former manager to restore
        // it.
        m_PreviousGraphics = GetManagerBySlot(ManagerContext::kGraphicsSettings);
        SetManagerBySlot(ManagerContext::kGraphicsSettings, m_Graphics);
        GameObject& cameraObject = GameObjectUtility::CreateGameObject("Camera", true, "Transform", "Camera", nullptr);
        Track(&cameraObject);
        m_Camera = static_cast<Camera*>(cameraObject.FindComponentByExactType(Camera::GetTypeStatic()));
    }
    void TearDown() override
    {
        // The pipeline ends while its asset is still alive; the assets are destroyed further down.
        TR::RenderPipelineManager::CleanupRenderPipeline();
        // The clean-up returns early when no live pipeline is held and then leaves
        // s_CurrentPipelineAsset alone. Preparing null clears it in that case too, so the manager
        // does not keep an asset that is about to be destroyed.
        TR::RenderPipelineManager::PrepareRenderPipeline(nullptr);
        for (TE::ScriptableObject* asset : m_Assets)
            Object::DestroyObject(static_cast<Object*>(asset->GetNativePointer()));
        // The slot is restored before m_Graphics is destroyed, so it never names a dead object.
        SetManagerBySlot(ManagerContext::kGraphicsSettings, m_PreviousGraphics);
        Object::DestroyObject(m_Graphics);
        Fixture::TearDown();
    }

    // Creates an asset of class A and makes it the settings' render pipeline. The settings take
    // the instance ID of the asset's native object, not the script wrapper, and m_Assets remembers
    // the wrapper so that TearDown can destroy that native object.
    template<class A>
    void UseAsset()
    {
        A* asset = TE::ScriptableObject::CreateInstance<A>();
        ASSERT_TRUE(TE::Object::op_Implicit(asset));
        m_Assets.push_back(asset);
        m_Graphics->SetCustomRenderPipeline(static_cast<Object*>(asset->GetNativePointer())->GetInstanceID());
    }

    GraphicsSettings* m_Graphics = nullptr;
    Object* m_PreviousGraphics = nullptr;
    Camera* m_Camera = nullptr;
    std::vector<TE::ScriptableObject*> m_Assets;
};
} // namespace

TEST_F(RenderPipelineLoopTests, TheContextsCallReachesTheAssetsPipelineWithTheCamerasAndItself)
{
    UseAsset<LoopPipelineAsset>();
    ASSERT_TRUE(IsScriptableRenderPipelineActive());
    dynamic_array<Camera*> cameras(kMemTempAlloc);
    cameras.push_back(m_Camera);
    // Each frame has a context of its own while the asset stays the same, so s_Contexts grows to 2
    // and s_Created must stay at 1.
    for (int frame = 0; frame < 2; ++frame)
    {
        ScriptableRenderContext* context = TRELM_NEW(ScriptableRenderContext, kMemTempAlloc)();
        {
            // The capture covers the render call alone, and the empty list asserts that a normal
            // frame logs nothing.
            TestLogCapture log;
            context->InvokeRenderPipeline(cameras, nullptr, nullptr);
            EXPECT_EQ(std::vector<std::string>(), log.Messages());
        }
        ASSERT_EQ(size_t(frame + 1), LoopPipeline::s_Contexts.size());
        EXPECT_EQ(static_cast<void*>(context), LoopPipeline::s_Contexts.back()) << "the context's own address";
        TRELM_DELETE(context, kMemTempAlloc);
    }
    EXPECT_EQ(1, LoopPipelineAsset::s_Created);
    // Holds the second call's cameras only, because Render clears the list first: one camera in,
    // one wrapper out.
    EXPECT_EQ((std::vector<TE::Camera*>{static_cast<TE::Camera*>(WrapperOf(m_Camera))}), LoopPipeline::s_Cameras);
}

TEST_F(RenderPipelineLoopTests, TheEngineAsksTheAssetForDefaultMaterialsByGetterName)
{
    UseAsset<LoopPipelineAsset>();
    Material* material = CreateObjectFromCode<Material>(kDefaultAwakeFromLoad, kMemMaterial);
    Track(material);
    // The getter returns this static, so it has to be set before the engine asks for the UI
    // material.
    Tarnix::Collector::Store(&LoopPipelineAsset::s_UIMaterial, static_cast<TE::Material*>(WrapperOf(material)));
    TestLogCapture log;
    EXPECT_EQ(material, GetRenderPipelineDefaultMaterial(kRenderPipelineDefaultUIMaterial));
    // LoopPipelineAsset does not override these kinds, so the engine reaches GetNoMaterial and
    // gets null. The log check below shows that a null answer is no error.
    for (int kind : {int(kRenderPipelineDefaultMaterial), int(kRenderPipelineDefaultLineMaterial), int(kRenderPipelineDefault2DMaterial)})
        EXPECT_EQ(nullptr, GetRenderPipelineDefaultMaterial(kind)) << "the base getter of kind " << kind;
    EXPECT_EQ(std::vector<std::string>(), log.Messages());
    // The static outlives the test, so it is cleared to keep the material's wrapper from reaching
    // a later one.
    Tarnix::Collector::Store(&LoopPipelineAsset::s_UIMaterial, static_cast<TE::Material*>(nullptr));
}

TEST_F(RenderPipelineLoopTests, AnAssetOfAnotherClassIsRefusedWithAnError)
{
    // The asset is a valid script data asset and is accepted by the settings; the refusal is
    // expected only when the context is asked to render.
    UseAsset<NotAPipelineAsset>();
    ScriptableRenderContext* context = TRELM_NEW(ScriptableRenderContext, kMemTempAlloc)();
    dynamic_array<Camera*> cameras(kMemTempAlloc);
    cameras.push_back(m_Camera);
    {
        TestLogCapture log;
        context->InvokeRenderPipeline(cameras, nullptr, nullptr);
        // Compares the whole list, so the error must appear exactly once and with no other beside
        // it.
        EXPECT_EQ(std::vector<std::string>{"The graphics settings' render pipeline asset is not a render pipeline asset: no pipeline renders."},
                  log.Errors());
    }
    TRELM_DELETE(context, kMemTempAlloc);
    // SetUp emptied the list, so an empty one here means that no Render call was made.
    EXPECT_TRUE(LoopPipeline::s_Contexts.empty());
    // The refused asset must not be left behind as the manager's current one.
    EXPECT_EQ(nullptr, TR::RenderPipelineManager::s_CurrentPipelineAsset);
}
