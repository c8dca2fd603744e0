// Transform values over one hierarchy of 10,000 slots (a tree of fan-out 4, depth about 7):
// world-position reads walk the ancestors, local writes OR masks into the subtree, and change
// gathering visits only queued hierarchies. Beside each engine path sits the naive peer it
// replaces: a world position through the full 4x4 matrix chain. Compared (tools/bench-ratios):
//   WorldPositions ... the root moves, then every slot's world position is read, against a
//                      plain parent-first pass over Eigen matrices built from the same local
//                      values (10,000 and 100,000 slots, a tree of fan-out 4 about 8 deep).
//   WorldPositionsFlat the same over a tree of depth 1 (every slot a child of the root): one
//                      step per read on both sides. World positions are not cached, so a read
//                      walks every ancestor while the pass takes its parent's matrix; this row
//                      is the cost of one step, and WorldPositions over it the cost of the walk.
//                      No change system watches these slots, so the root move raises nothing;
//                      in a running engine the has-changed system watches every transform and
//                      the move also walks the subtree to raise its bit (LocalPositionWrites
//                      times that walk).
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Transform/TransformValues.h"

#include <benchmark/benchmark.h>

#include <Eigen/Geometry>

#include <vector>

namespace
{
    const bool s_Initialized = (InitializeMainThreadMemory(), InitializeJobSystem(), CreateTransformChangeDispatch(), CreateTransformHierarchyChangeDispatch(), true);

    constexpr uint32_t kCount = 10000;

    // Depth-first numbering of a tree of fan-out 4, at most maxDepth deep.
    void Fill(TransformHierarchy& h, int32_t parent, uint32_t& next, int depth, uint32_t count, int maxDepth)
    {
        const uint32_t slot = next++;
        h.m_Parent[slot] = parent;
        h.m_Local[slot] = TransformTRS{ Vector3f(0.5f, float(depth), 0.25f), 0, Quaternionf(0.0f, 0.258819f, 0.0f, 0.965926f), Vector3f(1.1f, 1.1f, 1.1f), 0 };
        h.m_SubtreeSize[slot] = 1;
        for (int child = 0; child < 4 && next < count && depth < maxDepth; ++child)
        {
            const uint32_t before = next;
            Fill(h, int32_t(slot), next, depth + 1, count, maxDepth);
            h.m_SubtreeSize[slot] += next - before;
        }
    }

    // A full tree of depth 7 would hold 21,845 slots, of depth 9 349,525.
    TransformHierarchy* MakeTree(uint32_t count = kCount, int maxDepth = 7)
    {
        TransformHierarchy* h = TransformHierarchy::Create(count, kMemTransform);
        uint32_t next = 0;
        Fill(*h, -1, next, 0, count, maxDepth);
        ReserveFront(*h, int32_t(count) - 1);
        return h;
    }

    // The root and count - 1 children, with the local values the deep tree's slots have.
    TransformHierarchy* MakeFlatTree(uint32_t count)
    {
        TransformHierarchy* h = TransformHierarchy::Create(count, kMemTransform);
        for (uint32_t i = 0; i < count; ++i)
        {
            h->m_Parent[i] = i == 0 ? -1 : 0;
            h->m_SubtreeSize[i] = i == 0 ? count : 1;
            h->m_Local[i] = TransformTRS{ Vector3f(0.5f, float(i != 0), 0.25f), 0, Quaternionf(0.0f, 0.258819f, 0.0f, 0.965926f), Vector3f(1.1f, 1.1f, 1.1f), 0 };
        }
        ReserveFront(*h, int32_t(count) - 1);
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

    template<bool Flat>
    void WorldPositionsProject(benchmark::State& state)
    {
        const uint32_t count = uint32_t(state.range(0));
        TransformHierarchy* h = Flat ? MakeFlatTree(count) : MakeTree(count, 9);
        float x = 0.0f;
        for (auto _ : state)
        {
            x += 1.0f;
            SetLocalPosition(TransformAccess{ h, 0 }, Vector3f(x, 0.0f, 0.0f));
            for (uint32_t i = 0; i < count; ++i)
                benchmark::DoNotOptimize(GetWorldPosition(TransformAccess{ h, i }));
        }
        state.SetItemsProcessed(int64_t(state.iterations()) * count);
        TransformHierarchy::Destroy(h);
    }
    BENCHMARK(WorldPositionsProject<false>)->Name("WorldPositions/project")->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
    BENCHMARK(WorldPositionsProject<true>)->Name("WorldPositionsFlat/project")->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

    template<bool Flat>
    void WorldPositionsEigen(benchmark::State& state)
    {
        const uint32_t count = uint32_t(state.range(0));
        TransformHierarchy* h = Flat ? MakeFlatTree(count) : MakeTree(count, 9);
        std::vector<Eigen::Affine3f, Eigen::aligned_allocator<Eigen::Affine3f>> local(count), world(count);
        std::vector<int32_t> parent(h->m_Parent, h->m_Parent + count);
        for (uint32_t i = 0; i < count; ++i)
        {
            const TransformTRS& trs = h->m_Local[i];
            const Eigen::Quaternionf rotation(trs.q.w, trs.q.x, trs.q.y, trs.q.z);
            local[i] = Eigen::Translation3f(trs.t.x, trs.t.y, trs.t.z) * rotation * Eigen::Scaling(trs.s.x, trs.s.y, trs.s.z);
        }
        TransformHierarchy::Destroy(h);
        float x = 0.0f;
        for (auto _ : state)
        {
            x += 1.0f;
            local[0].translation() = Eigen::Vector3f(x, 0.0f, 0.0f);
            world[0] = local[0];
            benchmark::DoNotOptimize(world[0].translation().data());
            for (uint32_t i = 1; i < count; ++i)
            {
                world[i] = world[uint32_t(parent[i])] * local[i];
                benchmark::DoNotOptimize(world[i].translation().data());
            }
        }
        state.SetItemsProcessed(int64_t(state.iterations()) * count);
    }
    BENCHMARK(WorldPositionsEigen<false>)->Name("WorldPositions/peer-eigen")->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
    BENCHMARK(WorldPositionsEigen<true>)->Name("WorldPositionsFlat/peer-eigen")->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
}
