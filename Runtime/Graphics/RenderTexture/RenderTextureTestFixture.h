#pragma once
// The render texture tests' device and capabilities: a recording device that keeps the last
// render-target set-up and answers GPU fences as told, capabilities where RGBA8, RGBA4, the
// float and sRGB formats and the depth formats render (4 samples at most), a 2048 size limit, and a
// colour space the test chooses. Everything made through Make is destroyed at the end.

#include "Runtime/GfxDevice/GPUFence.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

class RenderTextureTestDevice : public RecordingGfxDevice
{
public:
    void SetRenderTargetsImpl(const RenderTargetSetup& setup) override
    {
        lastSetup = setup;
        RecordingGfxDevice::SetRenderTargetsImpl(setup);
    }
    bool HasGPUFencePassed(uint32_t) override { return fencesPass; }
    void InsertGPUFence(GPUFence* fence) override { fence->deviceFence.store(++fenceCounter); }
    // Counted, not recorded: fences are released from any thread.
    void ReleaseGPUFence(uint64_t) override { releasedFences.fetch_add(1, std::memory_order_relaxed); }
    void GrabIntoRenderTexture(RenderSurfaceBase* surface, int x, int y, int width, int height) override
    {
        grabs.push_back({surface, x, y, width, height});
    }

    struct Grab
    {
        RenderSurfaceBase* surface;
        int x, y, width, height;
    };
    std::vector<Grab> grabs;

    RenderTargetSetup lastSetup;
    bool fencesPass = true;
    uint32_t fenceCounter = 0;
    std::atomic<int> releasedFences{0};
};

class RenderTextureTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    RenderTexture* Make(int width = 64, int height = 64);
    // The messages of the log with the mode bit (1 error, 0x200 warning).
    static std::vector<std::string> Messages(const TestLogCapture& log, int mode);
    static void SetLinear(bool linear);

    RenderTextureTestDevice m_Device;
    GraphicsCaps m_SavedCaps;
    std::vector<int32_t> m_Made;
};
