#pragma once
// What the threaded device's tests share: a device made by start-up's CreateGfxDevice in a
// threading mode over the recording device, and the recording device's call log read safely
// while a render thread may own it (under an ownership hand-over), with pointers and the
// hand-over's own calls left out so that logs of different modes compare.

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxNullDeviceHooks.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Threads/Semaphore.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <vector>

// What tests set inside the client and its worker.
class GfxDeviceClientTestAccess
{
public:
    // Both fence counters at value, as after that many fences.
    static void SetFenceCounters(GfxDeviceClient& client, uint32_t value)
    {
        client.m_CurrentCPUFence = value;
        client.m_Worker->m_CPUFenceCount.store(value);
    }
    static void SetPresentWaitMode(GfxDeviceClient& client, int mode) { client.m_PresentWaitMode = mode; }
    // A worker without a thread serving program requests on the test's thread.
    static void SetOwnsDevice(GfxDeviceWorker& worker, bool owns) { worker.m_OwnsDevice.store(owns); }
    // Buffers with a staging record, and one buffer's open write handed to another.
    static size_t StagingCount(const GfxDeviceClient& client) { return client.m_ClientWriteStaging.size(); }
    static void MoveStaging(GfxDeviceClient& client, const GfxBuffer* from, const GfxBuffer* to)
    {
        client.m_ClientWriteStaging[to] = client.m_ClientWriteStaging[from];
        client.m_ClientWriteStaging[from] = {};
    }
};

// A recording device that answers every layout with a declaration of its own, as the real back
// ends do: a mesh format then asks the device once per layout, not at every draw (an ask from
// the main thread waits for the render thread).
class DeclaringRecordingGfxDevice : public RecordingGfxDevice
{
public:
    static GfxDevice* Create() { return TRELM_NEW(DeclaringRecordingGfxDevice, kMemGfxDevice)(); }
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& channels) override
    {
        m_Declarations.push_back(std::make_unique<VertexDeclaration>(channels));
        return m_Declarations.back().get();
    }

private:
    std::vector<std::unique_ptr<VertexDeclaration>> m_Declarations;
};

struct ThreadedDeviceFixture : ::testing::Test
{
    GfxDevice* device = nullptr;
    RecordingGfxDevice* recording = nullptr;

    // The current device of the mode (0 direct, 1 client, 2 client with its render thread),
    // over a recording device that create makes (by default a plain one).
    void MakeDevice(GfxThreadingMode mode, GfxDevice* (*create)() = nullptr)
    {
        if (create != nullptr)
            SetGfxNullDeviceHooks({create});
        else
            InstallRecordingGfxDeviceCreator();
        SetGfxThreadingMode(mode);
        device = CreateGfxDevice(GfxDeviceRenderer::kNull, 0);
        ASSERT_NE(nullptr, device);
        SetGfxDevice(device);
        recording = dynamic_cast<RecordingGfxDevice*>(GetBackendDevice());
        ASSERT_NE(nullptr, recording);
    }

    GfxDeviceClient* Client() { return dynamic_cast<GfxDeviceClient*>(device); }

    // Puts the render thread on hold behind everything recorded so far, until LetRenderThreadGo.
    void HoldRenderThread()
    {
        device->RunWithDevice(&HoldInRenderThread);
        s_RenderThreadHeld.WaitForSignal();
    }
    void LetRenderThreadGo() { s_RenderThreadGo.Signal(); }

    // The first bytes (a T) of each vertex of the recording device's last draw, from its first
    // stream; empty when there is none or it does not fit the buffer.
    template <typename T>
    std::vector<T> LastDrawVertices()
    {
        const std::vector<NullGfxDevice::RecordedDraw>& draws = recording->GetDraws();
        if (draws.empty() || draws.back().streams.empty() || draws.back().ranges.empty())
            return {};
        const NullGfxDevice::RecordedDraw& draw = draws.back();
        const uint8_t* data = recording->GetBufferData(draw.streams[0].buffer);
        const DrawBuffersRange& range = draw.ranges[0];
        const size_t stride = draw.streams[0].stride;
        const size_t first = size_t(range.baseVertex) * stride + draw.streams[0].offset;
        if (data == nullptr || stride < sizeof(T) || first + size_t(range.vertexCount) * stride > draw.streams[0].buffer->GetSize())
            return {};
        std::vector<T> vertices(range.vertexCount);
        for (size_t i = 0; i < vertices.size(); ++i)
            std::memcpy(&vertices[i], data + first + i * stride, sizeof(T));
        return vertices;
    }

    void TearDown() override
    {
        StopGfxDeviceWorkerThread();
        DestroyGfxDevice();
        SetGfxNullDeviceHooks({});
        SetGfxThreadingMode(kGfxThreadingModeDirect);
    }

    // The recorded calls once the worker finished every command so far.
    std::vector<std::string> SyncedCalls()
    {
        device->AcquireThreadOwnership();
        std::vector<std::string> calls = recording->Calls();
        device->ReleaseThreadOwnership();
        return Comparable(calls);
    }

    static std::vector<std::string> Comparable(const std::vector<std::string>& calls)
    {
        static const std::regex pointer("0x[0-9a-f]+");
        std::vector<std::string> kept;
        for (const std::string& call : calls)
        {
            const std::string name = call.substr(0, call.find(' '));
            if (name == "AcquireThreadOwnership" || name == "ReleaseThreadOwnership" || name == "OnDeviceCreated")
                continue;
            bool answered = false;
            for (int i = 0; i < kGfxClientAnsweredOperationCount; ++i)
                answered = answered || name == kGfxClientAnsweredOperations[i];
            if (!answered)
                kept.push_back(std::regex_replace(call, pointer, "<p>"));
        }
        return kept;
    }

private:
    static void HoldInRenderThread(GfxDevice*, int onRenderThread)
    {
        if (onRenderThread == 0)
            return;
        s_RenderThreadHeld.Signal();
        s_RenderThreadGo.WaitForSignal();
    }

    static inline Semaphore s_RenderThreadHeld;
    static inline Semaphore s_RenderThreadGo;
};

// A render-thread client over a logging device of the test's (a RecordingGfxDevice with a `log`
// of strings); the worker owns and destroys the device.
template<class Device>
struct ThreadedClientOver
{
    Device& real = *TRELM_NEW(Device, kMemGfxDevice)();
    GfxDeviceClient* client = nullptr;

    ThreadedClientOver()
    {
        SetGfxThreadingMode(kGfxThreadingModeThreaded);
        client = TRELM_NEW(GfxDeviceClient, kMemGfxDevice)(kMemGfxDevice, 0, 1u << 20);
        client->AdoptRealDevice(&real);
        client->StartGfxDeviceWorkerThread();
    }
    ~ThreadedClientOver()
    {
        client->StopGfxDeviceWorkerThread();
        TRELM_DELETE(client, kMemGfxDevice);
        SetRealGfxDevice(nullptr);
        SetGfxThreadingMode(kGfxThreadingModeDirect);
    }
    // The log, through one hand-over (which drains the worker).
    std::vector<std::string> Log()
    {
        client->AcquireThreadOwnership();
        std::vector<std::string> copy = real.log;
        client->ReleaseThreadOwnership();
        return copy;
    }
};
