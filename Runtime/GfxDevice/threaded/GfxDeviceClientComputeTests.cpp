// The client's compute commands over the recording device: direct, through the client and
// through its render thread the real device gets the same calls (programs and constant buffers
// filled in by the worker, the resources of a dispatch rebuilt from the stream, compute-buffer
// data read back), and the edge cases of the handle records.
#include "Runtime/GfxDevice/threaded/GfxDeviceClientTestSupport.h"

#include "Runtime/GfxDevice/ComputeKernel.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Core/TestWatchdog.h"

#include <cstring>

namespace
{
    // Creates, uses and destroys a program, its constant buffers and a compute buffer; answers
    // the bytes read back from the buffer.
    std::vector<uint8_t> RunComputeScript(GfxDevice& device)
    {
        const uint8_t code[] = "void main() {}";
        ComputeProgramHandle program = device.CreateComputeProgram(code, sizeof(code), "Shader.Kernel");
        ComputeShaderKernel kernel;
        dynamic_array<ComputeShaderCB> layouts;
        dynamic_array<GpuValueParameter> uniforms;
        ComputeKernelBinding binding{&kernel, &layouts, &uniforms};
        device.BindComputeProgramResources(program, &binding, false);

        // The two sizes add up to the 48 bytes of the block below, and the second buffer's part
        // starts at offset 16, where the first ends.
        const uint32_t sizes[2] = {16, 32};
        ConstantBufferID handles[2] = {};
        device.CreateComputeConstBuffers(2, sizes, handles);
        const uint8_t block[48] = {1, 2, 3};
        const uint32_t offsets[2] = {0, 16};
        // One entry of each kind: binding 0 is translated through the client's record, while -1
        // sends the handle on as it is.
        const int bindings[2] = {0, -1};
        device.UpdateComputeConstantBuffers(2, handles, 3u, sizeof(block), block, sizes, offsets, bindings);

        GfxBufferDesc desc;
        desc.size = 16;
        desc.target = 0x20;
        desc.id = 4242; // the same in every mode's log
        GfxBuffer* buffer = device.CreateBuffer(desc);
        const uint8_t data[8] = {9, 8, 7, 6, 5, 4, 3, 2};
        // Fills bytes 4 to 11 of the 16, so the 9 lands at index 4 of the read-back.
        device.SetComputeBufferData(buffer, data, sizeof(data), 4);

        const int32_t bindPoints[2] = {0, 1};
        const TextureID textures[2] = {5, 6};
        const int32_t dimensions[2] = {2, 3};
        const int32_t outBindPoints[1] = {2};
        const ComputeBufferID outBuffers[1] = {desc.id};
        const TextureID outTextures[1] = {0};
        const uint8_t mips[1] = {0};
        const uint64_t counters[1] = {kComputeNoCounter};
        ComputeResourceList list;
        list.textureCount = 2;
        list.textureBindPoints = bindPoints;
        // One array serves for both kinds of bind point, as the list only reads through its
        // pointers.
        list.textureSamplerBindPoints = bindPoints;
        list.textures = textures;
        list.textureDimensions = dimensions;
        list.outCount = 1;
        list.outBindPoints = outBindPoints;
        list.outBuffers = outBuffers;
        list.outTextures = outTextures;
        list.outMipLevels = mips;
        // Shares the textures' array of two; with outCount at 1 only its first element is used.
        list.outDimensions = dimensions;
        list.outCounters = counters;
        device.UpdateComputeResources(&list);
        device.DispatchComputeProgram(program, 2, 1, 1);
        device.DispatchComputeProgramIndirect(program, buffer, 4);
        device.SetRandomWriteTargetBuffer(1, buffer);
        device.ClearRandomWriteTargets();
        device.DrawNullGeometry(0, 3, 1);

        // Starts at 0xFF so that bytes the read-back failed to write stand out against the stored
        // data.
        std::vector<uint8_t> read(16, 0xFF);
        device.GetComputeBufferData(buffer, read.data(), read.size(), 0);
        device.DestroyComputeConstBuffers(2, handles);
        // The client clears the handles itself during the call, so this holds in threaded mode
        // without waiting for the worker.
        EXPECT_EQ(0u, handles[0]);
        EXPECT_EQ(0u, handles[1]);
        device.DestroyComputeProgram(program);
        EXPECT_EQ(nullptr, program.object);
        device.DeleteBuffer(buffer);
        return read;
    }
}

// Adds nothing to the base fixture; it gives these tests a suite name of their own.
struct ClientComputeTests : ThreadedDeviceFixture
{
};

TEST_F(ClientComputeTests, DirectClientAndRenderThreadGiveTheSameDeviceCalls)
{
    TestWatchdog watchdog("ClientComputeTests: the worker never answered");
    // The threading mode is used as the index, so its three values must stay within 0 to 2.
    std::vector<std::string> logs[3];
    std::vector<uint8_t> read[3];
    for (GfxThreadingMode mode : {kGfxThreadingModeDirect, kGfxThreadingModeNonThreaded, kGfxThreadingModeThreaded})
    {
        SCOPED_TRACE(mode);
        MakeDevice(mode);
        TestLogCapture log;
        read[mode] = RunComputeScript(*device);
        // Taken before TearDown, while the device that recorded the calls still exists.
        logs[mode] = SyncedCalls();
        EXPECT_TRUE(log.Errors().empty());
        // Called by hand to make room for the next mode's device. The test framework calls it once
        // more at the end, so it has to bear being run twice.
        TearDown();
    }
    // Without this, three empty logs would pass the comparisons below.
    ASSERT_FALSE(logs[0].empty());
    EXPECT_EQ(logs[0], logs[1]);
    EXPECT_EQ(logs[0], logs[2]);
    // Each text must equal a whole log entry. "UpdateComputeConstantBuffers 2 3 48" is two
    // buffers, mask 3 and 48 bytes, just as the script passed them.
    for (const char* call : {"CreateComputeProgram Shader.Kernel", "BindComputeProgramResources true false", "UpdateComputeConstantBuffers 2 3 48",
             "UpdateComputeResources textures 5 6 buffers outputs 4242", "DispatchComputeProgramIndirect 4242 4", "DispatchComputeProgram 2 1 1", "DestroyComputeProgram", "DestroyComputeConstBuffers 2"})
        EXPECT_NE(logs[2].end(), std::find(logs[2].begin(), logs[2].end(), call)) << call;
    EXPECT_EQ(read[0], read[2]);
    // Checks against a known value as well, since equal read-backs could both be wrong: the data
    // was stored from offset 4 and begins with 9.
    EXPECT_EQ(9, read[2][4]);
}

TEST_F(ClientComputeTests, HandleRecordEdgeCases)
{
    TestWatchdog watchdog("ClientComputeTests: the worker never answered");
    MakeDevice(kGfxThreadingModeThreaded);
    ComputeProgramHandle none;
    // An empty handle returns before a command is written, so it adds nothing to the count of
    // destroys at the end.
    device->DestroyComputeProgram(none);
    const uint8_t code[] = "x";
    ComputeProgramHandle unnamed = device->CreateComputeProgram(code, sizeof(code), nullptr);
    // The record is made on the calling thread, so the handle is filled even if the worker hasn't
    // created the program yet.
    ASSERT_NE(nullptr, unnamed.object);

    // More than 16 constant buffers in one call are refused whole.
    uint32_t sizes[17];
    ConstantBufferID handles[17];
    for (int i = 0; i < 17; ++i)
    {
        sizes[i] = 16;
        // A marker that shows whether a refused call touched the array: creation would put new ids
        // here and destruction would put zeros.
        handles[i] = 77;
    }
    TestLogCapture log;
    device->CreateComputeConstBuffers(17, sizes, handles);
    device->DestroyComputeConstBuffers(17, handles);
    // The null data and bindings don't matter, as the batch check returns before they are read.
    device->UpdateComputeConstantBuffers(17, handles, 0, 0, nullptr, sizes, sizes, nullptr);
    // One error for each of the three refused calls, so none is refused silently and none reports
    // twice.
    EXPECT_EQ(3u, log.Errors().size());
    EXPECT_EQ(77u, handles[0]);
    device->DestroyComputeProgram(unnamed);

    // Read after the last destroy, so the counts cover every command of the test.
    const std::vector<std::string> calls = SyncedCalls();
    EXPECT_EQ(0, std::count(calls.begin(), calls.end(), "CreateComputeConstBuffers 17"));
    // The missing name arrives as null, not as an empty string, because the client sends length 0
    // for it.
    EXPECT_EQ(1, std::count(calls.begin(), calls.end(), "CreateComputeProgram null"));
    EXPECT_EQ(1, std::count(calls.begin(), calls.end(), "DestroyComputeProgram"));
}
