// The buffer pool and the constant-buffer set over scripted frames, on the recording GL table.

#include "Runtime/GfxDevice/opengles/DataBuffersGLES.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/ConstantBuffersGLES.h"
#include "TestSupport/Core/ConsoleCapture.h"
#include "TestSupport/GfxDevice/RecordingGLES.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    // A fresh pool without fences over an ES 3.0 recording table made current.
    class DataBuffersGLESTests : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            GraphicsCaps& caps = GetGraphicsCaps();
            caps = GraphicsCaps();
            caps.gles.level = kContextLevelES30;
            caps.gles.hasCopyBuffer = true;
            caps.gles.hasMapBufferRange = true;
            m_GL.Install(m_Api);
            m_Api.InitTranslation(caps, kContextLevelES30);
            SetCurrentApiGLES(&m_Api);
            DataBuffersGLES::Shutdown();
        }
        void TearDown() override
        {
            DataBuffersGLES::Shutdown();
            SetCurrentApiGLES(nullptr);
            GetGraphicsCaps() = GraphicsCaps();
        }

        static DataBuffersGLES& Pool() { return DataBuffersGLES::Get(); }
        static void AdvanceTo(uint32_t frame)
        {
            while (Pool().GetCurrentFrame() < frame)
                Pool().OnFrameEnd();
        }
        // A free buffer of exactly size bytes of the usage, last bound in the current frame.
        static DataBufferGLES* FreeBuffer(int64_t size, uint32_t usage)
        {
            DataBufferGLES* buffer = Pool().Acquire(size, usage, false);
            buffer->Release();
            return buffer;
        }

        RecordingGLES m_GL;
        ApiGLES m_Api;
    };
}

TEST_F(DataBuffersGLESTests, ReuseFollowsSizeAndUsage)
{
    struct Row
    {
        const char* name;
        int64_t freeSize;
        uint32_t freeUsage;
        uint32_t usage;
        int64_t asked;
        bool reused;
        int64_t size;
    };
    const Row rows[] = {
        {"150 bytes serve 100 (within half again)", 150, kDataBufferStaticVertex, kDataBufferStaticVertex, 100, true, 150},
        {"151 bytes do not: a new buffer of 100", 151, kDataBufferStaticVertex, kDataBufferStaticVertex, 100, false, 100},
        {"10 bytes make a 64-byte buffer", 0, kDataBufferStaticVertex, kDataBufferStaticVertex, 10, false, 64},
        {"64 bytes serve 10", 64, kDataBufferStaticVertex, kDataBufferStaticVertex, 10, true, 64},
        {"dynamic vertex: exactly 100 serves 100", 100, kDataBufferDynamicVertex, kDataBufferDynamicVertex, 100, true, 100},
        {"dynamic vertex: 101 does not", 101, kDataBufferDynamicVertex, kDataBufferDynamicVertex, 100, false, 100},
        {"dynamic index is exact too", 101, kDataBufferDynamicIndex, kDataBufferDynamicIndex, 100, false, 100},
        {"another usage's buffer is not taken", 150, kDataBufferStaticVertex, kDataBufferStaticIndex, 100, false, 100},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        DataBuffersGLES::Shutdown();
        DataBufferGLES* free = row.freeSize > 0 ? FreeBuffer(row.freeSize, row.freeUsage) : nullptr;
        DataBufferGLES* got = Pool().Acquire(row.asked, row.usage, false);
        ASSERT_NE(nullptr, got);
        EXPECT_EQ(row.reused, got == free);
        EXPECT_EQ(row.size, got->GetSize());
        EXPECT_EQ(0u, got->GetName()); // no GL buffer until storage is needed
        got->Release();
    }
}

TEST_F(DataBuffersGLESTests, FramesDecideWhenReleasedBuffersAreFreeOrEvicted)
{
    // Without fences the GPU is four frames behind: bound at 10, in flight until the frame end
    // that makes the current frame 14.
    AdvanceTo(10);
    DataBufferGLES* bound = Pool().Acquire(100, kDataBufferStaticVertex, false);
    bound->MarkBound();
    bound->Release();
    EXPECT_EQ(1u, Pool().GetPendingCount());
    for (uint32_t frame = 11; frame <= 13; ++frame)
    {
        AdvanceTo(frame);
        EXPECT_TRUE(bound->IsInFlight()) << frame;
        EXPECT_EQ(1u, Pool().GetPendingCount()) << frame;
    }
    AdvanceTo(14);
    EXPECT_FALSE(bound->IsInFlight());
    EXPECT_EQ(0u, Pool().GetPendingCount());
    EXPECT_TRUE(Pool().IsFree(bound));

    // Unused free buffers: min(size / 6000, 50) + frames since the last bind >= 59 at an
    // eviction (every tenth frame) deletes them.
    AdvanceTo(100);
    DataBufferGLES* large = Pool().Acquire(600000, kDataBufferStaticVertex, false);
    DataBufferGLES* small = Pool().Acquire(6000, kDataBufferStaticVertex, false);
    large->MarkBound();
    small->MarkBound();
    large->Release();
    small->Release();
    AdvanceTo(109);
    EXPECT_TRUE(Pool().IsFree(large));
    AdvanceTo(110);
    EXPECT_FALSE(Pool().IsFree(large));
    EXPECT_TRUE(Pool().IsFree(small));
    AdvanceTo(150);
    EXPECT_TRUE(Pool().IsFree(small));
    AdvanceTo(160);
    EXPECT_FALSE(Pool().IsFree(small));
}

TEST_F(DataBuffersGLESTests, FencesTellTheCompletedFrame)
{
    GetGraphicsCaps().gles.hasFenceSync = true;
    Pool().OnFrameEnd(); // fence for frame 4
    EXPECT_EQ(0u, Pool().GetCompletedFrame());
    Pool().OnFrameEnd(); // the recording table reports every fence signalled
    EXPECT_EQ(4u, Pool().GetCompletedFrame());
    EXPECT_EQ(2u, m_GL.CallsStartingWith("glFenceSync(").size());
    EXPECT_EQ(1u, m_GL.CallsStartingWith("glDeleteSync(").size());
}

TEST_F(DataBuffersGLESTests, UploadsAndAnUnknownUsage)
{
    DataBufferGLES* buffer = Pool().Acquire(256, kDataBufferStaticVertex, false);
    const uint8_t bytes[256] = {};
    m_GL.Clear();
    buffer->Upload(0, 256, bytes);
    EXPECT_EQ(1u, m_GL.CallsStartingWith("glBufferData(").size());
    EXPECT_EQ(0u, m_GL.CallsStartingWith("glBufferSubData(").size());
    buffer->Upload(16, 32, bytes);
    EXPECT_EQ(1u, m_GL.CallsStartingWith("glBufferSubData(").size());
    buffer->Release();

    // An unknown usage has no target to bind with: no buffer, and the message.
    ConsoleCapture console;
    EXPECT_EQ(nullptr, Pool().Acquire(64, 11, false));
    EXPECT_NE(std::string::npos, console.Text().find("ERROR: Invalid DataBufferGLES usage: 11")) << console.Text();
}

TEST_F(DataBuffersGLESTests, ConstantBuffersUploadWhatChangedForTheEyeAsked)
{
    ConstantBuffersGLES set;
    const uint32_t size = 16;
    const uint32_t target = set.AddOrUpdate(ConstantBuffersGLES::Key(7, size), nullptr, 0);
    const uint32_t left = set.AddOrUpdate(ConstantBuffersGLES::Key(8, size), nullptr, 0);
    set.AddOrUpdate(ConstantBuffersGLES::Key(9, size), nullptr, 0);
    EXPECT_EQ(target, set.AddOrUpdate(ConstantBuffersGLES::Key(7, size), nullptr, 0));
    EXPECT_EQ(ConstantBuffersGLES::kNotFound, set.Find(ConstantBuffersGLES::Key(7, 32)));
    set.SetBinding(int(target), 3);
    set.SetVariants(8, 9, 7, size);
    EXPECT_EQ(&set.GetRecord(left), set.GetRecord(target).variants[0]);

    set.UploadAndBind(m_Api, 2, false);
    EXPECT_FALSE(set.GetRecord(target).dirty);
    // Four bytes equal to what is there: still clean; different: dirty.
    const uint32_t zero = 0, one = 1;
    set.SetData(target, 4, &zero, 4);
    EXPECT_FALSE(set.GetRecord(target).dirty);
    set.SetData(target, 4, &one, 4);
    EXPECT_TRUE(set.GetRecord(target).dirty);
    set.SetData(target, 14, &one, 4); // past the end: ignored
    m_GL.Clear();
    set.UploadAndBind(m_Api, 2, false);
    EXPECT_EQ(1u, m_GL.CallsStartingWith("glBufferData(").size() + m_GL.CallsStartingWith("glBufferSubData(").size());
    EXPECT_EQ(1u, m_GL.CallsStartingWith("glBindBufferBase(").size());

    // Eye 0 binds the left record's buffer at the target's binding.
    set.UploadAndBind(m_Api, 0, false);
    const std::vector<std::string> binds = m_GL.CallsStartingWith("glBindBufferBase(");
    ASSERT_EQ(2u, binds.size());
    EXPECT_NE(binds[0], binds[1]);
}
