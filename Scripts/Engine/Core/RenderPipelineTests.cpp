// The script render pipeline as the engine drives it: the asset's pipeline made on the first
// frame and kept, a new asset ending the old pipeline first, a gone asset making none, a disposed
// pipeline refusing to render, the clean-up restoring the default lighting features only when a
// pipeline ended, and the render context's value equality.
#include "Scripts/Engine/Core/RenderPipeline.h"

#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/Invocation.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/RenderPipelineAsset.h"
#include "Scripts/Engine/Core/RenderPipelineManager.h"
#include "Scripts/Engine/Core/SupportedRenderingFeatures.h"
#include "TestSupport/ScriptingBackend/ScriptTestHelpers.h"

#include <gtest/gtest.h>

#include <string>

using namespace TrelmEngine::Rendering;

namespace
{
// Game.CountingPipeline: counts its renders and disposals and keeps the last context.
class CountingPipeline : public RenderPipeline
{
    TARNIX_CLASS(CountingPipeline, RenderPipeline)
public:
    void Render(ScriptableRenderContext context, Tarnix::ArrayOf<TrelmEngine::Camera*>*) override
    {
        // Counted before the possible clean-up, so a render that ends its own pipeline still shows
        // in m_Renders.
        ++m_Renders;
        m_Context = context;
        if (s_EndInRender)
            RenderPipelineManager::CleanupRenderPipeline();
    }
    // Static, so it acts on every CountingPipeline; a test that sets it must clear it again before
    // the next frame.
    static inline bool s_EndInRender = false;
    using RenderPipeline::Dispose;
    // One total tells the two kinds of call apart: 1 means a single Dispose(true), 100 a single
    // Dispose(false), 101 one of each. The using declaration above keeps the base's Dispose
    // without arguments callable, which this overload would otherwise hide.
    void Dispose(bool disposing) override { m_Disposals += disposing ? 1 : 100; }

    // The counters have no initialiser; the tests rely on NewObject handing out zeroed fields.
    int32_t m_Renders;
    int32_t m_Disposals;
    ScriptableRenderContext m_Context;
};

// Game.CountingPipelineAsset: makes a CountingPipeline and counts how often it was asked.
class CountingPipelineAsset : public RenderPipelineAsset
{
    TARNIX_CLASS(CountingPipelineAsset, RenderPipelineAsset)
public:
    RenderPipeline* CreatePipeline() override
    {
        ++m_Created;
        auto* pipeline = static_cast<CountingPipeline*>(CountingPipeline::StaticClass()->NewObject());
        // Lets a test look at the pipeline after the manager has dropped it. The next creation
        // overwrites it, so a test that needs the older one copies it first.
        m_LastPipeline = pipeline;
        return pipeline;
    }

    int32_t m_Created;
    CountingPipeline* m_LastPipeline;
};

// The lambda runs on the first call only, so the image and its classes are made once however many
// tests run.
void RegisterTestClasses()
{
    static const bool s_Registered = [] {
        Tarnix::Image* image = Tarnix::Image::Create("EngineScriptsRenderPipelineTests.dll");
        constexpr uint16_t kFamilyVirtual = Tarnix::MethodAttributes::Family | Tarnix::MethodAttributes::Virtual;
        Tarnix::ClassBuilder<CountingPipeline>(image, "Game", "CountingPipeline")
            .Field("m_Renders", &CountingPipeline::m_Renders)
            .Field("m_Disposals", &CountingPipeline::m_Disposals)
            .Field("m_Context", &CountingPipeline::m_Context)
            .Method("Render", &CountingPipeline::Render, kFamilyVirtual)
            .Method("Dispose", &CountingPipeline::Dispose, kFamilyVirtual);
        Tarnix::ClassBuilder<CountingPipelineAsset>(image, "Game", "CountingPipelineAsset")
            .Field("m_Created", &CountingPipelineAsset::m_Created)
            .Field("m_LastPipeline", &CountingPipelineAsset::m_LastPipeline)
            .Method("CreatePipeline", &CountingPipelineAsset::CreatePipeline, kFamilyVirtual);
        return true;
    }();
    (void)s_Registered;
}

class RenderPipelineTests : public ::testing::Test
{
protected:
    void SetUp() override { RegisterTestClasses(); }
    // Each step covers what the one before may skip. The clean-up does nothing without a live
    // pipeline, so preparing null forgets an asset that made none, and setting new features undoes
    // a test's own when no pipeline ended.
    void TearDown() override
    {
        RenderPipelineManager::CleanupRenderPipeline();
        RenderPipelineManager::PrepareRenderPipeline(nullptr);
        SupportedRenderingFeatures::SetActive(SupportedRenderingFeatures::New());
    }

    // An asset whose native object is alive (any non-zero address) or gone (zero).
    static CountingPipelineAsset* NewAsset(bool alive = true)
    {
        auto* asset = static_cast<CountingPipelineAsset*>(CountingPipelineAsset::StaticClass()->NewObject());
        static int s_NativeStandIn;
        asset->m_CachedPtr = alive ? &s_NativeStandIn : nullptr;
        return asset;
    }

    // One engine frame. The loop address becomes the context's m_Ptr, and the camera array is null
    // because CountingPipeline does not read it.
    static void Frame(RenderPipelineAsset* asset, void* loop = nullptr)
    {
        RenderPipelineManager::DoRenderLoop_Internal(asset, nullptr, ScriptableRenderContext{loop});
    }
};
} // namespace

TEST_F(RenderPipelineTests, TheAssetsPipelineIsMadeOnceAndRendersEachFrame)
{
    CountingPipelineAsset* asset = NewAsset();
    int loop = 0;
    // The first frame makes the pipeline and the next two find it undisposed, so one creation goes
    // with three renders.
    for (int frame = 0; frame < 3; ++frame)
        Frame(asset, &loop);
    EXPECT_EQ(1, asset->m_Created);
    CountingPipeline* pipeline = asset->m_LastPipeline;
    ASSERT_EQ(pipeline, RenderPipelineManager::GetCurrentPipeline());
    EXPECT_EQ(3, pipeline->m_Renders);
    EXPECT_EQ(&loop, pipeline->m_Context.m_Ptr) << "the engine's loop reaches Render";
    EXPECT_EQ(asset, RenderPipelineManager::s_CurrentPipelineAsset);
}

TEST_F(RenderPipelineTests, ASecondAssetDisposesTheFirstPipelineAndMakesItsOwn)
{
    CountingPipelineAsset* first = NewAsset();
    CountingPipelineAsset* second = NewAsset();
    Frame(first);
    CountingPipeline* firstPipeline = first->m_LastPipeline;
    // Set after the first frame, so that the second asset's clean-up is what has to replace it.
    SupportedRenderingFeatures* pipelineFeatures = SupportedRenderingFeatures::New();
    SupportedRenderingFeatures::SetActive(pipelineFeatures);

    // The asset differs from the current one, so the first pipeline is disposed and the features
    // are reset before the second asset is stored, asked for its pipeline and rendered.
    Frame(second);
    EXPECT_TRUE(firstPipeline->disposed);
    EXPECT_EQ(1, firstPipeline->m_Disposals) << "Dispose(true), once";
    EXPECT_NE(pipelineFeatures, SupportedRenderingFeatures::GetActive()) << "the defaults are back";
    EXPECT_EQ(1, second->m_Created);
    EXPECT_EQ(second->m_LastPipeline, RenderPipelineManager::GetCurrentPipeline());
    EXPECT_EQ(1, second->m_LastPipeline->m_Renders);
    // Still the one render from its own frame: the switch does not draw with the old pipeline
    // again.
    EXPECT_EQ(1, firstPipeline->m_Renders);

    // A pipeline disposed by its owner is replaced by the next frame.
    second->m_LastPipeline->Dispose();
    // The asset is unchanged, so no clean-up runs. The disposed flag alone makes
    // PrepareRenderPipeline ask again, which takes m_Created from 1 to 2.
    Frame(second);
    EXPECT_EQ(2, second->m_Created);
}

TEST_F(RenderPipelineTests, APipelineEndingItselfWhileRenderingIsReplacedTheNextFrame)
{
    CountingPipelineAsset* asset = NewAsset();
    CountingPipeline::s_EndInRender = true;
    // Render calls the clean-up while InternalRender is still running, so both of the manager's
    // references are null when the frame returns.
    Frame(asset);
    CountingPipeline::s_EndInRender = false;
    // Copied now because the next frame's creation overwrites m_LastPipeline.
    CountingPipeline* ended = asset->m_LastPipeline;
    EXPECT_TRUE(ended->disposed);
    EXPECT_EQ(nullptr, RenderPipelineManager::GetCurrentPipeline());
    // The manager's asset is null by now, so the same asset counts as changed, is stored again and
    // makes a second pipeline.
    Frame(asset);
    EXPECT_EQ(2, asset->m_Created);
    EXPECT_EQ(1, asset->m_LastPipeline->m_Renders);
    EXPECT_EQ(1, ended->m_Renders);
}

TEST_F(RenderPipelineTests, NoPipelineForANullOrGoneAsset)
{
    CountingPipelineAsset* gone = NewAsset(false);
    // The gone asset is stored as current but compares equal to null, so preparing returns before
    // CreatePipeline. The null frame after it replaces the stored asset and makes nothing either.
    Frame(gone);
    Frame(nullptr);
    EXPECT_EQ(0, gone->m_Created);
    EXPECT_EQ(nullptr, RenderPipelineManager::GetCurrentPipeline());
}

TEST_F(RenderPipelineTests, ADisposedPipelineRefusesToRenderNamingItself)
{
    CountingPipelineAsset* asset = NewAsset();
    Frame(asset);
    CountingPipeline* pipeline = asset->m_LastPipeline;
    pipeline->Dispose();
    // Calls the pipeline directly, because a frame through the manager would replace the disposed
    // pipeline instead of rendering with it.
    Tarnix::Exception* raised = ScriptingTest::RaisedAs<Tarnix::ObjectDisposedException>(
        [&] { pipeline->InternalRender(ScriptableRenderContext{}, nullptr); });
    ASSERT_NE(nullptr, raised);
    // Position 0 means that the message starts with this text; whatever follows it is left open.
    EXPECT_EQ(0u, ScriptingTest::Utf8(raised->GetMessage()).find("Game.CountingPipeline has been disposed."));
    // The one render is from the frame before the disposal, so the refusal came before Render was
    // reached.
    EXPECT_EQ(1, pipeline->m_Renders);
}

TEST_F(RenderPipelineTests, TheCleanUpRestoresTheDefaultFeaturesOnlyWhenAPipelineEnds)
{
    SupportedRenderingFeatures* custom = SupportedRenderingFeatures::New();
    // Differs from the default of 7 checked below, so the two feature sets can be told apart by
    // value as well as by address.
    custom->lightmapBakeTypes = 2;
    SupportedRenderingFeatures::SetActive(custom);
    RenderPipelineManager::CleanupRenderPipeline();
    EXPECT_EQ(custom, SupportedRenderingFeatures::GetActive()) << "no pipeline: nothing changes";

    CountingPipelineAsset* asset = NewAsset();
    // Making and rendering a pipeline leaves the active features alone, so custom is still active
    // until the asset's message arrives.
    Frame(asset);
    CountingPipeline* pipeline = asset->m_LastPipeline;
    // The asset's messages end the pipeline, as an edit or a disable does.
    asset->OnDisable();
    EXPECT_TRUE(pipeline->disposed);
    EXPECT_EQ(nullptr, RenderPipelineManager::GetCurrentPipeline());
    EXPECT_EQ(nullptr, RenderPipelineManager::s_CurrentPipelineAsset);
    SupportedRenderingFeatures* active = SupportedRenderingFeatures::GetActive();
    EXPECT_NE(custom, active);
    EXPECT_EQ(7, active->lightmapBakeTypes);
    // The pipeline is already gone, so this second message must neither make another set of
    // defaults nor dispose again; m_Disposals stays at 1.
    asset->OnValidate();
    EXPECT_EQ(active, SupportedRenderingFeatures::GetActive()) << "ended already";
    EXPECT_EQ(1, pipeline->m_Disposals);
}

TEST_F(RenderPipelineTests, TheAssetsGettersAnswerNullUntilAClassOverridesThem)
{
    // A sample from both registration lists: the first three are among the engine's named kinds,
    // the last two come from the extra getters.
    const char* const names[] = {"get_defaultMaterial", "get_defaultUIMaterial", "get_default2DMaterial", "get_defaultMaterialExtra0", "get_defaultMaterialExtra9"};
    for (const char* name : names)
    {
        // Looks for a getter without parameters on the asset class itself, so a missing
        // registration fails here and not as a null answer below.
        const Tarnix::Method* getter = RenderPipelineAsset::StaticClass()->FindOwnMethod(name, 0);
        ASSERT_NE(nullptr, getter) << name;
        EXPECT_EQ(nullptr, Tarnix::Invoke(getter, NewAsset(), nullptr, nullptr)) << name;
    }
}

TEST_F(RenderPipelineTests, RenderContextsAreEqualByTheirLoop)
{
    int a = 0, b = 0;
    const ScriptableRenderContext context{&a};
    EXPECT_TRUE(context.Equals(ScriptableRenderContext{&a}));
    EXPECT_FALSE(context.Equals(ScriptableRenderContext{&b}));
    // The boxed form must agree with the typed one: the same loop is equal. A boxed integer
    // holding the same bits is not, so the type counts as well as the value.
    EXPECT_TRUE(context.Equals(Tarnix::Box(ScriptableRenderContext{&a})));
    EXPECT_FALSE(context.Equals(Tarnix::Box(reinterpret_cast<intptr_t>(&a)))) << "another type of the same bits";
    EXPECT_FALSE(context.Equals(static_cast<Tarnix::Object*>(nullptr)));
    const uint64_t bits = 0x1234567800000001ull;
    // Both halves of the address take part: 0x12345678 from the high half and 0x00000001 from the
    // low half give 0x12345679.
    EXPECT_EQ(int32_t(0x12345679), ScriptableRenderContext{reinterpret_cast<void*>(bits)}.GetHashCode());
}
