/*
 * Runs MetalBufferBindings on a Metal device and checks what reaches the render encoder. The
 * fixture attaches a bindings object of its own to the device's upload scratch and opens a render
 * encoder. The tests then follow the path of a draw: begin and register the constant buffers,
 * write bytes, bind the written blocks, flush the stage slots. Results are read from the stream
 * states and write offsets, from the bytes of a block, and from the encoder's call trace and
 * buffer table.
 */
#include "Runtime/GfxDevice/metal/MetalDeviceTestFixture.h"

#include "Runtime/GfxDevice/metal/MetalBufferBindings.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
    class MetalBufferBindingsTest : public MetalDeviceTestFixture
    {
    protected:
        void SetUp() override
        {
            MetalDeviceTestFixture::SetUp();
            // A failed assertion leaves SetUp at once, so nothing below runs without a device.
            ASSERT_NE(nullptr, MakeDevice());
            MetalBufferBindings::Encoders encoders;
            // Both callbacks capture nothing and look the encoder up through the device pointer at
            // each call, so an encoder opened later is found without attaching again.
            encoders.render = [](void* d) { return static_cast<GfxDeviceMetal*>(d)->GetCommandState().m_RenderEncoder.get(); };
            encoders.compute = [](void* d) { return static_cast<GfxDeviceMetal*>(d)->GetComputeEncoder(); };
            encoders.device = device;
            bindings.Attach(device->GetUploadScratch(), encoders);
            // Mark and CallsSince dereference the render encoder, so one has to be open before a
            // test body starts.
            device->EnsureRenderEncoder();
        }
        void TearDown() override
        {
            device->FinishCurrentPass(true);
            MetalDeviceTestFixture::TearDown();
        }
        // The calls on the render encoder since the mark.
        std::vector<std::string> CallsSince(size_t mark) const
        {
            const std::vector<std::string>& trace = device->GetCommandState().m_RenderEncoder->standInTrace();
            // A mark is a length of the current encoder's trace, so it is only good for the
            // encoder it was taken on.
            std::vector<std::string> calls(trace.begin() + long(mark), trace.end());
            // Cuts each entry at its first space, which leaves the selector without its arguments;
            // an entry with no space stays whole.
            for (std::string& call : calls)
                call = call.substr(0, call.find(' '));
            return calls;
        }
        size_t Mark() const { return device->GetCommandState().m_RenderEncoder->standInTrace().size(); }

        MetalBufferBindings bindings;
    };
}

// A bound block is never written again: a change makes a new version, identical small writes
// make nothing.
TEST_F(MetalBufferBindingsTest, BoundBlocksChangeThroughNewVersions)
{
    bindings.BeginProgramBindings();
    // The key holds the size in its upper 32 bits and the buffer's id in the lower ones, here 128
    // and 7. The last two arguments are the stage (1 vertex, 2 fragment) and the buffer index.
    bindings.RegisterConstantBuffer(uint64_t(128) << 32 | 7, 128, false, 1, 0);
    const std::vector<uint8_t> sixteen(16, 3), sixtyFive(65, 4);
    EXPECT_TRUE(bindings.WriteConstantBuffer(0, 0, sixteen.data(), 16));
    EXPECT_EQ(MetalBufferBindings::kWritten, bindings.GetStreamState(0));
    bindings.BindWrittenConstantBuffers();
    EXPECT_EQ(MetalBufferBindings::kBound, bindings.GetStreamState(0));
    const uint32_t first = bindings.GetStreamWriteOffset(0);

    EXPECT_FALSE(bindings.WriteConstantBuffer(0, 0, sixteen.data(), 16)) << "the same 16 bytes";
    EXPECT_EQ(first, bindings.GetStreamWriteOffset(0));
    EXPECT_TRUE(bindings.WriteConstantBuffer(0, 0, sixtyFive.data(), 65)) << "65 bytes are not compared";
    // The new version is a whole block, so the offset moves by the registered 128 bytes and not by
    // the 65 written.
    EXPECT_EQ(first + 128, bindings.GetStreamWriteOffset(0));
    EXPECT_EQ(0, std::memcmp(bindings.GetConstantBufferBytes(0), sixtyFive.data(), 65));

    // A write past the registration is refused.
    EXPECT_FALSE(bindings.WriteConstantBuffer(0, 120, sixteen.data(), 16));
    // The write above would end at 120 + 16 = 136, past the 128 registered bytes. This one uses
    // index 3 while only index 0 exists.
    EXPECT_FALSE(bindings.WriteConstantBuffer(3, 0, sixteen.data(), 16)) << "no such registration";
}

// A new layout's block starts at zero: the scratch memory after the last block holds whatever an
// earlier frame left there, and a value nothing writes must not read it.
TEST_F(MetalBufferBindingsTest, ANewLayoutReadsZeroWhereNothingWrote)
{
    bindings.BeginProgramBindings();
    bindings.RegisterConstantBuffer(uint64_t(64) << 32 | 7, 64, false, 1, 0);
    const std::vector<uint8_t> first(64, 0x11);
    ASSERT_TRUE(bindings.WriteConstantBuffer(0, 0, first.data(), 64));
    bindings.BindWrittenConstantBuffers();
    // Stale bytes where the next block will be.
    uint8_t* next = const_cast<uint8_t*>(bindings.GetConstantBufferBytes(0)) + 64;
    // The first block is 64 bytes long, so the next 64-byte block is expected right behind it, on
    // these bytes.
    std::memset(next, 0xEE, 64);

    bindings.BeginProgramBindings();
    bindings.RegisterConstantBuffer(uint64_t(64) << 32 | 8, 64, false, 1, 0);
    const float value[4] = {1, 2, 3, 4};
    ASSERT_TRUE(bindings.WriteConstantBuffer(0, 0, value, sizeof(value)));
    const uint8_t* block = bindings.GetConstantBufferBytes(0);
    // Proves that the new block lies on the 0xEE bytes; anywhere else the zero check below would
    // show nothing.
    ASSERT_EQ(next, block);
    EXPECT_EQ(0, std::memcmp(block, value, sizeof(value)));
    // The write covers bytes 0 to 15, so the remaining 64 - 16 = 48 must be zero.
    EXPECT_EQ(std::vector<uint8_t>(48, 0), std::vector<uint8_t>(block + 16, block + 64));
}

// With false as the last argument a new buffer waits for the flush, with true it is sent at once.
TEST_F(MetalBufferBindingsTest, FlushesMakeTheFewestCalls)
{
    MTLRef<MTLBuffer> a = MTLRef<MTLBuffer>::Adopt(s_Device->newBufferWithLength(256, 0));
    MTLRef<MTLBuffer> b = MTLRef<MTLBuffer>::Adopt(s_Device->newBufferWithLength(256, 0));
    size_t mark = Mark();
    // A range is contiguous, so one call for slots 0, 1 and 5 has to span slots 2 to 4 as well,
    // which are not set here.
    bindings.SetStageBuffer(1, 0, a.get(), 0, false);
    bindings.SetStageBuffer(1, 1, b.get(), 16, false);
    bindings.SetStageBuffer(1, 5, a.get(), 32, false);
    bindings.FlushStageBuffers(false, 1, 2);
    EXPECT_EQ(std::vector<std::string>{"setVertexBuffers:offsets:withRange:"}, CallsSince(mark)) << "slots 0, 1 and 5 in one call";

    mark = Mark();
    // Slot 1 already holds this buffer at offset 16, so only the offset differs.
    bindings.SetStageBuffer(1, 1, b.get(), 48, false);
    EXPECT_EQ(std::vector<std::string>{"setVertexBufferOffset:atIndex:"}, CallsSince(mark)) << "an offset alone goes at once";
    EXPECT_EQ(48u, device->GetCommandState().m_RenderEncoder->standInState().vertexBuffers[1].offset);

    mark = Mark();
    bindings.SetStageBuffer(2, 3, a.get(), 0, true);
    EXPECT_EQ(std::vector<std::string>{"setFragmentBuffer:offset:atIndex:"}, CallsSince(mark));
    bindings.FlushStageBuffers(false, 0, 2);
    // The mark was not taken again, so the one call counted is the fragment call from before the
    // flush.
    EXPECT_EQ(1u, CallsSince(mark).size()) << "nothing left to send";
}

// After another encoder (a blit between two draws) every constant buffer is bound again.
TEST_F(MetalBufferBindingsTest, ANewEncoderGetsEveryConstantBufferAgain)
{
    bindings.BeginProgramBindings();
    bindings.RegisterConstantBuffer(uint64_t(64) << 32 | 1, 64, false, 1, 2);
    bindings.RegisterConstantBuffer(uint64_t(64) << 32 | 2, 64, false, 2, 4);
    const std::vector<uint8_t> data(64, 9);
    bindings.WriteConstantBuffer(0, 0, data.data(), 64);
    bindings.WriteConstantBuffer(1, 0, data.data(), 64);
    bindings.BindWrittenConstantBuffers();
    bindings.FlushStageBuffers(false, 1, 2);

    device->FinishCurrentPass(true);
    // A new Metal encoder starts without any buffers. The reset turns the bound streams to
    // kRebind, and their bytes need no second write.
    bindings.ResetForEncoder();
    EXPECT_EQ(MetalBufferBindings::kRebind, bindings.GetStreamState(0));
    device->EnsureRenderEncoder();
    // Taken after the new encoder is open, because the trace read from here on is that encoder's.
    const size_t mark = Mark();
    bindings.BindWrittenConstantBuffers();
    bindings.FlushStageBuffers(false, 1, 2);
    // Each stage has a single changed slot, so the single-buffer calls are used. The extra
    // parentheses keep the macro from splitting its arguments at the comma inside the braces.
    EXPECT_EQ((std::vector<std::string>{"setVertexBuffer:offset:atIndex:", "setFragmentBuffer:offset:atIndex:"}), CallsSince(mark));
}

TEST_F(MetalBufferBindingsTest, DrawCallInfoCountsAtLeastOneInstance)
{
    bindings.BeginProgramBindings();
    bindings.RegisterConstantBuffer(MetalBufferBindings::DrawCallInfoKey(), 16, false, 1, 6);
    // The second argument, an instance count of 0, is stored as 1, so the block begins with 5, 1,
    // 0.
    bindings.WriteDrawCallInfo(5, 0);
    int32_t written[4];
    std::memcpy(written, bindings.GetConstantBufferBytes(0), sizeof(written));
    EXPECT_EQ(5, written[0]);
    EXPECT_EQ(1, written[1]);
    EXPECT_EQ(0, written[2]);
    // The draw call info has stream 4 although its registration index is 0. The write alone leaves
    // it bound, without BindWrittenConstantBuffers.
    EXPECT_EQ(MetalBufferBindings::kBound, bindings.GetStreamState(4));
    const size_t mark = Mark();
    bindings.FlushStageBuffers(false, 1, 1);
    EXPECT_EQ(std::vector<std::string>{"setVertexBuffer:offset:atIndex:"}, CallsSince(mark));
}

TEST_F(MetalBufferBindingsTest, TheDeviceWritesRegisteredConstantBuffersOnly)
{
    // The device's own bindings, not the fixture's, since UpdateConstantBuffer and
    // ResizeConstantBuffers act on these.
    MetalBufferBindings& own = device->GetBufferBindings();
    own.BeginProgramBindings();
    own.RegisterConstantBuffer(uint64_t(16) << 32 | 42, 16, false, 2, 1);
    const float values[4] = {1, 2, 3, 4};
    device->UpdateConstantBuffer(43, values, sizeof(values));
    EXPECT_EQ(MetalBufferBindings::kLayoutNeeded, own.GetStreamState(0)) << "an unknown id writes nothing";
    device->UpdateConstantBuffer(42, values, sizeof(values));
    ASSERT_EQ(MetalBufferBindings::kWritten, own.GetStreamState(0));
    EXPECT_EQ(0, std::memcmp(own.GetConstantBufferBytes(0), values, sizeof(values)));

    // A resize lays the stream out again at the next write.
    const uint64_t oldKey = uint64_t(16) << 32 | 42, newKey = uint64_t(32) << 32 | 42;
    // The id 42 stays and the size in the key goes from 16 to 32. The registration keeps index 0
    // under the new key, while its written state is lost.
    device->ResizeConstantBuffers(&oldKey, &newKey, 1, 1);
    EXPECT_EQ(0, own.FindConstantBuffer(newKey));
    EXPECT_EQ(MetalBufferBindings::kLayoutNeeded, own.GetStreamState(0));
}

// Constant data lands where the GPU reads it, also in an allocation that does not start its
// chunk (the first write after a commit, behind other upload memory).
TEST_F(MetalBufferBindingsTest, ConstantsAreWrittenWhereTheBindingPoints)
{
    bindings.BeginProgramBindings();
    bindings.RegisterConstantBuffer(uint64_t(64) << 32 | 7, 64, false, 1, 2);
    MetalBufferAllocation other;
    // Takes upload memory first, so that the constant block cannot start at offset 0 of the chunk.
    ASSERT_NE(nullptr, device->GetUploadScratch()->Allocate(1024, &other, 64));
    bindings.CloseForCommit();
    const std::vector<uint8_t> values(64, 0x5A);
    ASSERT_TRUE(bindings.WriteConstantBuffer(0, 0, values.data(), 64));
    bindings.BindWrittenConstantBuffers();
    bindings.FlushStageBuffers(false, 1, 2);
    const MTLStandInBufferBinding& bound = device->GetCommandState().m_RenderEncoder->standInState().vertexBuffers[2];
    ASSERT_TRUE(bound.buffer);
    // At offset 0, a write that ignored the allocation's offset would go unnoticed.
    EXPECT_NE(0u, bound.offset);
    const uint8_t* gpu = static_cast<const uint8_t*>(bound.buffer->contents()) + bound.offset;
    EXPECT_EQ(values, std::vector<uint8_t>(gpu, gpu + 64));
    // The pointer handed to the CPU and the buffer contents plus the bound offset must be the same
    // address.
    EXPECT_EQ(gpu, bindings.GetConstantBufferBytes(0));
}

// Another program pair in between (the drawn clear) writes its own block; registering the first
// pair again lays out an empty block, into which RestoreBlocks copies the kept bytes. A layout
// of another size keeps the new block as it is.
TEST_F(MetalBufferBindingsTest, RestoredBlocksHoldTheBytesSavedBeforeOtherPrograms)
{
    const uint64_t material = uint64_t(96) << 32 | 7, clear = uint64_t(128) << 32 | 8;
    auto registerMaterial = [&](uint32_t size) {
        bindings.BeginProgramBindings();
        bindings.RegisterConstantBuffer(material, size, false, 1, 0);
    };
    registerMaterial(96);
    // The bytes run from 1 to 96, so neither a zeroed block nor the clear's 0xEE bytes can pass
    // for the restored ones.
    std::vector<uint8_t> values(96);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = uint8_t(i + 1);
    ASSERT_TRUE(bindings.WriteConstantBuffer(0, 0, values.data(), 96));
    bindings.BindWrittenConstantBuffers();

    // Has to come before the next BeginProgramBindings, while the material's registration is still
    // the current one.
    bindings.SaveBlocks();
    bindings.BeginProgramBindings();
    bindings.RegisterConstantBuffer(clear, 128, false, 1, 0);
    const std::vector<uint8_t> matrices(128, 0xEE);
    ASSERT_TRUE(bindings.WriteConstantBuffer(0, 0, matrices.data(), 128));
    bindings.BindWrittenConstantBuffers();
    const uint32_t clearBlock = bindings.GetStreamWriteOffset(0);

    registerMaterial(96);
    bindings.RestoreBlocks();
    // Restored means written, not bound: the block still has to go through
    // BindWrittenConstantBuffers before a draw can read it.
    EXPECT_EQ(MetalBufferBindings::kWritten, bindings.GetStreamState(0));
    // The clear's block takes 128 bytes, so the material's new one starts 128 further on.
    EXPECT_EQ(clearBlock + 128, bindings.GetStreamWriteOffset(0)) << "a block of its own after the clear's";
    ASSERT_NE(nullptr, bindings.GetConstantBufferBytes(0));
    EXPECT_EQ(0, std::memcmp(bindings.GetConstantBufferBytes(0), values.data(), 96));
    bindings.BindWrittenConstantBuffers();
    bindings.FlushStageBuffers(false, 1, 1);
    const MTLStandInBufferBinding& bound = device->GetCommandState().m_RenderEncoder->standInState().vertexBuffers[0];
    ASSERT_TRUE(bound.buffer);
    EXPECT_EQ(bindings.GetConstantBufferBytes(0), static_cast<const uint8_t*>(bound.buffer->contents()) + bound.offset) << "the next draw reads the restored block";

    // Saved with 96 bytes, laid out again with 160: the new layout is not overwritten.
    bindings.SaveBlocks();
    bindings.BeginProgramBindings();
    bindings.RegisterConstantBuffer(uint64_t(160) << 32 | 7, 160, false, 1, 0);
    bindings.RestoreBlocks();
    // The stream counts as written although the size differs, 160 against 96, and no saved bytes
    // were copied.
    EXPECT_EQ(MetalBufferBindings::kWritten, bindings.GetStreamState(0));
    EXPECT_NE(0, std::memcmp(bindings.GetConstantBufferBytes(0), values.data(), 96));

    // Nothing saved: a stream needing layout stays so.
    registerMaterial(96);
    // The restore before this one used up the saved blocks even though it copied none, so there is
    // nothing to put back.
    bindings.RestoreBlocks();
    EXPECT_EQ(MetalBufferBindings::kLayoutNeeded, bindings.GetStreamState(0));
}
