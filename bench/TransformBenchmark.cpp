// Transform values over one hierarchy of 10,000 slots (a tree of fan-out 4, depth about 7):
// world-position reads walk the ancestors, local writes OR masks into the subtree, and change
// gathering visits only queued hierarchies. Beside each engine path sits the naive peer it
// replaces: a world position through the full 4x4 matrix chain.
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Transform/TransformValues.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
    const bool s_Initialized = (InitializeMainThreadMemory(), InitializeJobSystem(), CreateTransformChangeDispatch(), CreateTransformHierarchyChangeDispatch(), true);

    constexpr uint32_t kCount = 10000;

    // Depth-first numbering of a tree of fan-out 4.
    void Fill(TransformHierarchy& h, int32_t parent, uint32_t& next, int depth)
    {
        const uint32_t slot = next++;
        h.m_Parent[slot] = parent;
        h.m_Local[slot] = TransformTRS{ Vector3f(0.5f, float(depth), 0.25f), 0, Quaternionf(0.0f, 0.258819f, 0.0f, 0.965926f), Vector3f(1.1f, 1.1f, 1.1f), 0 };
        h.m_SubtreeSize[slot] = 1;
        for (int child = 0; child < 4 && next < kCount && depth < 7; ++child)
        {
            const uint32_t before = next;
            Fill(h, int32_t(slot), next, depth + 1);
            h.m_SubtreeSize[slot] += next - before;
        }
    }

    TransformHierarchy* MakeTree()
    {
        TransformHierarchy* h = TransformHierarchy::Create(kCount, kMemTransform);
        uint32_t next = 0;
        Fill(*h, -1, next, 0); // a full tree of depth 7 would hold 21,845: all 10,000 fit
        ReserveFront(*h, int32_t(kCount) - 1);
        return h;
    }

    void WorldPositionReads(benchmark::State& state)
    {
        TransformHierarchy* h = MakeTree();
        for (auto _ : state)
        {
            for (uint32_t i = 0; i < kCount; ++i)
                benchmark::DoNotOptimize(GetWorldPosition(TransformAccess{ h, i }));
        }
        state.SetItemsProcessed(int64_t(state.iterations()) * kCount);
        TransformHierarchy::Destroy(h);
    }
    BENCHMARK(WorldPositionReads)->Unit(benchmark::kMicrosecond);

    void WorldPositionThroughMatrices(benchmark::State& state)
    {
        TransformHierarchy* h = MakeTree();
        Matrix4x4f m;
        for (auto _ : state)
        {
            for (uint32_t i = 0; i < kCount; ++i)
            {
                GetLocalToWorldMatrix(TransformAccess{ h, i }, m);
                benchmark::DoNotOptimize(m.GetPosition());
            }
        }
        state.SetItemsProcessed(int64_t(state.iterations()) * kCount);
        TransformHierarchy::Destroy(h);
    }
    BENCHMARK(WorldPositionThroughMatrices)->Unit(benchmark::kMicrosecond);

    void LocalPositionWrites(benchmark::State& state)
    {
        TransformChangeDispatch& dispatch = GetTransformChangeDispatch();
        int32_t bit = dispatch.RegisterSystem("BenchTranslation", TransformChangeDispatch::kChangeTranslation);
        TransformHierarchy* h = MakeTree();
        for (uint32_t i = 0; i < kCount; ++i)
            dispatch.SetSystemInterested(*h, i, bit, true);
        float x = 0.0f;
        for (auto _ : state)
        {
            x += 1.0f;
            for (uint32_t i = 0; i < kCount; ++i)
                SetLocalPosition(TransformAccess{ h, i }, Vector3f(x, 0.0f, 0.0f));
            dispatch.QueueHierarchy(*h);
        }
        state.SetItemsProcessed(int64_t(state.iterations()) * kCount);
        TransformHierarchy::Destroy(h);
        dispatch.UnregisterSystem(&bit);
    }
    BENCHMARK(LocalPositionWrites)->Unit(benchmark::kMicrosecond);

    // Ten hierarchies of 1,000 so the gathering spreads over jobs; every tenth leaf-most slot moved.
    void GatherAfterTouchingTenPercent(benchmark::State& state)
    {
        TransformChangeDispatch& dispatch = GetTransformChangeDispatch();
        int32_t bit = dispatch.RegisterSystem("BenchGather", TransformChangeDispatch::kChangeTranslation);
        std::vector<TransformHierarchy*> trees;
        for (int t = 0; t < 10; ++t)
        {
            TransformHierarchy* h = TransformHierarchy::Create(1000, kMemTransform);
            ReserveFront(*h, 999);
            for (uint32_t i = 0; i < 1000; ++i)
            {
                h->m_Parent[i] = i == 0 ? -1 : 0;
                h->m_SubtreeSize[i] = i == 0 ? 1000 : 1;
                h->m_Local[i] = TransformTRS{ Vector3f::zero, 0, Quaternionf::identity, Vector3f::one, 0 };
                dispatch.SetSystemInterested(*h, i, bit, true);
            }
            trees.push_back(h);
        }
        TransformChangeDispatch::AccessArray pairs;
        float x = 0.0f;
        for (auto _ : state)
        {
            state.PauseTiming();
            x += 1.0f;
            for (TransformHierarchy* h : trees)
            {
                for (uint32_t i = 1; i < 1000; i += 10)
                    SetLocalPosition(TransformAccess{ h, i }, Vector3f(x, 0.0f, 0.0f));
                dispatch.QueueHierarchy(*h);
            }
            state.ResumeTiming();
            benchmark::DoNotOptimize(dispatch.GatherChanged(bit, pairs));
        }
        for (TransformHierarchy* h : trees)
            TransformHierarchy::Destroy(h);
        dispatch.UnregisterSystem(&bit);
    }
    BENCHMARK(GatherAfterTouchingTenPercent)->Unit(benchmark::kMicrosecond);
}
