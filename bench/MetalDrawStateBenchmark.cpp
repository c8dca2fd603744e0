// The Metal device's per-draw state on the stand-in (draws recorded, not rasterised): 10,000
// draws alternating two pipelines with changing constants through the constant-buffer writes,
// SetupDrawState and the binding flush, beside a direct loop doing the same work by hand
// (the constant bytes copied into a ring, the same pipeline keys hashed).

#include "Platform/Metal/MTLDescriptors.h"
#include "Platform/Metal/MTLFramework.h"
#include "Platform/Metal/MTLStandIn.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/GfxGenericHash.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalPlatformHooks.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalPipelines.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
    constexpr int kDraws = 10000;
    // The two vertex functions have the same body and differ only in name, which is enough to give
    // the benchmark two programs to alternate. The names must match the entries that SharedScene
    // asks for.
    const char* const kShaders = R"(struct VertexOut { float4 position [[position]]; };
vertex VertexOut vs_a() { VertexOut o; return o; }
vertex VertexOut vs_b() { VertexOut o; return o; }
fragment half4 fs_main(VertexOut in [[stage_in]]) { return half4(1); }
)";

    // What the draws need, built once by SharedScene. It is never torn down: the pointers stay
    // valid until the process ends.
    struct Scene
    {
        MTLDevice* metal = nullptr;
        MTLCommandQueue* queue = nullptr;
        GfxDeviceMetal* device = nullptr;
        GpuProgramMetal* programs[3] = {};
        MTLTexture* target = nullptr;
        RenderSurfaceMetal color;
    };

    Scene& SharedScene()
    {
        // The lambda runs on the first call only, and later calls get the same scene. The scene is
        // on the heap and never deleted, so no destructor runs at exit.
        static Scene* scene = [] {
            Scene* made = new Scene;
            made->metal = MTLCreateSystemDefaultDevice();
            made->queue = made->metal->newCommandQueue();
            // The hook lambdas capture nothing and reach the scene through this static. The device
            // and the queue are therefore stored in the scene, and the hooks installed, before the
            // Metal graphics device is created.
            static Scene* current = made;
            GfxDeviceMetalPlatformHooks hooks;
            hooks.metalDevice = [] { return current->metal; };
            hooks.metalBundle = [] { return MTLFrameworkBundle::metalBundle(); };
            hooks.mainCommandQueue = [] { return current->queue; };
            hooks.osVersion = [] { return 110000; };
            SetGfxDeviceMetalPlatformHooks(hooks);
            made->device = static_cast<GfxDeviceMetal*>(CreateGfxDeviceMetal());
            const char* entries[3] = {"vs_a", "vs_b", "fs_main"};
            for (int i = 0; i < 3; ++i)
            {
                made->programs[i] = new GpuProgramMetal();
                // The two vertex entries are created with 1 and the fragment entry with 2, the
                // same numbers that index m_Programs when they are bound.
                made->programs[i]->CreateFromSource(i < 2 ? 1 : 2, kShaders, std::strlen(kShaders), entries[i]);
            }
            MTLRef<MTLTextureDescriptor> d = MTLRef<MTLTextureDescriptor>::Adopt(MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatBGRA8Unorm, 8, 8, false));
            d->setUsage(MTLTextureUsageRenderTarget);
            made->target = made->metal->newTextureWithDescriptor(d.get());
            made->color.texture = made->target;
            // Repeats by hand the 8 by 8 size given to the texture descriptor above; change both
            // together.
            made->color.width = made->color.height = 8, made->color.samples = 1, made->color.colorSurface = true;
            RenderTargetSetup setup;
            setup.color[0] = &made->color;
            setup.colorCount = 1;
            made->device->SetRenderTargets(setup);
            // The fragment program is bound once here. The benchmark only ever replaces slot 1, so
            // this one stays in place for all draws.
            made->device->GetCommandState().m_Programs[2] = made->programs[2];
            return made;
        }();
        return *scene;
    }
}

static void BM_MetalDrawState(benchmark::State& state)
{
    Scene& scene = SharedScene();
    GfxDeviceMetal& device = *scene.device;
    MetalBufferBindings& bindings = device.GetBufferBindings();
    float constants[16] = {};
    for (auto _ : state)
    {
        // Inside the timed loop, because each iteration finishes its pass and commits at the end
        // and so needs an encoder again.
        device.EnsureRenderEncoder();
        bindings.BeginProgramBindings();
        // The shift binds tighter than the or, so the first argument has 64 in its upper half and
        // 1 in its lower: 0x4000000001. The 64 is also the buffer's size, which must hold the 16
        // floats of 4 bytes written per draw.
        bindings.RegisterConstantBuffer(uint64_t(64) << 32 | 1, 64, false, 1, 0);
        for (int draw = 0; draw < kDraws; ++draw)
        {
            // Even draws take the first vertex program and odd draws the second, so no draw
            // repeats the program of the one before, not even across iterations: draw 9,999 is odd
            // and draw 0 even.
            device.GetCommandState().m_Programs[1] = scene.programs[draw & 1];
            // Changes the contents on each draw, so a write can't be skipped as identical to the
            // last one. The other 15 floats stay zero.
            constants[0] = float(draw);
            bindings.WriteConstantBuffer(0, 0, constants, sizeof(constants));
            bindings.BindWrittenConstantBuffers();
            metal::PipeKey key;
            benchmark::DoNotOptimize(device.SetupDrawState(nullptr, nullptr, 0, false, key));
            bindings.FlushStageBuffers(false, 1, 2);
        }
        device.FinishCurrentPass(true);
        // The commit is timed too, so its cost and the requested wait are spread over the 10,000
        // draws.
        device.Commit(GfxDeviceMetalBase::kCommitWaitCompleted);
    }
    state.SetItemsProcessed(state.iterations() * kDraws);
}
BENCHMARK(BM_MetalDrawState)->Name("MetalDrawState/project")->Unit(benchmark::kMillisecond);

static void BM_DirectDrawState(benchmark::State& state)
{
    // One 64-byte slot per draw, 640,000 bytes in all, allocated and zeroed before timing starts.
    // Each iteration fills it again from the first slot.
    std::vector<uint8_t> ring(size_t(kDraws) * 64);
    float constants[16] = {};
    metal::PipeKey keys[2];
    // The keys differ only in this pointer. The loop just hashes them and never follows it.
    keys[0].vertexProgram = reinterpret_cast<GpuProgramMetal*>(uintptr_t(0x1000));
    keys[1].vertexProgram = reinterpret_cast<GpuProgramMetal*>(uintptr_t(0x2000));
    for (auto _ : state)
    {
        size_t hashes = 0;
        for (int draw = 0; draw < kDraws; ++draw)
        {
            constants[0] = float(draw);
            std::memcpy(ring.data() + size_t(draw) * 64, constants, sizeof(constants));
            // Summing makes every hash count towards the value kept below; otherwise the compiler
            // could remove the hashing.
            hashes += GfxGenericHash<metal::PipeKey>()(keys[draw & 1]);
        }
        benchmark::DoNotOptimize(hashes);
        benchmark::DoNotOptimize(ring.data());
    }
    state.SetItemsProcessed(state.iterations() * kDraws);
}
BENCHMARK(BM_DirectDrawState)->Name("MetalDrawState/peer-direct")->Unit(benchmark::kMillisecond);
