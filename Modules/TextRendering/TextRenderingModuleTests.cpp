// The module's life: its interface published while loaded, and the text-mesh cache flushed after
// a scene load is integrated (registered once however often the module loads) and when the
// graphics layer resets its resources; nothing of it left registered there after unloading.
#include "Modules/TextRendering/TextRenderingModule.h"

#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Modules/TextRendering/Public/KnownMetricsFontTestSupport.h"
#include "Modules/TextRendering/Public/TextMeshGenerator.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GameCode/ManualClock.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

using namespace TextRendering;

namespace
{
// Tests load the module themselves; TearDown unloads it, which does nothing if a test has already
// done so.
class TextRenderingModuleTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetTimeSource(&m_Clock);
        SetGfxDevice(&m_Device);
        InstallDynamicVBO();
        m_Font = MakeKnownMetricsFont({{'a', 6, 0, 6}}, Rectf(0, 0, 0.25f, 0.25f));
    }
    void TearDown() override
    {
        // Unloading also flushes the cache, so it comes before the font and the device go.
        UnloadTextRenderingModule();
        Object::DestroyObject(m_Font);
        SetGfxDevice(nullptr);
        SetTimeSource(nullptr);
    }

    // Expects an empty cache, so it also checks that the step before left nothing behind. A failed
    // ASSERT here leaves only this helper, and the test goes on.
    void Cache()
    {
        const uint16_t text[] = {'a'};
        ASSERT_NE(nullptr, TextMeshGenerator::Get(text, 1, m_Font, TextMeshSettings()));
        ASSERT_EQ(1u, TextMeshGenerator::GetCacheSize());
    }

    ManualClock m_Clock;
    RecordingGfxDevice m_Device;
    Font* m_Font = nullptr;
};
}

TEST_F(TextRenderingModuleTests, TheCacheStartsOverAfterASceneLoadAndAGraphicsReset)
{
    LoadTextRenderingModule();
    ASSERT_NE(nullptr, GetITextRendering());
    Cache();
    // The callbacks are invoked directly: no scene is loaded, and only what the module registered
    // on them matters.
    GlobalCallbacks::Get().LevelLoaded().Invoke();
    EXPECT_EQ(0u, TextMeshGenerator::GetCacheSize());

    Cache();
    // The second phase has not run yet, so it is the reset of the font textures that empties the
    // cache. With no text mesh alive, no entry is made again.
    GlobalCallbacks::Get().GfxResourcesReset().Invoke();
    EXPECT_EQ(0u, TextMeshGenerator::GetCacheSize()) << "every font texture reset, then the meshes refreshed";
    Cache();
    // The entry cached since the first phase must go as well, through the flush registered on this
    // callback.
    GlobalCallbacks::Get().GfxResourcesResetDone().Invoke();
    EXPECT_EQ(0u, TextMeshGenerator::GetCacheSize());
}

TEST_F(TextRenderingModuleTests, ReloadingRegistersTheSceneLoadFlushOnceAndUnloadingLeavesNoGraphicsCallback)
{
    LoadTextRenderingModule();
    // Taken while loaded, so it includes the scene-load flush and both graphics callbacks.
    const int registered = GlobalCallbacks::Get().GetRegisteredCount();
    UnloadTextRenderingModule();
    EXPECT_EQ(nullptr, GetITextRendering());
    EXPECT_FALSE(GlobalCallbacks::Get().GfxResourcesReset().IsRegistered(&ResetAllFontTextures));
    EXPECT_FALSE(GlobalCallbacks::Get().GfxResourcesResetDone().IsRegistered(&TextMeshGenerator::FlushCache));
    LoadTextRenderingModule();
    // Unloading took away the two graphics callbacks and kept the scene-load flush. Loading again
    // adds just those two, so the counts agree; a second scene-load flush would make this one
    // higher.
    EXPECT_EQ(registered, GlobalCallbacks::Get().GetRegisteredCount());
    EXPECT_TRUE(GlobalCallbacks::Get().LevelLoaded().IsRegistered(&TextMeshGenerator::FlushCache));
}
