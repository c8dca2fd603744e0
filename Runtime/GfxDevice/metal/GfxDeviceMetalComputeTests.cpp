#include "Runtime/GfxDevice/metal/MetalDeviceTestFixture.h"

#include "Platform/Metal/MTLCommandBuffer.h"
#include "Platform/Metal/MTLLibrary.h"
#include "Runtime/GfxDevice/ComputeKernel.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/BuffersMetal.h"
#include "TestSupport/Core/ConsoleCapture.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
    // The body is empty because the registered callback supplies the behaviour; what the device
    // needs from the text is a function called computeMain.
    const char* const kComputeSource = "kernel void computeMain(device uint* out [[buffer(0)]], uint id [[thread_position_in_grid]]) {}\n";

    // The library text, then the thread-group size.
    std::vector<uint8_t> Blob(const std::string& source, uint32_t x, uint32_t y, uint32_t z)
    {
        std::vector<uint8_t> blob(source.begin(), source.end());
        for (uint32_t word : {x, y, z})
            for (int i = 0; i < 4; ++i)
                blob.push_back(uint8_t(word >> (8 * i)));
        return blob;
    }

    // Keeps every program and buffer made through Make and MakeComputeBuffer, so a test can return
    // early from a failed assertion without releasing them itself.
    class GfxDeviceMetalComputeTest : public MetalDeviceTestFixture
    {
    protected:
        void SetUp() override
        {
            MetalDeviceTestFixture::SetUp();
            ASSERT_NE(nullptr, MakeDevice());
        }
        void TearDown() override
        {
            // The kernels run before they are unregistered.
            FinishGPUAndWait();
            // Programs that failed to build are in the list too; destroying an empty handle does
            // nothing.
            for (ComputeProgramHandle& program : programs)
                device->DestroyComputeProgram(program);
            for (GfxBuffer* buffer : buffers)
                device->DeleteBuffer(buffer);
            // Replaces the test's callback with an empty one, so a lambda that captured a test's
            // local variables is not left registered for the next test.
            MTLStandInRegisterKernel("computeMain", MTLStandInKernel());
            MetalDeviceTestFixture::TearDown();
        }
        // Returns a copy of the handle while the list keeps its own, which TearDown destroys. A
        // test must not destroy the copy, as the list's handle would still point at the deleted
        // program; tests that destroy a program create it directly on the device.
        ComputeProgramHandle Make(const std::vector<uint8_t>& blob, const char* name = "test")
        {
            programs.push_back(device->CreateComputeProgram(blob.data(), blob.size(), name));
            return programs.back();
        }
        // The id is what resource lists and constant buffer handles use to find the buffer, so
        // each live buffer in a test needs its own.
        GfxBuffer* MakeComputeBuffer(int32_t id, uint32_t size, uint32_t target = 0x10)
        {
            GfxBufferDesc desc;
            desc.size = size, desc.target = target, desc.usage = 0, desc.id = id;
            buffers.push_back(device->CreateBuffer(desc));
            // Fills the buffer with zeros, which the indirect test relies on for its case of zero
            // groups.
            device->UpdateBuffer(buffers.back(), std::vector<uint8_t>(size, 0).data(), 0);
            return buffers.back();
        }
        // The dispatches the compute command buffer recorded.
        std::vector<std::string> Dispatches() const
        {
            std::vector<std::string> found;
            const MTLCommandBuffer* compute = device->GetCommandState().m_ComputeCommandBuffer.get();
            // No compute command buffer means nothing was recorded, and the result is an empty
            // list.
            if (compute != nullptr)
                for (const std::string& call : compute->standInTrace())
                    if (call.rfind("dispatch", 0) == 0)
                        found.push_back(call);
            return found;
        }

        std::vector<ComputeProgramHandle> programs;
        std::vector<GfxBuffer*> buffers;
    };
}

// What the compute blob holds decides whether a program is made, with the console's word on
// what went wrong.
TEST_F(GfxDeviceMetalComputeTest, ProgramsComeFromTheLibraryAndTheThreadGroupSize)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> blob;
        bool made;
        // The complete console text expected, so an empty string also checks that nothing was
        // printed.
        const char* message;
    };
    // The cases follow the order of checks in CreateComputeProgram. An empty source leaves only
    // the 12 size bytes, hence a library of length 0. The last two sit on either side of the
    // limit: 32 x 32 x 2 = 2048 threads draws a message but still makes the program, while 32 x 32
    // x 1 = 1024 equals the limit and passes silently.
    const Case cases[] = {
        {"12 bytes: a library of nothing", Blob("", 8, 8, 1), false, "Metal: Failed to create compute library\n"},
        {"no computeMain", Blob("kernel void other(uint id [[thread_position_in_grid]]) {}\n", 8, 8, 1), false, "Metal: Failed to get shader entry point\n"},
        {"over the limit", Blob(kComputeSource, 32, 32, 2), true,
            "Metal: Compute shader (over the limit) has 2048 threads in a threadgroup which is more than the supported max of 1024 in this device\n"},
        {"fits", Blob(kComputeSource, 32, 32, 1), true, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ConsoleCapture console;
        const ComputeProgramHandle program = Make(c.blob, c.name);
        EXPECT_EQ(c.made, program.object != nullptr);
        EXPECT_EQ(c.message, console.Text());
    }
}

// A destroyed program's pipeline leaves the cache: the same code builds a new one.
TEST_F(GfxDeviceMetalComputeTest, DestroyingAProgramDropsItsPipeline)
{
    // Created on the device rather than through Make, because the test destroys it itself. The
    // temporary blob lives until the end of the full expression, which covers the call that reads
    // it.
    ComputeProgramHandle first = device->CreateComputeProgram(Blob(kComputeSource, 64, 1, 1).data(), Blob(kComputeSource, 64, 1, 1).size(), "first");
    ASSERT_NE(nullptr, first.object);
    EXPECT_EQ(1u, device->GetComputePipelines().Count());
    device->DestroyComputeProgram(first);
    EXPECT_EQ(nullptr, first.object);
    EXPECT_EQ(0u, device->GetComputePipelines().Count());
    // Drops the count from the first program, so the 1 expected below can only come from the
    // second build.
    MTLStandInResetCounters();
    Make(Blob(kComputeSource, 64, 1, 1));
    EXPECT_EQ(1, MTLStandInSelectorCount("newComputePipelineStateWithDescriptor:options:reflection:error:")) << "built anew";
    EXPECT_EQ(1u, device->GetComputePipelines().Count());
}

// A program whose pipeline fails is not made, and its key (over its own function) leaves the
// cache with it: a string of failed programs held each library until the device went.
TEST_F(GfxDeviceMetalComputeTest, AProgramWhosePipelineFailsLeavesNothingCached)
{
    ConsoleCapture console;
    MTLStandInFaults faults;
    faults.nilPipelines = 1;
    MTLStandInSetFaults(faults);
    const std::vector<uint8_t> blob = Blob(kComputeSource, 64, 1, 1);
    ComputeProgramHandle failed = device->CreateComputeProgram(blob.data(), blob.size(), "failed");
    // The fault is lifted before the same bytes are used again, so the later success shows that
    // the failure left nothing behind that blocks them.
    MTLStandInSetFaults(MTLStandInFaults());
    EXPECT_EQ(nullptr, failed.object);
    EXPECT_EQ(0u, device->GetComputePipelines().Count());
    EXPECT_EQ("Metal: Error creating compute pipeline state: Compute pipeline creation failed (stand-in fault)\n\n", console.Text());
    Make(blob);
    EXPECT_EQ(1u, device->GetComputePipelines().Count());
}

// A dispatch runs the program's kernel over the groups asked for, on the buffers the resource
// list binds; the buffer written gets the frame's command buffer as its writer.
TEST_F(GfxDeviceMetalComputeTest, ADispatchWritesItsOutputBuffer)
{
    // Each thread writes twice its grid position into its own element. The binding starts at the
    // allocation, so element i sits at byte 4 + 4 * i; thread 3 writes 6 at byte 16.
    MTLStandInRegisterKernel("computeMain", [](const MTLKernelInvocation& invocation) {
        const uint32_t i = uint32_t(invocation.threadPositionInGrid.width);
        const uint32_t value = i * 2;
        std::memcpy(invocation.buffers[0] + 4 + 4 * i, &value, 4); // past the counter header
    });
    ComputeProgramHandle program = Make(Blob(kComputeSource, 64, 1, 1));
    ASSERT_NE(nullptr, program.object);
    // Room for 256 words, one for each thread: the dispatch below runs 4 groups of 64. Its id, 31,
    // is what the output list names.
    GfxBuffer* output = MakeComputeBuffer(31, 256 * 4);
    device->SetComputeProgram(&program);
    const ComputeBufferID outBuffers[1] = {31};
    // A bind point of zero or more marks the output as a buffer rather than a texture. It is bound
    // as written, which is what records the writer checked after the dispatch.
    const int32_t outBindPoints[1] = {0};
    ComputeResourceList resources;
    resources.outCount = 1, resources.outBindPoints = outBindPoints, resources.outBuffers = outBuffers;
    device->UpdateComputeResources(&resources);
    device->DispatchComputeProgram(program, 4, 1, 1);
    EXPECT_EQ(device->GetCommandBuffer(false), static_cast<BufferMetal*>(output)->LastGPUWriter().get());
    std::vector<uint32_t> values(256);
    device->GetComputeBufferData(output, values.data(), values.size() * 4, 0);
    for (uint32_t i = 0; i < 256; ++i)
        ASSERT_EQ(i * 2, values[i]) << i;
}

// Without indirect dispatch the group counts are read from the argument buffer when encoded;
// zero groups dispatch nothing; an unregistered buffer dispatches nothing.
TEST_F(GfxDeviceMetalComputeTest, IndirectDispatchesReadTheirGroupCounts)
{
    // A device of the first GPU families only.
    DestroyDevice();
    MTLStandInProfile profile;
    profile.featureSets = {0, 1, 2, 3, 5, 6, 7};
    profile.sampleCounts = {1, 2, 4, 8};
    UseProfile(profile);
    ASSERT_NE(nullptr, MakeDevice());
    // A precondition: with indirect dispatch available, the device would hand Metal the argument
    // buffer and the path that reads the counts on the CPU would go untested.
    ASSERT_FALSE(GetGraphicsCaps().metal.hasDrawIndirect);
    MTLStandInRegisterKernel("computeMain", [](const MTLKernelInvocation&) {});
    ComputeProgramHandle program = Make(Blob(kComputeSource, 8, 1, 1));
    GfxBuffer* arguments = MakeComputeBuffer(32, 16);
    device->SetComputeProgram(&program);
    ComputeResourceList resources;
    device->UpdateComputeResources(&resources);
    device->DispatchComputeProgramIndirect(program, arguments, 0);
    EXPECT_EQ(std::vector<std::string>{}, Dispatches()) << "zero groups";
    const uint32_t groups[3] = {2, 3, 1};
    // The three counts take bytes 4 to 15 of the 16-byte buffer, so the dispatch at offset 4 reads
    // right up to its end. A nonzero offset also shows that the offset is applied.
    device->SetComputeBufferData(arguments, groups, sizeof(groups), 4);
    // Needed again even though nothing was dispatched, because the call with zero groups ended the
    // encoder that held the pipeline and resources.
    device->UpdateComputeResources(&resources);
    device->DispatchComputeProgramIndirect(program, arguments, 4);
    const std::vector<std::string> dispatches = Dispatches();
    ASSERT_EQ(1u, dispatches.size());
    // The group counts come from the argument buffer and the threads per group from the program's
    // blob.
    EXPECT_EQ("dispatchThreadgroups:threadsPerThreadgroup: {2,3,1} {8,1,1}", dispatches[0]);
    GfxBuffer* unregistered = MakeComputeBuffer(33, 16);
    // Lookup goes by id, so with an id that no buffer is registered under the device finds no
    // arguments and the number of dispatches stays at 1.
    const_cast<GfxBufferDesc&>(unregistered->GetDesc()).id = 99;
    device->DispatchComputeProgramIndirect(program, unregistered, 0);
    EXPECT_EQ(1u, Dispatches().size());
    // Gives the buffer back the id it was created with before TearDown deletes it.
    const_cast<GfxBufferDesc&>(unregistered->GetDesc()).id = 33;
}

// Compute constant buffers: inline data into a constant buffer at its compute slot, a compute
// buffer bound in another's place at its offset.
TEST_F(GfxDeviceMetalComputeTest, ConstantBuffersAreWrittenOrBoundAtTheirSlots)
{
    std::vector<std::vector<uint8_t>> seen;
    // Copies what the kernel sees at slots 3 and 5. One group of one thread runs it once, which
    // gives the two entries expected below.
    MTLStandInRegisterKernel("computeMain", [&](const MTLKernelInvocation& invocation) {
        seen.push_back(std::vector<uint8_t>(invocation.buffers[3], invocation.buffers[3] + 16));
        seen.push_back(std::vector<uint8_t>(invocation.buffers[5], invocation.buffers[5] + 4));
    });
    ComputeProgramHandle program = Make(Blob(kComputeSource, 1, 1, 1));
    GfxBuffer* supplied = MakeComputeBuffer(34, 32);
    const uint32_t marker = 0xA5A5A5A5u;
    // Written at data offset 8, which is byte 12 of the allocation after the 4-byte header. The
    // four bytes are equal, so byte order plays no part in the comparison.
    device->SetComputeBufferData(supplied, &marker, 4, 8);
    device->SetComputeProgram(&program);
    std::vector<uint8_t> data(32);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(100 + i);
    const ConstantBufferID handles[3] = {7, 34, 9};
    const uint32_t sizes[3] = {16, 16, 16};
    const uint32_t offsets[3] = {16, 12, 0};
    // One entry of each kind: constant buffer 7 at slot 3, filled from data bytes 16 to 31 (values
    // 116 to 131); compute buffer 34 at slot 5, marked by the sign bit; and a skipped entry.
    const int bindIndices[3] = {3, int(0x80000000u | 5), -1};
    device->UpdateComputeConstantBuffers(3, handles, ~0u, data.size(), data.data(), sizes, offsets, bindIndices);
    ComputeResourceList resources;
    // The list is empty, but the call is still needed: it sets the pipeline and puts the constant
    // buffer bindings on the encoder.
    device->UpdateComputeResources(&resources);
    device->DispatchComputeProgram(program, 1, 1, 1);
    // The callback writes into a local vector, so the work has to finish inside the test body,
    // before the results are read and before the vector goes out of scope.
    FinishGPUAndWait();
    ASSERT_EQ(2u, seen.size());
    EXPECT_EQ(std::vector<uint8_t>(data.begin() + 16, data.end()), seen[0]);
    EXPECT_EQ(std::vector<uint8_t>({0xA5, 0xA5, 0xA5, 0xA5}), seen[1]) << "the compute buffer's bytes at offset 12: data offset 4 + 8";
}

// A compute pipeline that cannot be made is reported once and its key keeps the nil: asking
// again tries nothing.
TEST_F(GfxDeviceMetalComputeTest, AFailedComputePipelineIsNotTriedAgain)
{
    // Works on the pipeline cache directly, since CreateComputeProgram removes a failed key and
    // would hide that the cache remembers it.
    NSError* error = nullptr;
    MTLRef<MTLLibrary> library = MTLRef<MTLLibrary>::Adopt(s_Device->newLibraryWithSource(kComputeSource, nullptr, &error));
    ASSERT_TRUE(library);
    MTLRef<MTLFunction> function = MTLRef<MTLFunction>::Adopt(library->newFunctionWithName("computeMain"));
    MetalComputePipelineKey key;
    key.function = function.get();
    ConsoleCapture console;
    MTLStandInFaults faults;
    faults.nilPipelines = 1;
    MTLStandInSetFaults(faults);
    MetalComputePipelines& pipelines = device->GetComputePipelines();
    EXPECT_EQ(nullptr, pipelines.Get(key));
    MTLStandInResetCounters();
    // The fault is still set here, so the null alone would prove little; the count of 0 below
    // shows that the answer came from the cache.
    EXPECT_EQ(nullptr, pipelines.Get(key));
    EXPECT_EQ(0, MTLStandInSelectorCount("newComputePipelineStateWithDescriptor:options:reflection:error:"));
    EXPECT_EQ("Metal: Error creating compute pipeline state: Compute pipeline creation failed (stand-in fault)\n\n", console.Text());
    MTLStandInSetFaults(MTLStandInFaults());
    // Removes the failed entry that this test put into the device's cache by hand.
    pipelines.Clear();
}
