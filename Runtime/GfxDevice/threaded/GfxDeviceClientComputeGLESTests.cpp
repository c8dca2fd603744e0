// Compute through the threaded client on the OpenGL ES device at ES 3.2 (the host's driver,
// asked for with the "gles-context-level" boot option): the program made and reflected on the
// render thread (its handle filled in later, the reflection waited for), a dispatch and the
// read-back give the contents of the direct run.
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/Core/BootConfig/BootConfigData.h"
#include "Runtime/GfxDevice/ComputeKernel.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Platform/EAGL/EAGLContext.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Core/TestWatchdog.h"
#include "TestSupport/GfxDevice/GLESContextFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
    // GLSL ES wants the version directive on the first line, so the text starts right after the
    // opening bracket of the raw string. Each invocation writes only its own element: index 0
    // gives 1 and index 255 gives 511.
    const char* const kDoubleIndex = R"(#version 310 es
layout(local_size_x = 64) in;
layout(std430, binding = 0) buffer outData { uint values[]; };
void main() { uint i = gl_GlobalInvocationID.x; values[i] = i * 2u + 1u; }
)";

    // Each run is Start, Run, Stop, so both modes get a fresh device. Stop must also follow a
    // failed Start, which can leave a device behind.
    struct ThreadedComputeGLESTests : GLESContextFixture
    {
        GfxDevice* device = nullptr;

        // False means that no device was made or that its context isn't ES 3.2; the test then
        // skips.
        bool Start(bool threaded)
        {
            // Options from the run before must go first, or the threaded run would still carry
            // "force-gfx-direct".
            GetBootConfigData().Clear();
            GetBootConfigData().Set("gles-context-level", "es3.2");
            GetBootConfigData().Set(threaded ? "force-gfx-mt" : "force-gfx-direct", nullptr);
            if (threaded)
                GetBootConfigData().Set("gfx-threaded-gles", nullptr);
            SetGfxThreadingMode(GetDesiredGfxThreadingMode(true, 8));
            device = CreateGfxDevice(GfxDeviceRenderer::kOpenGLES3x, 0);
            if (device == nullptr)
                return false;
            // Installed before the level is checked, so that Stop can destroy the device even when
            // the answer is false.
            SetGfxDevice(device);
            return GetGfxDeviceGLES() != nullptr && GetGfxDeviceGLES()->GetContextLevel() == kContextLevelES32;
        }

        // The kernel over 256 values through the current device; the values read back.
        std::vector<uint32_t> Run()
        {
            const size_t length = strlen(kDoubleIndex);
            ComputeProgramHandle program = device->CreateComputeProgram(reinterpret_cast<const uint8_t*>(kDoubleIndex), length, "test.double");
            ComputeShaderKernel kernel;
            ComputeShaderResource output;
            // The name matches the buffer block in the shader, so the reflected bind point can be
            // read from this entry below.
            output.name.Init("outData");
            kernel.outBuffers.push_back(output);
            dynamic_array<ComputeShaderCB> layouts;
            dynamic_array<GpuValueParameter> uniforms;
            ComputeKernelBinding binding{&kernel, &layouts, &uniforms};
            // The kernel may be read right after this call, also in the threaded run, because the
            // client waits for the worker here.
            device->BindComputeProgramResources(program, &binding, false);
            EXPECT_EQ(64u, kernel.threadGroupSize[0]);
            EXPECT_EQ(1u, kernel.outBuffers.size());

            GfxBufferDesc desc;
            desc.size = 256 * 4;
            desc.target = 0x20;
            desc.stride = 4;
            // The id is what links the buffer to the resource list: outBuffers names it by this
            // number, not by pointer.
            desc.id = GfxDevice::CreateComputeBufferID();
            GfxBuffer* buffer = device->CreateBuffer(desc);
            // The size expectation above doesn't end the function, so an empty list has to be
            // handled before it is indexed.
            const int32_t bindPoints[1] = {kernel.outBuffers.empty() ? 0 : kernel.outBuffers[0].bindPoint};
            const ComputeBufferID buffers[1] = {desc.id};
            const TextureID textures[1] = {0};
            const uint8_t mips[1] = {0};
            const int32_t dimensions[1] = {2};
            const uint64_t counters[1] = {kComputeNoCounter};
            ComputeResourceList list;
            list.outCount = 1;
            list.outBindPoints = bindPoints;
            list.outBuffers = buffers;
            list.outTextures = textures;
            list.outMipLevels = mips;
            list.outDimensions = dimensions;
            list.outCounters = counters;
            // The list only points at the local arrays, and they must stay alive until this call
            // returns.
            device->UpdateComputeResources(&list);
            // Four groups of 64 invocations make 256, one for each value in the buffer.
            device->DispatchComputeProgram(program, 4, 1, 1);
            // The kernel writes odd numbers only, so a zero left here shows an element that was
            // never written or never read back.
            std::vector<uint32_t> values(256, 0);
            device->GetComputeBufferData(buffer, values.data(), values.size() * 4, 0);
            device->DeleteBuffer(buffer);
            device->DestroyComputeProgram(program);
            return values;
        }

        void Stop()
        {
            if (device == nullptr)
                return;
            // The worker has to end before the device it runs on is destroyed.
            StopGfxDeviceWorkerThread();
            DestroyGfxDevice();
            // Makes a second Stop do nothing, which TearDown relies on after a test that has
            // already stopped.
            device = nullptr;
            GetBootConfigData().Clear();
            SetGfxThreadingMode(kGfxThreadingModeDirect);
            // Puts the fixture's own context back as the current one before the base TearDown
            // runs.
            EAGLContext::setCurrentContext(m_Context);
        }

        // Stops again for the case where a fatal assertion left the test with the device still
        // running.
        void TearDown() override
        {
            Stop();
            GLESContextFixture::TearDown();
        }
    };
}

TEST_F(ThreadedComputeGLESTests, ADispatchThroughTheWorkerReadsBackAsTheDirectRun)
{
    TestWatchdog watchdog("ThreadedComputeGLESTests: the render thread never answered");
    TestLogCapture log;
    std::vector<uint32_t> runs[2];
    for (bool threaded : {false, true})
    {
        SCOPED_TRACE(threaded);
        if (!Start(threaded))
        {
            Stop();
            GTEST_SKIP() << "no OpenGL ES 3.2 device";
        }
        // Makes sure the threaded run really goes through the client; otherwise two direct runs
        // would compare equal and prove nothing.
        EXPECT_EQ(threaded, dynamic_cast<GfxDeviceClient*>(device) != nullptr);
        runs[threaded] = Run();
        Stop();
    }
    // The direct run is held against the formula, for example 7 at index 3. The threaded run then
    // needs only to equal it.
    for (uint32_t i = 0; i < 256; ++i)
        ASSERT_EQ(i * 2 + 1, runs[0][i]) << i;
    EXPECT_EQ(runs[0], runs[1]);
    EXPECT_TRUE(log.Errors().empty());
}
