// The temporary pool: reuse by descriptor, names, sizes relative to the camera, aging,
// temporaries destroyed by their users, and the buffers half with its delay buckets.

#include "Runtime/Graphics/RenderTexture/RenderTextureTestFixture.h"

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTextureCameraHooks.h"

namespace
{
    // Each test gets a pool of its own, so creation counts and names start from 1, and a fixed
    // 1920 x 1080 camera for relative sizes.
    class RenderBufferManagerTests : public RenderTextureTest
    {
    protected:
        void SetUp() override
        {
            RenderTextureTest::SetUp();
            // The hooks are shared outside the fixture, so the previous ones are kept and put back
            // in TearDown.
            m_SavedHooks = GetRenderTextureCameraHooks();
            RenderTextureCameraHooks hooks;
            hooks.currentCameraPixelRect = [](RectInt& rect) {
                rect = {0, 0, 1920, 1080};
                return true;
            };
            SetRenderTextureCameraHooks(hooks);
        }
        void TearDown() override
        {
            // The pool's destructor frees only its records, so the textures and buffers have to be
            // destroyed here, before the base fixture is torn down.
            m_Pool.Cleanup();
            SetRenderTextureCameraHooks(m_SavedHooks);
            RenderTextureTest::TearDown();
        }

        // Depth and colour format are fixed, so requests differ only in size and flags.
        RenderTexture* Request(int width, int height, uint32_t flags = 0)
        {
            return m_Pool.GetTempBuffer(width, height, kRTDepth24Stencil, kFormatRGBA8_UNorm, flags);
        }

        RenderBufferManager m_Pool;
        RenderTextureCameraHooks m_SavedHooks;
    };

    TEST_F(RenderBufferManagerTests, TheSameShapeTwiceGivesTwoTexturesAndAReleasedOneComesBack)
    {
        RenderTexture* first = Request(256, 128);
        RenderTexture* second = Request(256, 128);
        ASSERT_NE(nullptr, first);
        ASSERT_NE(nullptr, second);
        EXPECT_NE(first, second);
        EXPECT_STREQ("TempBuffer 1 256x128", first->GetName());
        EXPECT_STREQ("TempBuffer 2 256x128", second->GetName());
        EXPECT_TRUE(first->IsCreated());
        EXPECT_EQ(125u, first->GetHideFlags());
        m_Pool.ReleaseTempBuffer(second);
        // The second release must not file the entry again; a double entry would show up in the
        // free count below.
        m_Pool.ReleaseTempBuffer(second);
        EXPECT_EQ(second, Request(256, 128));
        // The third request was served by reuse, so the count stays at 2.
        EXPECT_EQ(2, m_Pool.GetTextures().GetCreatedCount());
        EXPECT_EQ(0, m_Pool.GetTextures().GetFreeCount());
    }

    TEST_F(RenderBufferManagerTests, SizesBelowOneAreTakenFromTheCurrentCamera)
    {
        // 1920 / 2 = 960 and 1080 / 2 = 540.
        RenderTexture* half = Request(-2, -2);
        ASSERT_NE(nullptr, half);
        EXPECT_EQ(960, half->GetDataWidth());
        EXPECT_EQ(540, half->GetDataHeight());
        // The zero height sends both sizes to the camera, so the 512 is dropped.
        RenderTexture* full = Request(512, 0);
        ASSERT_NE(nullptr, full);
        EXPECT_EQ(1920, full->GetDataWidth());
        EXPECT_EQ(1080, full->GetDataHeight());

        // Without a camera rectangle a relative size has nothing to refer to.
        SetRenderTextureCameraHooks(RenderTextureCameraHooks());
        EXPECT_EQ(nullptr, Request(-2, -2));
    }

    TEST_F(RenderBufferManagerTests, RequestsTheDescriptorCannotServeGiveNull)
    {
        // A cube below 1 x 1 is refused although the camera hook is set. The next two fail for
        // unequal sides and for 96, which is not a power of two.
        EXPECT_EQ(nullptr, Request(0, 0, kTempBufferCube));
        EXPECT_EQ(nullptr, Request(256, 128, kTempBufferCube));
        EXPECT_EQ(nullptr, Request(96, 96, kTempBufferCube));
        // The last argument is the anti-aliasing; 0 is below the minimum of 1.
        EXPECT_EQ(nullptr, m_Pool.GetTempBuffer(64, 64, kRTDepthNone, kFormatRGBA8_UNorm, 0, 0));
        // The refusals return before the counter moves.
        EXPECT_EQ(0, m_Pool.GetTextures().GetCreatedCount());
    }

    TEST_F(RenderBufferManagerTests, AReleasedTextureLivesFifteenTicksAndDiesOnTheSixteenth)
    {
        RenderTexture* rt = Request(64, 64);
        // The ID is kept because the pointer may not be used once the texture is destroyed.
        const int32_t id = rt->GetInstanceID();
        m_Pool.ReleaseTempBuffer(rt);
        // After 15 calls the age is 15, which is not above the limit; the next call makes it 16.
        for (int tick = 0; tick < 15; ++tick)
            m_Pool.GarbageCollect(15);
        EXPECT_NE(nullptr, Object::IDToPointer(id));
        m_Pool.GarbageCollect(15);
        EXPECT_EQ(nullptr, Object::IDToPointer(id));
        EXPECT_EQ(0, m_Pool.GetTextures().GetFreeCount());
        EXPECT_EQ(0, m_Device.GetLiveSurfaceCount());
    }

    TEST_F(RenderBufferManagerTests, InUseTexturesAreNeverCollected)
    {
        RenderTexture* rt = Request(64, 64);
        const int32_t id = rt->GetInstanceID();
        // Well past the limit of 15, to show that age plays no part while a texture is in use.
        for (int tick = 0; tick < 40; ++tick)
            m_Pool.GarbageCollect(15);
        EXPECT_NE(nullptr, Object::IDToPointer(id));
        EXPECT_EQ(1, m_Pool.GetTextures().GetInUseCount());
    }

    // A user's Destroy of a temporary used to leave its entry: the next request wrote through
    // a dead texture and the collection destroyed it again.
    TEST_F(RenderBufferManagerTests, ATemporaryDestroyedByItsUserLeavesThePool)
    {
        RenderTexture* released = Request(64, 64);
        const int32_t releasedID = released->GetInstanceID();
        m_Pool.ReleaseTempBuffer(released);
        // Destroyed while on its free list; the second texture below is destroyed while in use, so
        // both ways out of the pool are covered.
        Object::DestroyObject(released);
        RenderTexture* inUse = Request(32, 32);
        Object::DestroyObject(inUse);
        EXPECT_EQ(0, m_Pool.GetTextures().GetFreeCount());
        EXPECT_EQ(0, m_Pool.GetTextures().GetInUseCount());

        RenderTexture* fresh = Request(64, 64);
        ASSERT_NE(nullptr, fresh);
        EXPECT_NE(releasedID, fresh->GetInstanceID());
        // Numbers 1 and 2 went to the destroyed textures, so 3 shows that this one is newly made.
        EXPECT_STREQ("TempBuffer 3 64x64", fresh->GetName());
        m_Pool.ReleaseTempBuffer(fresh);
        // Enough ticks to collect the texture, which must leave no surface behind.
        for (int tick = 0; tick < 20; ++tick)
            m_Pool.GarbageCollect(15);
        EXPECT_EQ(0, m_Device.GetLiveSurfaceCount());
    }

    TEST_F(RenderBufferManagerTests, ReleasingATextureNotFromThePoolIsRefused)
    {
        RenderTexture* own = Make();
        TestLogCapture log;
        m_Pool.ReleaseTempBuffer(own);
        // Null is ignored without a message, so exactly one error is expected from the two calls.
        m_Pool.ReleaseTempBuffer(nullptr);
        const std::vector<std::string> errors = Messages(log, 1);
        ASSERT_EQ(1u, errors.size());
        EXPECT_EQ("Attempting to release a non-temporary RenderTexture as a temporary texture.", errors[0]);
        EXPECT_EQ(0, m_Pool.GetTextures().GetFreeCount());
    }

    TEST_F(RenderBufferManagerTests, ATextureRequestedFromScriptIsNotCreated)
    {
        RenderTexture* rt = Request(64, 64, kTempBufferCreatedFromScript);
        ASSERT_NE(nullptr, rt);
        // The pool leaves the device surface uncreated for this flag.
        EXPECT_FALSE(rt->IsCreated());
        EXPECT_TRUE(rt->GetDesc().Has(kRTFlagCreatedFromScript));
    }

    // Buffers released with a delay used to wait for Cleanup: no frame moved the buckets on.
    TEST_F(RenderBufferManagerTests, ABufferReleasedWithDelayOneIsReusedTheNextFrame)
    {
        RenderBufferManager::Buffers& buffers = m_Pool.GetBuffers();
        // Target 512 is 0x200, which lies outside the 0x1f0 mask; the 0x10 used further down lies
        // inside it.
        GfxBuffer* buffer = buffers.GetTempBuffer(256, 512, 0);
        ASSERT_NE(nullptr, buffer);
        // Constant buffers need no buffer ID; random-access targets (0x1f0) do.
        EXPECT_EQ(0, buffer->GetDesc().id);
        GfxBuffer* structured = buffers.GetTempBuffer(64, 0x10, 16);
        ASSERT_NE(nullptr, structured);
        EXPECT_NE(0, structured->GetDesc().id);
        buffers.ReleaseTempBuffer(structured, 0);
        buffers.ReleaseTempBuffer(buffer, 1);
        EXPECT_EQ(1, buffers.GetQueuedCount());
        // The first buffer is still queued, so an equal request has to produce another one.
        GfxBuffer* sameFrame = buffers.GetTempBuffer(256, 512, 0);
        EXPECT_NE(buffer, sameFrame);
        buffers.ReleaseTempBuffer(sameFrame, 0);
        m_Pool.EndOfFrame();
        EXPECT_EQ(0, buffers.GetQueuedCount());
        GfxBuffer* again = buffers.GetTempBuffer(256, 512, 0);
        GfxBuffer* other = buffers.GetTempBuffer(256, 512, 0);
        // Both buffers are free by now; the test accepts either order of reuse.
        EXPECT_TRUE((again == buffer && other == sameFrame) || (again == sameFrame && other == buffer));
        buffers.ReleaseTempBuffer(again, 0);
        // Still queued when Cleanup runs, so the count of 0 below shows that the delay buckets are
        // emptied too.
        buffers.ReleaseTempBuffer(other, 3);
        m_Pool.Cleanup();
        EXPECT_EQ(0, m_Device.GetLiveBufferCount());
    }

    TEST_F(RenderBufferManagerTests, FreeBuffersAreDeletedAfterSixteenTicks)
    {
        RenderBufferManager::Buffers& buffers = m_Pool.GetBuffers();
        buffers.ReleaseTempBuffer(buffers.GetTempBuffer(64, kGfxBufferTargetVertex, 16), 0);
        // Taken after the release: a free buffer still counts as live on the device.
        const int live = m_Device.GetLiveBufferCount();
        for (int tick = 0; tick < 15; ++tick)
            buffers.GarbageCollect(15);
        EXPECT_EQ(live, m_Device.GetLiveBufferCount());
        // The sixteenth tick takes the age above 15.
        buffers.GarbageCollect(15);
        EXPECT_EQ(live - 1, m_Device.GetLiveBufferCount());
    }
}
