// A canvas batch rebuild of 1,000 and 10,000 quads over 4 materials and 16 textures, laid out
// on a grid with every second quad overlapping its neighbour: the job chain (element fill on
// parallel slot ranges, their combination, the depth grid and sort, batch and sub-batch
// generation with their sheets) and the geometry job writing transformed vertices and re-based
// 16-bit indices into the null device's mapped buffers, waited for. With one job worker and
// with one per processor the process may run on. Peer: a direct loop on the calling thread that
// sorts the same records by (material, texture) with std::sort and copies each quad's
// transformed vertices and colour into one array. The ratio is what the engine adds to that
// plain sort and copy: the overlap-keeping depth grid, the batch records and property sheets,
// the job hand-offs and the geometry references. Compared (tools/bench-ratios):
//   CanvasBatch ... quads 1,000 and 10,000; workers 1 and one per processor.
#include "Modules/UI/CanvasBatchData.h"
#include "Modules/UI/CanvasBatchJobs.h"
#include "Platform/DeviceInfo/DeviceInfo.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/Color.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
    constexpr int kMaterials = 4;
    constexpr int kTextures = 16;

    struct Scene
    {
        NullGfxDevice* device = nullptr;
        std::vector<int32_t> materials;
        SharedMeshData* quad = nullptr;
        int workers = -2;
    };

    SharedMeshData* MakeQuad()
    {
        SharedMeshData* mesh = new SharedMeshData(kMemDefault);
        VertexFormatAndDimension formats[kShaderChannelCount];
        for (int c = 0; c < kShaderChannelCount; ++c)
            formats[c] = kDefaultVertexChannelFormats[c];
        const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
        VertexData& data = mesh->GetVertexData();
        data.Resize(4, mask, ChannelOrder::Identity(), formats);
        uint32_t stride = 0;
        uint8_t* position = data.GetChannelDataStrided(kShaderChannelVertex, 0, stride);
        for (uint32_t i = 0; i < 4; ++i)
        {
            const float p[3] = { float(i % 2) * 8, float(i / 2) * 8, 0 };
            std::memcpy(position + i * stride, p, sizeof(p));
        }
        uint8_t* color = data.GetChannelDataStrided(kShaderChannelColor, 0, stride);
        for (uint32_t i = 0; i < 4; ++i)
            std::memset(color + i * stride, 255, 4);
        const uint16_t indices[6] = { 0, 1, 2, 2, 1, 3 };
        mesh->indexFormat = kIndexFormat16;
        mesh->indexBuffer.resize_uninitialized(sizeof(indices));
        std::memcpy(mesh->indexBuffer.data(), indices, sizeof(indices));
        return mesh;
    }

    Scene& StartOnce()
    {
        static Scene scene;
        if (scene.device != nullptr)
            return scene;
        StartObjectModel([] {});
        scene.device = new NullGfxDevice();
        SetGfxDevice(scene.device);
        for (int m = 0; m < kMaterials; ++m)
            scene.materials.push_back(CreateObjectFromCode<GameObject>()->GetInstanceID());
        std::sort(scene.materials.begin(), scene.materials.end());
        scene.quad = MakeQuad();
        return scene;
    }

    void UseWorkers(Scene& scene, int workers)
    {
        if (scene.workers == workers)
            return;
        if (scene.workers != -2)
            DestroyJobQueue();
        CreateJobQueue("Job", "Worker", workers);
        scene.workers = workers;
    }

    // Quad i on a 100-wide grid of 10-unit cells; odd quads shifted onto their left neighbour.
    std::vector<CanvasRenderSlot> MakeSlots(const Scene& scene, int count)
    {
        std::vector<CanvasRenderSlot> slots(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
        {
            CanvasRenderSlot& slot = slots[size_t(i)];
            const float x = float(i % 100) * 10 - float(i % 2) * 5;
            const float y = float(i / 100) * 10;
            slot.materialIDs[0] = scene.materials[size_t(i % kMaterials)];
            slot.materialCount = 1;
            slot.textureID = TextureID(1 + (i / kMaterials) % kTextures);
            slot.geometry = scene.quad;
            slot.subMeshes[0].indexCount = 6;
            slot.subMeshes[0].vertexCount = 4;
            slot.transform.SetTranslate(Vector3f(x, y, 0));
            slot.rectA = Vector4f(x, y, -(x + 8), -(y + 8));
            slot.rectB = Vector4f(x + 8, y + 8, -x, -y);
            slot.canvasBoundsMin = Vector3f(x, y, 0);
            slot.canvasBoundsMax = Vector3f(x + 8, y + 8, 0);
            slot.color = Vector4f(1, 1, 1, float(1 + i % 3) / 3.0f);
        }
        return slots;
    }

    void CanvasBatch(benchmark::State& state)
    {
        Scene& scene = StartOnce();
        UseWorkers(scene, int(state.range(1)));
        const std::vector<CanvasRenderSlot> slots = MakeSlots(scene, int(state.range(0)));
        CanvasBatchData data;
        UI::UIBatchRebuildSettings settings;
        settings.minimumCellSize = 100;
        const uint32_t vertices = uint32_t(slots.size()) * 4;
        const uint32_t indices = uint32_t(slots.size()) * 6;
        for (auto _ : state)
        {
            UI::ScheduleCanvasBatchBuild(data, int(slots.size()), slots.data(), vertices, indices, settings);
            UI::CompleteCanvasGeometryJob(data);
            benchmark::DoNotOptimize(data.subBatchesInUse);
        }
        state.counters["subBatches"] = double(data.subBatchesInUse);
        state.SetItemsProcessed(state.iterations() * int64_t(slots.size()));
        UI::ClearCanvasBatchData(data);
    }

    struct PeerRecord
    {
        int32_t material;
        TextureID texture;
        int32_t index;
    };

    struct PeerVertex
    {
        float position[3];
        ColorRGBA32 color;
        float uv[2];
    };

    void DirectSortAndCopy(benchmark::State& state)
    {
        Scene& scene = StartOnce();
        const std::vector<CanvasRenderSlot> slots = MakeSlots(scene, int(state.range(0)));
        std::vector<PeerRecord> records(slots.size());
        std::vector<PeerVertex> out(slots.size() * 4);
        const VertexData& quad = scene.quad->GetVertexData();
        const uint8_t* positions = quad.GetChannelDataPtr(kShaderChannelVertex);
        const uint32_t stride = quad.GetChannelStride(kShaderChannelVertex);
        for (auto _ : state)
        {
            for (size_t i = 0; i < slots.size(); ++i)
                records[i] = PeerRecord{ slots[i].materialIDs[0], slots[i].textureID, int32_t(i) };
            std::sort(records.begin(), records.end(), [](const PeerRecord& a, const PeerRecord& b) {
                return a.material != b.material ? a.material < b.material : a.texture < b.texture;
            });
            PeerVertex* write = out.data();
            for (const PeerRecord& record : records)
            {
                const CanvasRenderSlot& slot = slots[size_t(record.index)];
                const ColorRGBA32 color = ToColorRGBA32(ColorRGBAf(slot.color.x, slot.color.y, slot.color.z, slot.color.w));
                for (uint32_t v = 0; v < 4; ++v)
                {
                    Vector3f p;
                    std::memcpy(&p, positions + v * stride, sizeof(p));
                    const Vector3f world = slot.transform.MultiplyPoint3x4(p);
                    std::memcpy(write->position, &world, sizeof(world));
                    write->color = color;
                    write->uv[0] = write->uv[1] = 0;
                    ++write;
                }
            }
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * int64_t(slots.size()));
    }

    void Arguments(benchmark::internal::Benchmark* benchmark)
    {
        // One per processor the process may run on (its affinity mask), as the player sizes its queue.
        const int all = std::max(1, IPhoneGetProcessorCount());
        for (int quads : { 1000, 10000 })
            for (int workers : { 1, all })
                benchmark->Args({ quads, workers });
    }
}

BENCHMARK(CanvasBatch)->Name("CanvasBatch/project")->Apply(Arguments)->ArgNames({ "quads", "workers" })->UseRealTime();
BENCHMARK(DirectSortAndCopy)->Name("CanvasBatch/peer-stdsort")->Apply(Arguments)->ArgNames({ "quads", "workers" })->UseRealTime();
