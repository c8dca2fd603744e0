// Packing renderer instances for an instanced draw: PackRendererInstances over 10,000 render
// nodes (world matrix and a material colour per instance) beside a plain loop writing the same
// floats to the same layout, the floor any packer has to pay.

#include "Runtime/Rendering/RenderNodes/InstancingProps.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeQueue.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
    // Fills one interleaved instance buffer with a matrix and a colour per instance, once through
    // PackRendererInstances and once by direct copies. A static Scene holds the nodes, the
    // records, the material and the property table that describes the layout. Both benchmarks read
    // the same nodes through the same records and write over the same buffer.
    constexpr uint32_t kInstances = 10000;
    constexpr int32_t kColorID = 7;
    // A 64-byte matrix followed by a 16-byte colour. The plain loop has these offsets written out,
    // so it has to follow any change here.
    constexpr uint16_t kStride = 80;

    // The info member points at this object's own records and queue, so a Scene must not be copied
    // or moved, nor its records resized, once it is built.
    struct Scene
    {
        RenderNodeQueue queue{ kMemTempJobAlloc };
        std::vector<InstanceRecord> records;
        ShaderPropertySheet material{ kMemDefault };
        std::vector<uint8_t> buffer;
        InstancedProperty properties[2];
        RendererInstancesInfo info;

        Scene()
        {
            queue.GetNodes().resize_uninitialized(kInstances);
            // The resize leaves the nodes uninitialised; nothing but the matrices is set
            // afterwards.
            std::memset(static_cast<void*>(queue.GetNodes().data()), 0, sizeof(RenderNode) * kInstances);
            queue.SetNodeCount(kInstances);
            records.resize(kInstances);
            for (uint32_t i = 0; i < kInstances; ++i)
            {
                // A grid of 100 columns: i = 250 lands at (50, 2, 0).
                queue.GetNode(i).worldMatrix.SetTranslate(Vector3f(float(i % 100), float(i / 100), 0));
                records[i] = { { i, 0, 0, 0 } };
            }
            material.SetVector(kColorID, Vector4f(1, 0.5f, 0.25f, 1), 0);
            buffer.resize(size_t(kInstances) * kStride);
            // 16 floats from offset 0, then 4 floats from offset 64. The colour of instance 3 is
            // therefore at 3 * 80 + 64 = 304.
            properties[0] = { 0, 0, kInstancedObjectToWorld, uint8_t(kInstancedDataFloat | (kInstancedKindMatrix << 4)), 16, 0, kStride };
            properties[1] = { kColorID, 0, kInstancedNotBuiltin, uint8_t(kInstancedDataFloat | (kInstancedKindVector << 4)), 4, 64, kStride };
            info.instanceRecords = records.data();
            info.recordCount = records.size();
            info.recordsPerInstance = 1;
            info.nodes = &queue;
        }
    };

    Scene& GetScene()
    {
        static Scene scene;
        return scene;
    }

    void PackProject(benchmark::State& state)
    {
        Scene& scene = GetScene();
        uint8_t* buffers[1] = { scene.buffer.data() };
        for (auto _ : state)
        {
            PackRendererInstances(scene.properties, 2, 0, buffers, 0, kInstances, &scene.material, scene.info);
            // Together with the clobber below, this makes the compiler treat the buffer as read,
            // so the writes cannot be dropped.
            benchmark::DoNotOptimize(scene.buffer.data());
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(int64_t(state.iterations()) * kInstances);
    }

    void PackPlainLoop(benchmark::State& state)
    {
        Scene& scene = GetScene();
        // Looked up once outside the loop, so the timed part is nothing but copying.
        const int32_t offset = scene.material.FindPropertyOffset(kColorID, kShaderPropVector);
        const uint8_t* color = scene.material.GetValueBytes() + offset;
        for (auto _ : state)
        {
            uint8_t* out = scene.buffer.data();
            for (uint32_t i = 0; i < kInstances; ++i, out += kStride)
            {
                // Goes through the record rather than using i directly, so this side pays for the
                // same indirection.
                const RenderNode& node = scene.queue.GetNode(scene.records[i].words[0]);
                std::memcpy(out, node.worldMatrix.m_Data, 64);
                std::memcpy(out + 64, color, 16);
            }
            benchmark::DoNotOptimize(scene.buffer.data());
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(int64_t(state.iterations()) * kInstances);
    }
}

BENCHMARK(PackProject)->Name("PackRendererInstances/project");
BENCHMARK(PackPlainLoop)->Name("PackRendererInstances/peer-plain");
