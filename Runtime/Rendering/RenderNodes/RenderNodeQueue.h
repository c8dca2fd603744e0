#pragma once
// RenderNodeQueue: the render nodes of one view and the page memory their side data lives in.
// One cycle: a conversion (BeginRenderNodePreparation, EndRenderNodePreparation) fills it, the
// render loops draw the first GetNodeCount() + GetProjectorNodeCount() nodes and may add
// fences, and Clear runs every node's releases. Main thread, except that conversion jobs write
// nodes and take pages while the main thread waits for them.

#include "Runtime/Allocator/LinearBlockAllocator.h"
#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/Rendering/RenderNodes/RenderNode.h"
#include "Runtime/Rendering/RenderNodes/RenderNodePairCounts.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <optional>
#include <cstdint>

class SharedObject;
class SharedObjectDeferredReleases;

class RenderNodeQueue
{
public:
    typedef void CleanupCallback(void* data);
    static constexpr int kCleanupSlots = 7;
    static constexpr int kRendererTypeRows = 16;

    explicit RenderNodeQueue(MemLabelId label);
    ~RenderNodeQueue();
    RenderNodeQueue(const RenderNodeQueue&) = delete;
    RenderNodeQueue& operator=(const RenderNodeQueue&) = delete;

    // Each node's cleanup and releases once, then the pages and the cleanup table.
    void Clear(bool keepMemory);
    // Draws add the fences of the jobs they schedule to read nodes while the queue is
    // read-only to them.
    void AddDependency(const JobFence& fence) const;
    // Waits for every added fence as one group, then forgets them.
    void SyncDependencies();

    dynamic_array<RenderNode>& GetNodes() { return m_Nodes; }
    const dynamic_array<RenderNode>& GetNodes() const { return m_Nodes; }
    RenderNode& GetNode(uint32_t index) { return m_Nodes[index]; }
    const RenderNode& GetNode(uint32_t index) const { return m_Nodes[index]; }
    uint32_t GetNodeCount() const { return m_NodeCount; }
    void SetNodeCount(uint32_t count) { m_NodeCount = count; }
    uint32_t GetProjectorNodeCount() const { return m_ProjectorNodeCount; }
    void SetProjectorNodeCount(uint32_t count) { m_ProjectorNodeCount = count; }
    PageAllocator& GetPageAllocator() { return m_PageAllocator; }
    // A callback Clear runs once (row = renderer type); false when the row is full.
    bool AddCleanup(int row, CleanupCallback* callback, void* data);
    // Drops a reference a node holds (null is left alone). From a node's cleanup in Clear the
    // references are counted per object and each object's are dropped in one step once every
    // node is cleaned up: thousands of nodes hold the same few materials, meshes and buffers.
    void ReleaseNodeReference(SharedObject* object);
    // Drops a reference from each of two objects a node holds together (a sprite's mesh and its
    // buffers; either may be null): from a cleanup in Clear, counted per pair.
    // Inline: every sprite node's cleanup calls it.
    void ReleaseNodeReferences(SharedObject* first, SharedObject* second)
    {
        if (m_ClearPairReleases != nullptr)
            m_ClearPairReleases->Add(first, second);
        else
            ReleaseNodeReferencesNow(first, second);
    }

    // After the first refused page the queue asks for no further pages until Clear, so the
    // allocator's error appears once per cycle.
    bool IsOutOfPages() const { return m_OutOfPages.load(std::memory_order_relaxed); }
    void SetOutOfPages() { m_OutOfPages.store(true, std::memory_order_relaxed); }

private:
    static void ReleaseNodeReferencesNow(SharedObject* first, SharedObject* second);

    struct CleanupSlot
    {
        CleanupCallback* callback;
        void* data;
    };

    dynamic_array<RenderNode> m_Nodes;
    PageAllocator m_PageAllocator;
    uint32_t m_NodeCount = 0;
    uint32_t m_ProjectorNodeCount = 0;
    mutable Mutex m_DependencyMutex;
    mutable dynamic_array<JobFence> m_Dependencies;
    CleanupSlot m_CleanupTable[kRendererTypeRows][kCleanupSlots] = {};
    std::atomic<bool> m_OutOfPages{false};
    SharedObjectDeferredReleases* m_ClearReleases = nullptr;
    RenderNodePairReleases* m_ClearPairReleases = nullptr;
};

// One job's bump allocator over the queue's pages (32 KB each, or one of exactly a larger
// request), taking its first page on first use. A fill that gets null writes no node.
class RenderNodePageBlock
{
public:
    explicit RenderNodePageBlock(RenderNodeQueue& queue) : m_Queue(&queue) {}
    // size bytes (8-byte aligned), or null when the queue has no page left. Inline while the
    // current page holds them: every node of a preparation job takes a block.
    void* Allocate(uint32_t size)
    {
        if (m_Pages)
            if (void* memory = m_Pages->AllocateInPage(size))
                return memory;
        return AllocateFromNewPage(size);
    }

private:
    void* AllocateFromNewPage(uint32_t size);

    std::optional<LinearBlockAllocator> m_Pages;
    RenderNodeQueue* m_Queue;
};
