// The threaded device's command stream: main-thread time per state command written through the
// client and replayed by its render thread on the null device, beside the same calls made
// directly on a null device (what a direct-mode caller pays). The mix per four commands: a
// viewport, a world matrix, a blend state, and a program of two stages with a 64-byte value
// stream each. The main thread waits for the render thread only between runs, outside the time.

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceShaderHooks.h"
#include "Runtime/GfxDevice/GfxDeviceStates.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <benchmark/benchmark.h>

namespace
{
    constexpr int kCommands = 100000;
    constexpr uint32_t kValueBytes = 64;

    struct BenchProgram : GpuProgram
    {
    };

    struct BenchStage
    {
        GpuProgram* program;
        GpuProgramParameters* parameters;
    };

    void PrepareBenchValues(const GpuProgramParameters&, const ShaderPropertySheet&, const ShaderPropertySheet&, dynamic_array<uint8_t>& stream, GfxDisplayListPatches*)
    {
        stream.resize_uninitialized(kValueBytes);
        for (uint32_t i = 0; i < kValueBytes; ++i)
            stream[i] = uint8_t(i);
    }

    // Two stages of one program description whose value stream has room for 64 bytes.
    struct Scene
    {
        GpuProgramParameters parameters;
        BenchProgram vertex;
        BenchProgram fragment;
        BenchStage stages[2];
        const void* entries[6] = {};
        Matrix4x4f world = Matrix4x4f::identity;
        // The bench's values ignore the sheets; the client prepares only with both given.
        ShaderPropertySheet sheet{kMemDefault};

        Scene()
        {
            for (int i = 0; i < 4; ++i)
                parameters.AddVectorParam("_Value", i * 16, 0, kGpuValueFloat, 4, -1, -1, nullptr);
            parameters.Finalize();
            stages[0] = {&vertex, &parameters};
            stages[1] = {&fragment, &parameters};
            entries[1] = &stages[0];
            entries[2] = &stages[1];
            GfxDeviceShaderHooks hooks;
            hooks.stageProgram = [](const void* entry, GpuProgram*& program, GpuProgramParameters*& params) {
                program = static_cast<const BenchStage*>(entry)->program;
                params = static_cast<const BenchStage*>(entry)->parameters;
            };
            hooks.prepareValues = &PrepareBenchValues;
            SetGfxDeviceShaderHooks(hooks);
        }
    };

    void BM_ThreadedClient(benchmark::State& state)
    {
        Scene scene;
        SetGfxThreadingMode(kGfxThreadingModeThreaded);
        GfxDevice* device = CreateGfxDevice(GfxDeviceRenderer::kNull, 0);
        SetGfxDevice(device);
        const DeviceBlendState* blend = device->CreateBlendState(GfxBlendState());
        for (auto _ : state)
        {
            for (int i = 0; i < kCommands; i += 4)
            {
                device->SetViewport(RectInt{0, 0, 64 + (i & 255), 64});
                scene.world.m_Data[12] = float(i);
                device->SetWorldMatrix(scene.world);
                device->SetBlendState(blend);
                device->SetShadersMainThread(scene.entries, &scene.sheet, &scene.sheet);
            }
            state.PauseTiming();
            device->WaitOnCPUFence(device->InsertCPUFence());
            state.ResumeTiming();
        }
        state.SetItemsProcessed(int64_t(state.iterations()) * kCommands);
        StopGfxDeviceWorkerThread();
        DestroyGfxDevice();
        SetGfxThreadingMode(kGfxThreadingModeDirect);
        SetGfxDeviceShaderHooks({});
    }

    // The direct caller: a threadable device gets its passes prepared (SetShadersThreadable).
    void BM_DirectDevice(benchmark::State& state)
    {
        Scene scene;
        NullGfxDevice device;
        const DeviceBlendState* blend = device.CreateBlendState(GfxBlendState());
        dynamic_array<uint8_t> streams[6];
        for (auto _ : state)
        {
            for (int i = 0; i < kCommands; i += 4)
            {
                device.SetViewport(RectInt{0, 0, 64 + (i & 255), 64});
                scene.world.m_Data[12] = float(i);
                device.SetWorldMatrix(scene.world);
                device.SetBlendState(blend);
                GpuProgram* programs[6] = {nullptr, &scene.vertex, &scene.fragment};
                const void* blocks[6] = {nullptr, &scene.parameters, &scene.parameters};
                const void* prepared[6] = {};
                for (int stage = 1; stage <= 2; ++stage)
                {
                    PrepareBenchValues(scene.parameters, scene.sheet, scene.sheet, streams[stage], nullptr);
                    prepared[stage] = &streams[stage];
                }
                device.SetShadersThreadable(programs, blocks, prepared);
                device.ClearChangeMask();
            }
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(int64_t(state.iterations()) * kCommands);
        SetGfxDeviceShaderHooks({});
    }
}

BENCHMARK(BM_ThreadedClient)->Name("StateCommands/project")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DirectDevice)->Name("StateCommands/peer-direct")->Unit(benchmark::kMillisecond)->UseRealTime();
