// Vertex welding (100,000 vertices, 30 % of them repeats of earlier ones, shuffled) beside the
// weld a user would write with a standard hash map keyed by the position's bits, and with
// abseil's flat map when it is found. Each side copies the same input, welds it, and rewrites
// the same index buffer.
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Geometry/VertexWeld.h"

#include <benchmark/benchmark.h>

#if TRELM_BENCH_WITH_ABSL
#include <absl/container/flat_hash_map.h>
#endif

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <unordered_map>
#include <vector>

namespace
{
    // The comma expression calls InitializeMainThreadMemory during static initialisation and
    // stores true, so memory is set up before ProjectWeld builds its kMemTempAlloc arrays.
    const bool s_MemoryInitialized = (InitializeMainThreadMemory(), true);
    constexpr size_t kVertexCount = 100000;

    struct Mesh
    {
        std::vector<Vector3f> positions;
        std::vector<uint32_t> indices;
    };

    const Mesh& SampleMesh()
    {
        // Built on the first call and then shared. Both benchmarks fetch it before their timed
        // loop, and the fixed seed gives them the same mesh.
        static const Mesh mesh = [] {
            Mesh m;
            std::mt19937 random(7);
            std::uniform_real_distribution<float> coordinate(-100.0f, 100.0f);
            // Multiplying first keeps the integer result exact: 100000 * 7 / 10 = 70000 fresh
            // positions, leaving 30000 to be copied from them.
            const size_t unique = kVertexCount * 7 / 10;
            for (size_t i = 0; i < unique; ++i)
                m.positions.push_back(Vector3f(coordinate(random), coordinate(random), coordinate(random)));
            // Both bounds are inclusive, hence unique - 1. Picks come only from the fresh
            // positions and are bit-exact copies.
            std::uniform_int_distribution<size_t> pick(0, unique - 1);
            while (m.positions.size() < kVertexCount)
                m.positions.push_back(m.positions[pick(random)]);
            std::shuffle(m.positions.begin(), m.positions.end(), random);
            // Gives 300000 indices, each vertex used exactly three times, all below kVertexCount.
            for (size_t i = 0; i < kVertexCount * 3; ++i)
                m.indices.push_back(uint32_t(i % kVertexCount));
            std::shuffle(m.indices.begin(), m.indices.end(), random);
            return m;
        }();
        return mesh;
    }

    struct PositionKey
    {
        std::array<uint32_t, 3> bits;
        bool operator==(const PositionKey& other) const { return bits == other.bits; }
    };

    struct PositionKeyHash
    {
        size_t operator()(const PositionKey& key) const
        {
            uint64_t h = key.bits[0];
            // Multiplication binds tighter than ^, so the running hash is scaled modulo 2^64
            // before the next word is mixed in, which makes the order of the coordinates matter.
            h = h * 0x9E3779B97F4A7C15ull ^ key.bits[1];
            h = h * 0x9E3779B97F4A7C15ull ^ key.bits[2];
            // Folds high bits into the low ones, which a table may use to pick a bucket.
            return size_t(h ^ (h >> 29));
        }
    };

    // -0 as +0, so both welds merge the same vertices (none here are NaN).
    PositionKey KeyOf(const Vector3f& p)
    {
        PositionKey key;
        // Without the addition, 0x80000000 and 0x00000000 would be different keys although the
        // floats compare equal. Other non-NaN values keep their bits.
        const float values[3] = {p.x + 0.0f, p.y + 0.0f, p.z + 0.0f};
        std::memcpy(key.bits.data(), values, sizeof(values));
        return key;
    }

    template<typename Map>
    void MapWeld(benchmark::State& state)
    {
        const Mesh& mesh = SampleMesh();
        for (auto _ : state)
        {
            // Copied inside the timed loop because the weld overwrites both arrays, so each pass
            // needs fresh input.
            std::vector<Vector3f> positions = mesh.positions;
            std::vector<uint32_t> indices = mesh.indices;
            std::vector<int32_t> remap(positions.size());
            Map map;
            map.reserve(positions.size());
            size_t kept = 0;
            for (size_t i = 0; i < positions.size(); ++i)
            {
                // If the key is already present, emplace leaves its stored index alone and second
                // is false. Positions A, B, A, C give remap 0, 1, 0, 2 and kept = 3.
                auto inserted = map.emplace(KeyOf(positions[i]), int32_t(kept));
                // Compacting in place works because kept never exceeds i, so no unread position is
                // overwritten.
                if (inserted.second)
                    positions[kept++] = positions[i];
                remap[i] = inserted.first->second;
            }
            positions.resize(kept);
            for (uint32_t& index : indices)
                index = uint32_t(remap[index]);
            benchmark::DoNotOptimize(indices.data());
        }
        state.SetItemsProcessed(state.iterations() * int64_t(kVertexCount));
    }

    void ProjectWeld(benchmark::State& state)
    {
        const Mesh& mesh = SampleMesh();
        for (auto _ : state)
        {
            dynamic_array<Vector3f> positions(kMemTempAlloc);
            // Skips filling elements that the memcpy below overwrites completely.
            positions.resize_uninitialized(mesh.positions.size());
            std::memcpy(positions.data(), mesh.positions.data(), mesh.positions.size() * sizeof(Vector3f));
            dynamic_array<uint32_t> indices(kMemTempAlloc);
            indices.resize_uninitialized(mesh.indices.size());
            std::memcpy(indices.data(), mesh.indices.data(), mesh.indices.size() * sizeof(uint32_t));
            dynamic_array<int32_t> remap(kMemTempAlloc);
            benchmark::DoNotOptimize(WeldVerticesByPosition(positions, indices, remap));
            benchmark::DoNotOptimize(indices.data());
        }
        state.SetItemsProcessed(state.iterations() * int64_t(kVertexCount));
    }
}

BENCHMARK(ProjectWeld)->Name("Weld100k/project")->Unit(benchmark::kMicrosecond);
BENCHMARK(MapWeld<std::unordered_map<PositionKey, int32_t, PositionKeyHash>>)->Name("Weld100k/peer-std")->Unit(benchmark::kMicrosecond);
#if TRELM_BENCH_WITH_ABSL
BENCHMARK(MapWeld<absl::flat_hash_map<PositionKey, int32_t, PositionKeyHash>>)->Name("Weld100k/peer-abseil")->Unit(benchmark::kMicrosecond);
#endif
