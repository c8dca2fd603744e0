// The per-frame commands of our own: each reaches the device on the render thread, in the order
// of the calls around it, with its arguments (copied where the caller's memory may change), and
// none of them hands the device over to the main thread.
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/VertexChannelsInfo.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClientTestSupport.h"
#include "Runtime/Graphics/AsyncUpload/AsyncUploadTypes.h"
#include "Runtime/Math/RectInt.h"
#include "TestSupport/Core/TestWatchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
    // What reaches the device, with the thread it ran on; main-thread acquisitions are hand-overs.
    class PassMarkDevice : public RecordingGfxDevice
    {
    public:
        std::vector<std::string> log;
        std::string lastData; // the last named constant buffer's bytes
        std::thread::id mainThread = std::this_thread::get_id();
        std::atomic<int> handOvers{0};

        void Note(const std::string& text) { log.push_back(text + (std::this_thread::get_id() == mainThread ? " main" : " render")); }

        void AcquireThreadOwnership() override
        {
            if (std::this_thread::get_id() == mainThread)
                ++handOvers;
            RecordingGfxDevice::AcquireThreadOwnership();
        }
        void ImmediateBegin(int topology, int) override { Note("ImmediateBegin " + std::to_string(topology)); }
        void ImmediateEnd() override { Note("ImmediateEnd"); }
        void SetStencilReference(int stencilRef) override { Note("SetStencilReference " + std::to_string(stencilRef)); }
        void UpdateConstantBuffer(const ConstantBufferDesc& buffer, const void* data, size_t size) override
        {
            lastData = data == nullptr ? "null" : std::string(static_cast<const char*>(data), size);
            Note("UpdateConstantBuffer " + std::string(buffer.name) + " " + std::to_string(buffer.size) + " " + (size <= 64 ? lastData : std::to_string(size) + " bytes"));
        }
        void BeginShadowRendering() override { Note("BeginShadowRendering"); }
        void EndShadowRendering() override { Note("EndShadowRendering"); }
        void FinishFrameBookkeeping() override { Note("FinishFrameBookkeeping"); }
        void BeginProfileEvent(const char* name) override { Note(std::string("BeginProfileEvent ") + name); }
        void EndProfileEvent() override { Note("EndProfileEvent"); }
        void SetActiveColorSpaceLinear(bool linear) override
        {
            RecordingGfxDevice::SetActiveColorSpaceLinear(linear);
            Note("SetActiveColorSpaceLinear " + std::to_string(int(linear)));
        }
        void SetBackBufferDisplay(int displayIndex, const RectInt& r) override
        {
            Note("SetBackBufferDisplay " + std::to_string(displayIndex) + " " + std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
                 std::to_string(r.height));
        }
        void AsyncUploadTimeSlicedUpdate(int timeSliceMs, const AsyncUploadSettings& settings) override
        {
            Note("AsyncUploadTimeSlicedUpdate " + std::to_string(timeSliceMs) + " " + std::to_string(settings.bufferSizeMB) + " " + std::to_string(int(settings.persistentBuffer)));
        }
        int GetPresentTiming() override { return 7; }
    };

    using PassMarkClient = ThreadedClientOver<PassMarkDevice>;
}

TEST(ClientPassMarkTests, EachCommandRunsOnTheRenderThreadInCallOrderWithoutAHandOver)
{
    TestWatchdog watchdog("ClientPassMarkTests: the worker never answered");
    PassMarkClient c;
    const int handOversBefore = c.real.handOvers.load();
    c.client->ImmediateBegin(1, 0);
    c.client->SetStencilReference(5);
    char eyes[] = "left-eye-bytes!";
    std::string name = "EyeBlock";
    c.client->UpdateConstantBuffer(ConstantBufferDesc{name.c_str(), 32}, eyes, 15);
    std::memset(eyes, 'x', 15); // the caller's bytes and name may change at once
    name.assign(name.size(), 'y');
    c.client->UpdateConstantBuffer(ConstantBufferDesc{"Empty", 16}, nullptr, 16);
    c.client->BeginShadowRendering();
    std::string marker = "Shadows.Draw";
    c.client->BeginProfileEvent(marker.c_str());
    marker.assign(marker.size(), 'z');
    c.client->EndProfileEvent();
    c.client->EndShadowRendering();
    c.client->SetActiveColorSpaceLinear(true);
    c.client->SetBackBufferDisplay(2, RectInt{1, 2, 30, 40});
    c.client->AsyncUploadTimeSlicedUpdate(4, AsyncUploadSettings{16, true});
    c.client->FinishFrameBookkeeping();
    c.client->ImmediateEnd();
    // Answered without the render thread: the fixed timing, the declaration cache (which takes
    // lookups from any thread) and the kept colour space.
    EXPECT_EQ(7, c.client->GetPresentTiming());
    EXPECT_EQ(nullptr, c.client->GetVertexDeclaration(VertexChannelsInfo()));
    EXPECT_TRUE(c.client->GetActiveColorSpaceLinear());
    EXPECT_EQ(handOversBefore, c.real.handOvers.load());
    const std::vector<std::string> expected{
        "ImmediateBegin 1 render",
        "SetStencilReference 5 render",
        "UpdateConstantBuffer EyeBlock 32 left-eye-bytes! render",
        "UpdateConstantBuffer Empty 16 null render",
        "BeginShadowRendering render",
        "BeginProfileEvent Shadows.Draw render",
        "EndProfileEvent render",
        "EndShadowRendering render",
        "SetActiveColorSpaceLinear 1 render",
        "SetBackBufferDisplay 2 1,2,30,40 render",
        "AsyncUploadTimeSlicedUpdate 4 16 1 render",
        "FinishFrameBookkeeping render",
        "ImmediateEnd render",
    };
    EXPECT_EQ(expected, c.Log());
}

// Constant data larger than the ring's inline half is streamed through it, the name kept whole.
TEST(ClientPassMarkTests, ANamedConstantBufferLargerThanHalfTheRingArrivesWhole)
{
    TestWatchdog watchdog("ClientPassMarkTests: the worker never answered");
    PassMarkClient c;
    std::string data(700 * 1024, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = char('a' + i % 26);
    c.client->UpdateConstantBuffer(ConstantBufferDesc{"Large", 64}, data.data(), data.size());
    EXPECT_EQ((std::vector<std::string>{"UpdateConstantBuffer Large 64 716800 bytes render"}), c.Log());
    EXPECT_TRUE(c.real.lastData == data) << "the streamed bytes differ";
}

// Outside the render thread's time (the main thread holding the device) they reach it at once.
TEST(ClientPassMarkTests, WhileTheMainThreadHoldsTheDeviceTheyRunDirectly)
{
    TestWatchdog watchdog("ClientPassMarkTests: the worker never answered");
    PassMarkClient c;
    c.client->AcquireThreadOwnership();
    c.client->SetStencilReference(3);
    c.client->EndShadowRendering();
    EXPECT_EQ((std::vector<std::string>{"SetStencilReference 3 main", "EndShadowRendering main"}), c.real.log);
    c.client->ReleaseThreadOwnership();
}
