// The render node queue and its conversion: a counting fake row for mesh renderers whose job
// fill defers some entries, the default path through AddAsRenderNode for a type without a
// row, the gap fill and job order of the result against a model of the algorithm, providers,
// the early outs, Clear's releases, custom properties and a queue without pages.
#include "Runtime/Rendering/RenderNodes/RenderNodePreparation.h"

#include "Runtime/Rendering/Culling/CullingTestSupport.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeQueue.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/JobBatchDispatcher.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Core/TestWatchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <vector>

namespace
{
    // Which mesh entries the job fill passes on to the main thread instead of writing itself; odd
    // and even go by scene index.
    enum DeferMode
    {
        kDeferNone,
        kDeferOddNodes,
        kDeferAll,
    };

    // What the fake callbacks count and how they behave. The counters are atomic so that a
    // callback may run on any thread; mode is a plain field, so a test sets it before the
    // conversion starts and leaves it alone until the jobs are done.
    struct FakeRow
    {
        std::atomic<int> begins{0};
        std::atomic<int> ends{0};
        std::atomic<int> cleanups{0};
        std::atomic<int> queueCleanups{0};
        DeferMode mode = kDeferNone;
    };
    // The callbacks are plain functions without access to the fixture, so they reach the current
    // test's row through this pointer. The fixture sets it and takes it back.
    FakeRow* s_Row = nullptr;

    void CountCleanup(RenderNodeQueue&, uint32_t)
    {
        s_Row->cleanups.fetch_add(1);
    }

    void CountQueueCleanup(void*)
    {
        s_Row->queueCleanups.fetch_add(1);
    }

    // Writes the node at the output index; a missing page skips it.
    void WriteNode(RenderNodePrepareThreadContext& context)
    {
        // The memory is asked for before the node is touched: on null neither the node nor
        // outputIndex changes, and the caller simply moves on to its next entry.
        void* data = context.pageBlock.Allocate(48);
        if (data == nullptr)
            return;
        RenderNode& node = *context.NextNode();
        RenderNode::FillTransformAndBounds(*context.CurrentSceneNode().renderer, context.CurrentSceneNode().layer, node, context.CurrentLODFade());
        node.customData = data;
        node.cleanup = CountCleanup;
        // Advancing the index is what makes the node count as written, so it comes after the
        // fields are filled.
        ++context.outputIndex;
    }

    bool Defers(const RenderNodePrepareThreadContext& context)
    {
        // Tests the scene index stored in the list, not the position in the list. ModelOrder tests
        // its p the same way, which works because ListEverything makes the two equal.
        return s_Row->mode == kDeferAll || (s_Row->mode == kDeferOddNodes && context.indices[context.position] % 2 == 1);
    }

    // Handles the run of entries that share the type at the current position and leaves position
    // on the first entry it did not handle. Each entry is either written here or deferred, never
    // both.
    void FillJob(RenderNodePrepareThreadContext& context)
    {
        const int type = context.CurrentType();
        for (; context.position < context.endPosition && context.CurrentType() == type; ++context.position)
        {
            if (Defers(context))
                RenderNodePrepareContext::AddCustomNode(context);
            else
                WriteNode(context);
        }
    }

    // Writes the entries that the job fill deferred. It must not ask Defers again: in kDeferAll
    // mode the entries would be put off once more and no node would come out.
    void FillMainThread(RenderNodePrepareThreadContext& context)
    {
        const int type = context.CurrentType();
        for (; context.position < context.endPosition && context.CurrentType() == type; ++context.position)
            WriteNode(context);
    }

    // Adds one queue cleanup per conversion, which lets a test compare queueCleanups with the
    // number of conversions. The returned pointer comes back as the argument of End.
    void* Begin(RenderNodePrepareContext& context)
    {
        s_Row->begins.fetch_add(1);
        context.queue->AddCleanup(kRendererMesh, CountQueueCleanup, nullptr);
        return s_Row;
    }

    void End(void* data)
    {
        static_cast<FakeRow*>(data)->ends.fetch_add(1);
    }

    // Replaces the callbacks of mesh renderers with the fake row for the length of one test. Other
    // renderer types keep what they have, so a scene that mixes in kRendererVFX also covers the
    // default path.
    class RenderNodeQueueTests : public ::testing::Test
    {
    protected:
        // The old row is copied in the initializer list, before the body registers the fake one
        // over it.
        RenderNodeQueueTests() : m_SavedRow(GetRendererTypeCallbacks(kRendererMesh))
        {
            s_Row = &m_Row;
            RegisterRendererTypeCallbacks(kRendererMesh, FillMainThread, FillJob, Begin, End, nullptr);
        }
        ~RenderNodeQueueTests() override
        {
            // The callback table outlives the test, so the saved row goes back before s_Row is
            // cleared; otherwise a later conversion could call a fake with a null row.
            RegisterRendererTypeCallbacks(kRendererMesh, m_SavedRow.fillMainThread, m_SavedRow.fillJob, m_SavedRow.begin, m_SavedRow.end, m_SavedRow.release);
            s_Row = nullptr;
        }

        // Every node of the scene listed as visible in source 1.
        void ListEverything(CullResults& results)
        {
            // Wiring comes first, because the loop below writes through list.indices and allocates
            // nothing itself.
            m_Scene.WireInto(results);
            VisibleIndexList& list = results.sceneCullingOutput.visible[kDynamicRenderers];
            for (int32_t i = 0; i < int32_t(m_Scene.nodes.size()); ++i)
                list.indices[i] = i;
            list.count = int32_t(m_Scene.nodes.size());
        }

        bool Prepare(CullResults& results, RenderNodeQueue& queue)
        {
            return results.PrepareRenderNodes(kRenderNodeAddProjectors | kRenderNodeSampleLightProbes, queue);
        }

        // Scene indices of the queue's nodes in order.
        std::vector<int> NodeOrder(const RenderNodeQueue& queue) const
        {
            // Nodes carry no scene index, so they are traced back by renderer pointer. The lookup
            // with at() throws for a renderer that is not in the scene, so a stray node cannot
            // pass as index 0.
            std::map<const BaseRenderer*, int> indexOf;
            for (size_t i = 0; i < m_Scene.nodes.size(); ++i)
                indexOf[m_Scene.nodes[i].renderer] = int(i);
            std::vector<int> order;
            for (uint32_t i = 0; i < queue.GetNodeCount(); ++i)
                order.push_back(indexOf.at(queue.GetNode(i).renderer));
            return order;
        }

        // The conversion as specified, for a single visible list holding every node in order:
        // each range's job nodes, gaps filled from the back of the last later range that still
        // has nodes, then each range's deferred nodes in job order.
        std::vector<int> ModelOrder(int workers) const
        {
            const int count = int(m_Scene.nodes.size());
            BatchRange ranges[kMaxBatchJobCount];
            const int n = ComputeRenderNodeJobRanges(ranges, count, workers);
            // One slot per scene entry, with -1 for unwritten. A gap that wrongly reached the
            // result would show up as -1 in the comparison.
            std::vector<int> slots(size_t(count), -1);
            std::vector<uint64_t> written(size_t(n), 0);
            std::vector<std::vector<int>> deferred(static_cast<size_t>(n), std::vector<int>());
            for (int r = 0; r < n; ++r)
            {
                for (uint64_t p = ranges[r].start; p < ranges[r].start + ranges[r].count; ++p)
                {
                    const SceneNode& node = m_Scene.nodes[p];
                    // A removed entry yields no node at all, neither written nor deferred, so it
                    // too leaves a gap at the end of its range.
                    if (node.IsRemovedWhileLocked())
                        continue;
                    const bool rowType = node.renderer->GetRendererType() == kRendererMesh;
                    // Types without the fake row are deferred in all modes, since no job fill
                    // exists for them here.
                    const bool defer = !rowType || m_Row.mode == kDeferAll || (m_Row.mode == kDeferOddNodes && p % 2 == 1);
                    if (defer)
                        deferred[size_t(r)].push_back(int(p));
                    else
                        slots[ranges[r].start + written[size_t(r)]++] = int(p);
                }
            }
            // Example: two ranges of 4 start at 0 and 4, with 2 and 3 nodes written. Position 2
            // takes slot 6 and position 3 takes slot 5, after which the counts are 4 and 1 and
            // only slot 4 is left in the second range.
            for (int j = 0; j + 1 < n; ++j)
            {
                for (uint64_t position = ranges[j].start + written[size_t(j)]; position < ranges[j + 1].start; ++position)
                {
                    int k = n - 1;
                    while (k > j && written[size_t(k)] == 0)
                        --k;
                    // No later range has a node left, so the remaining gaps of this range stay
                    // open.
                    if (k == j)
                        break;
                    // The decrement comes first, so it both picks the last node of range k and
                    // removes it from that range.
                    slots[position] = slots[ranges[k].start + --written[size_t(k)]];
                    ++written[size_t(j)];
                }
            }
            std::vector<int> order;
            // Only the first written[r] slots of a range count; what was moved away still sits
            // behind them as a stale copy.
            for (int r = 0; r < n; ++r)
                for (uint64_t k = 0; k < written[size_t(r)]; ++k)
                    order.push_back(slots[ranges[r].start + k]);
            for (const std::vector<int>& list : deferred)
                order.insert(order.end(), list.begin(), list.end());
            return order;
        }

        RendererTypeCallbacks m_SavedRow;
        FakeRow m_Row;
        CullingTestScene m_Scene;
    };

    // Supplies exactly one node, matching the 1 it passes to its base class. Release only counts
    // and does not delete, so the test keeps ownership and can read the counter afterwards.
    class OneNodeProvider : public RenderNodeProvider
    {
    public:
        explicit OneNodeProvider(BaseRenderer& renderer) : RenderNodeProvider(1), m_Renderer(renderer) {}
        uint32_t AddRenderNodes(RenderNodeQueue& queue, uint32_t firstNode, const CullingLODData*, RenderNodePageBlock&) override
        {
            RenderNode::FillTransformAndBounds(m_Renderer, uint32_t(m_Renderer.GetLayer()), queue.GetNode(firstNode), 0.0f);
            // Returns the index after the last node written.
            return firstNode + 1;
        }
        void Release() override { ++released; }
        int released = 0;

    private:
        BaseRenderer& m_Renderer;
    };
}

TEST_F(RenderNodeQueueTests, DeferredEntriesLeaveGapsThatLaterRangesFill)
{
    TestWatchdog watchdog("render node preparation");
    // Three of the four listed types are mesh, so most entries tend to take the fake row and the
    // rest the default path.
    m_Scene.MakeRandom(1000, 5, { kRendererMesh, kRendererMesh, kRendererMesh, kRendererVFX });
    const DeferMode modes[] = { kDeferNone, kDeferOddNodes, kDeferAll };
    // Whatever the worker count, the same nodes come out.
    std::map<int, std::vector<int>> nodeSets;
    for (int workers : { 1, 2, 7 })
    {
        CullingTestJobQueue jobs(workers);
        for (DeferMode mode : modes)
        {
            m_Row.mode = mode;
            CullResults results;
            ListEverything(results);
            RenderNodeQueue queue(kMemTempJobAlloc);
            EXPECT_TRUE(Prepare(results, queue));
            const std::vector<int> order = NodeOrder(queue);
            // The order depends on how the jobs split the list, so the model is given the same
            // worker count.
            EXPECT_EQ(ModelOrder(workers), order) << workers << " workers, mode " << int(mode);
            // The array is trimmed to the nodes really written, with no reserved room left behind.
            EXPECT_EQ(queue.GetNodeCount(), uint32_t(queue.GetNodes().size()));
            std::vector<int> set = order;
            std::sort(set.begin(), set.end());
            // The first worker count stores the sorted set for its mode; the later ones are
            // compared with it. Sorting removes the order, which may differ between worker counts.
            if (nodeSets.count(int(mode)) == 0)
                nodeSets[int(mode)] = set;
            EXPECT_EQ(nodeSets[int(mode)], set) << workers << " workers, mode " << int(mode);
            queue.Clear(false);
        }
    }
}

TEST_F(RenderNodeQueueTests, ClearRunsEachCleanupAndTheQueueCleanupsOnce)
{
    CullingTestJobQueue jobs(2);
    m_Scene.MakeRandom(700, 9, { kRendererMesh, kRendererVFX });
    m_Row.mode = kDeferOddNodes;
    CullResults results;
    ListEverything(results);
    RenderNodeQueue queue(kMemTempJobAlloc);
    ASSERT_TRUE(Prepare(results, queue));
    EXPECT_EQ(1, m_Row.begins.load());
    EXPECT_EQ(1, m_Row.ends.load());
    int meshNodes = 0;
    int lineCalls = 0;
    for (size_t i = 0; i < m_Scene.nodes.size(); ++i)
    {
        // Removed entries add to neither count, as they never become nodes.
        if (m_Scene.nodes[i].IsRemovedWhileLocked())
            continue;
        // Mesh entries give one node each whether a job or the main thread writes them. For the
        // other types the renderer's own count of AddAsRenderNode calls is used.
        meshNodes += m_Scene.renderers[i]->GetRendererType() == kRendererMesh ? 1 : 0;
        lineCalls += m_Scene.renderers[i]->addAsRenderNodeCalls;
    }
    EXPECT_EQ(uint32_t(meshNodes + lineCalls), queue.GetNodeCount());

    queue.Clear(true);
    // Only WriteNode sets CountCleanup, so the nodes from the default path are left out of this
    // number.
    EXPECT_EQ(meshNodes, m_Row.cleanups.load());
    EXPECT_EQ(1, m_Row.queueCleanups.load());
    EXPECT_EQ(0u, queue.GetNodeCount());
    EXPECT_EQ(0, queue.GetPageAllocator().GetPageCount());
    queue.Clear(true);
    EXPECT_EQ(meshNodes, m_Row.cleanups.load()) << "a second clear releases nothing again";
    EXPECT_EQ(1, m_Row.queueCleanups.load());

    // The kept storage serves the next conversion.
    ASSERT_TRUE(Prepare(results, queue));
    queue.Clear(false);
    // The row's counters run on over both conversions, hence twice the mesh nodes.
    EXPECT_EQ(2 * meshNodes, m_Row.cleanups.load());
}

namespace
{
    // Reports its destruction through a counter owned by the test, which stays readable once the
    // object is gone.
    struct HeldObject : SharedObject
    {
        explicit HeldObject(int& destroyed) : SharedObject(kMemDefault), m_Destroyed(destroyed) {}
        ~HeldObject() override { ++m_Destroyed; }
        int& m_Destroyed;
    };

    // Gives back the one reference the node took, through the queue, so that during Clear it is
    // counted rather than dropped at once.
    void ReleaseHeldObject(RenderNodeQueue& queue, uint32_t nodeIndex)
    {
        RenderNode& node = queue.GetNode(nodeIndex);
        queue.ReleaseNodeReference(static_cast<HeldObject*>(node.customData));
        node.customData = nullptr;
    }

    // Sizes the queue to `count` nodes filled from the renderer, each then handed to `hold`
    // (node, index) to take what it holds.
    template <typename Hold>
    void FillHoldingNodes(RenderNodeQueue& queue, uint32_t count, CullingTestRenderer& renderer, Hold hold)
    {
        // The new nodes hold no defined values, so each one is filled below before Clear may read
        // it. The hold callback runs last, so that the fill cannot overwrite what it stores.
        queue.GetNodes().resize_uninitialized(count);
        queue.SetNodeCount(count);
        for (uint32_t i = 0; i < count; ++i)
        {
            RenderNode& node = queue.GetNode(i);
            RenderNode::FillTransformAndBounds(renderer, uint32_t(renderer.GetLayer()), node, 0.0f);
            hold(node, i);
        }
    }
}

// Thousands of nodes hold the same few objects: Clear drops each object's references together,
// and the nodes holding an object's last ones destroy it once, after every cleanup.
TEST_F(RenderNodeQueueTests, ClearDropsTheNodesReferencesPerObject)
{
    int destroyed = 0;
    const int kObjects = 3;
    const uint32_t kNodes = 3000;
    HeldObject* objects[kObjects];
    // Each object starts with one reference, owned by the test.
    for (HeldObject*& object : objects)
        object = TRELM_NEW(HeldObject, kMemDefault)(destroyed);
    RenderNodeQueue queue(kMemTempJobAlloc);
    CullingTestRenderer renderer(kRendererVFX, 3);
    FillHoldingNodes(queue, kNodes, renderer, [&](RenderNode& node, uint32_t i) {
        // 3000 nodes over 3 objects make 1000 references for each object.
        objects[i % kObjects]->AddRef();
        node.customData = objects[i % kObjects];
        node.cleanup = ReleaseHeldObject;
    });
    // Object 0 stays held outside; the nodes hold the others' last references.
    SharedObject::Release(objects[1]);
    SharedObject::Release(objects[2]);
    queue.Clear(true);
    // Objects 1 and 2 lost the test's reference before the clear, so the nodes' 1000 were their
    // last. Object 0 is back at the test's single one.
    EXPECT_EQ(2, destroyed);
    EXPECT_EQ(1, objects[0]->GetRefCount());

    // Outside Clear a node's reference is dropped at once.
    objects[0]->AddRef();
    // No walk is running now, so the count falls from 2 to 1 right here, and the next call
    // destroys the object.
    queue.ReleaseNodeReference(objects[0]);
    EXPECT_EQ(1, objects[0]->GetRefCount());
    queue.ReleaseNodeReference(objects[0]);
    EXPECT_EQ(3, destroyed);
}

namespace
{
    // The nodes point at these pairs rather than copying them, so the vector holding them must
    // neither grow nor go away before the clear.
    struct HeldPair
    {
        HeldObject* first;
        HeldObject* second;
    };

    void ReleaseHeldPair(RenderNodeQueue& queue, uint32_t nodeIndex)
    {
        RenderNode& node = queue.GetNode(nodeIndex);
        const HeldPair& pair = *static_cast<const HeldPair*>(node.customData);
        // Passes both pointers in one call even when second is null, which is what the paired path
        // has to cope with.
        queue.ReleaseNodeReferences(pair.first, pair.second);
        node.customData = nullptr;
    }
}

// Pairs dropped together (a sprite's mesh and buffers), more of them than the clear's table
// has slots and cycled through as a run cycles through an atlas page, some with a null
// second: every reference is dropped once, and only the objects the nodes held last go.
TEST_F(RenderNodeQueueTests, ClearDropsPairedReferencesOnceThroughASmallTable)
{
    int destroyed = 0;
    const int kPairs = 300;
    const uint32_t kNodes = 3000;
    std::vector<HeldPair> pairs(kPairs);
    // Each seventh pair, starting with pair 0, has no second object: 43 of the 300.
    for (int p = 0; p < kPairs; ++p)
        pairs[size_t(p)] = HeldPair{ TRELM_NEW(HeldObject, kMemDefault)(destroyed), p % 7 == 0 ? nullptr : TRELM_NEW(HeldObject, kMemDefault)(destroyed) };
    RenderNodeQueue queue(kMemTempJobAlloc);
    CullingTestRenderer renderer(kRendererVFX, 3);
    FillHoldingNodes(queue, kNodes, renderer, [&](RenderNode& node, uint32_t i) {
        // Pairs repeat after 300 nodes, so each is held by 10 nodes that are never neighbours.
        // Counting only runs of equal pairs would not merge them.
        HeldPair& pair = pairs[i % kPairs];
        pair.first->AddRef();
        if (pair.second != nullptr)
            pair.second->AddRef();
        node.customData = &pair;
        node.cleanup = ReleaseHeldPair;
    });
    // Even pairs stay held outside; the nodes hold the odd pairs' last references.
    int released = 0;
    // Drops the test's own reference to the odd pairs and counts the objects that should die: 150
    // first objects plus 129 second ones, as 21 odd pairs have none, so 279.
    for (int p = 1; p < kPairs; p += 2)
    {
        SharedObject::ReleaseReferences(pairs[size_t(p)].first, 1);
        if (pairs[size_t(p)].second != nullptr)
        {
            SharedObject::ReleaseReferences(pairs[size_t(p)].second, 1);
            ++released;
        }
        ++released;
    }
    queue.Clear(true);
    EXPECT_EQ(released, destroyed);
    // The even pairs must be back at exactly the test's reference; a higher count means a lost
    // release, a lower one a double release.
    for (int p = 0; p < kPairs; p += 2)
    {
        EXPECT_EQ(1, pairs[size_t(p)].first->GetRefCount()) << "pair " << p;
        if (pairs[size_t(p)].second != nullptr)
            EXPECT_EQ(1, pairs[size_t(p)].second->GetRefCount()) << "pair " << p;
        SharedObject::Release(pairs[size_t(p)].first);
        SharedObject::Release(pairs[size_t(p)].second);
    }
}

TEST_F(RenderNodeQueueTests, NothingVisibleAndNothingReservedMakesNoContext)
{
    CullingTestJobQueue jobs(1);
    CullResults results;
    m_Scene.WireInto(results);
    RenderNodeQueue queue(kMemTempJobAlloc);
    JobBatchDispatcher dispatcher;
    EXPECT_EQ(nullptr, BeginRenderNodePreparation(queue, results.sceneCullingOutput, results.rendererSources, nullptr, 0, 3, dispatcher));
    // A null context is a valid input for the end call: it returns false, and no begin function
    // has run.
    EXPECT_FALSE(EndRenderNodePreparation(nullptr, results.renderNodeProviders, dispatcher));
    EXPECT_EQ(0, m_Row.begins.load());

    // A list 5 entry is never turned into a node here.
    m_Scene.MakeRandom(3, 1, { kRendererMesh });
    // Wired by hand with three real entries, so the null result below comes from the list they are
    // in and not from an empty list.
    results.rendererSources[kModuleRenderersB] = RendererCullList{ m_Scene.bounds.data(), m_Scene.nodes.data(), 3 };
    int32_t indices[3] = { 0, 1, 2 };
    results.sceneCullingOutput.visible[kModuleRenderersB] = VisibleIndexList{ indices, 3, 3 };
    EXPECT_EQ(nullptr, BeginRenderNodePreparation(queue, results.sceneCullingOutput, results.rendererSources, nullptr, 0, 3, dispatcher));
    // The indices array is destroyed before results, so the list must not keep pointing at it.
    results.sceneCullingOutput.visible[kModuleRenderersB] = VisibleIndexList{};
}

TEST_F(RenderNodeQueueTests, ProviderNodesFollowWithoutAnyJob)
{
    CullingTestJobQueue jobs(1);
    CullResults results;
    m_Scene.WireInto(results);
    CullingTestRenderer renderer(kRendererIntermediate, 4);
    // With no visible entry in the scene, the provider is the only source of nodes.
    OneNodeProvider* provider = new OneNodeProvider(renderer);
    results.renderNodeProviders.push_back(provider);
    RenderNodeQueue queue(kMemTempJobAlloc);
    EXPECT_TRUE(Prepare(results, queue));
    ASSERT_EQ(1u, queue.GetNodeCount());
    EXPECT_EQ(&renderer, queue.GetNode(0).renderer);
    EXPECT_EQ(4u, queue.GetNode(0).layer);
    // Written as a difference, but it simply expects one begin call.
    EXPECT_EQ(0, m_Row.begins.load() - 1) << "the begin functions still run";
    queue.Clear(false);
    // Taken out of the list before the delete, so that results holds no dangling pointer. The
    // count of 0 shows that neither the conversion nor the clear released the provider.
    results.renderNodeProviders.clear();
    EXPECT_EQ(0, provider->released);
    delete provider;
}

TEST_F(RenderNodeQueueTests, JobsOfAtLeast128RenderersAndAtMostSixteen)
{
    BatchRange ranges[kMaxBatchJobCount];
    // At 128 renderers per job, 200000 would allow 1562 jobs, so the limit of 16 decides and each
    // job gets 200000 / 16 = 12500.
    ASSERT_EQ(16, ComputeRenderNodeJobRanges(ranges, 200000, 7));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(12500u, ranges[i].count);
    // One renderer still makes one job, and without workers the whole list stays in a single
    // range.
    EXPECT_EQ(1, ComputeRenderNodeJobRanges(ranges, 1, 7));
    EXPECT_EQ(1, ComputeRenderNodeJobRanges(ranges, 200000, 0));
}

TEST_F(RenderNodeQueueTests, AQueueWithoutPagesSkipsItsNodesAndReportsOnce)
{
    CullingTestJobQueue jobs(1);
    m_Scene.MakeRandom(50, 2, { kRendererMesh });
    // The random scene may mark entries as removed. Clearing the mark makes all 50 count, which
    // the exact number at the end needs.
    for (SceneNode& node : m_Scene.nodes)
        node.lodWord &= ~SceneNode::kRemovedWhileLocked;
    m_Row.mode = kDeferAll;  // the fills run on this thread, where the log is captured
    CullResults results;
    ListEverything(results);
    RenderNodeQueue queue(kMemTempJobAlloc);
    // Uses up all the pages the allocator can give, so the first request of the fill is already
    // refused.
    for (int i = 0; i < PageAllocator::kMaxPages; ++i)
        ASSERT_NE(nullptr, queue.GetPageAllocator().AllocatePage(64));
    {
        TestLogCapture log;
        Prepare(results, queue);
        EXPECT_EQ(0u, queue.GetNodeCount());
        // All 50 entries fail, but the first refusal sets the queue's flag and the later ones
        // return before they reach the allocator, so one message is logged.
        ASSERT_EQ(1u, log.Count());
        EXPECT_NE(std::string::npos, log.Messages()[0].find("RenderNodeQueue Page Allocator out of memory"));
    }
    // Gives back the pages taken by hand and resets the flag; without the reset the next fill
    // would be refused although pages are free.
    queue.Clear(false);

    // Pages are back after the clear.
    TestLogCapture log;
    Prepare(results, queue);
    EXPECT_EQ(50u, queue.GetNodeCount());
    EXPECT_EQ(0u, log.Count());
    queue.Clear(false);
}

TEST_F(RenderNodeQueueTests, CustomPropertiesAsOneSheetOrOneEntryPerMaterial)
{
    ShaderPropertySheet* a = TRELM_NEW(ShaderPropertySheet, kMemTempAlloc)(kMemTempAlloc);
    ShaderPropertySheet* b = TRELM_NEW(ShaderPropertySheet, kMemTempAlloc)(kMemTempAlloc);
    a->SetFloat(7, 0, 1.5f);
    // Hashes are computed once the values are set, since the nodes below take them over from the
    // sheets.
    a->ComputeHash();
    b->ComputeHash();
    CullingTestRenderer renderer(kRendererVFX, 3);
    RenderNodeQueue queue(kMemTempJobAlloc);
    // Sized once before any reference to a node is taken, because a later resize could move the
    // nodes.
    queue.GetNodes().resize_uninitialized(3);
    queue.SetNodeCount(3);
    RenderNodePageBlock pages(queue);

    RenderNode& none = queue.GetNode(0);
    RenderNode::FillTransformAndBounds(renderer, uint32_t(renderer.GetLayer()), none, 0.25f);
    EXPECT_EQ(0x80008000u, none.sortKey);
    EXPECT_EQ(3u, none.layer);
    EXPECT_EQ(0.25f, none.lodFade);
    EXPECT_EQ(0xFFFF, none.probeIndices[0]);
    EXPECT_EQ(0, none.probeIndices[1]);
    // No sheets is a success too: null properties and an info word of 0, which Clear reads as the
    // single-sheet form with nothing to release.
    ASSERT_TRUE(RenderNode::FillCustomProperties(nullptr, 0, pages, none));
    EXPECT_EQ(nullptr, none.customProperties);
    EXPECT_EQ(0u, none.customPropertiesInfo);

    RenderNode& single = queue.GetNode(1);
    RenderNode::FillTransformAndBounds(renderer, uint32_t(renderer.GetLayer()), single, 0.0f);
    ASSERT_TRUE(RenderNode::FillCustomProperties(&a, 1, pages, single));
    EXPECT_EQ(a, single.customProperties);
    // The shift keeps the lowest bit of the info word free of hash bits. Clear tells a sheet from
    // an array by the kCustomPropertiesArray flag in this same word.
    EXPECT_EQ(a->GetHash() << 1, single.customPropertiesInfo);
    EXPECT_EQ(a->GetLayoutHash(), single.customPropertiesExtra);

    RenderNode& several = queue.GetNode(2);
    RenderNode::FillTransformAndBounds(renderer, uint32_t(renderer.GetLayer()), several, 0.0f);
    // The null in the middle checks that entries keep their material's position instead of closing
    // up.
    ShaderPropertySheet* sheets[3] = { b, nullptr, a };
    ASSERT_TRUE(RenderNode::FillCustomProperties(sheets, 3, pages, several));
    // Set by hand because Clear uses materialCount as the length of the entry array.
    several.materialCount = 3;
    EXPECT_EQ(RenderNode::kCustomPropertiesArray, several.customPropertiesInfo);
    const RenderNodeCustomProperties* entries = static_cast<const RenderNodeCustomProperties*>(several.customProperties);
    EXPECT_EQ(b, entries[0].sheet);
    EXPECT_EQ(nullptr, entries[1].sheet);
    EXPECT_EQ(0u, entries[1].hash);
    EXPECT_EQ(a->GetHash() << 1, entries[2].hash);
    // Sheet a is held by the test, the single node and the array, which makes 3; b by the test and
    // the array, which makes 2.
    EXPECT_EQ(3, a->GetRefCount());
    EXPECT_EQ(2, b->GetRefCount());

    queue.Clear(false);
    // Both forms gave back exactly what they took, so the releases below drop the last references.
    EXPECT_EQ(1, a->GetRefCount());
    EXPECT_EQ(1, b->GetRefCount());
    SharedObject::Release(a);
    SharedObject::Release(b);
}
