/*
 * Ends a queue's cycle and hands out its page memory. Clear walks the nodes, collects the
 * references they hold in counters on its own stack, flushes those after the walk, and only then
 * frees nodes and pages and runs the cleanup table. m_ClearReleases and m_ClearPairReleases are
 * set just for that walk, and decide whether a node's release is counted or done at once. The
 * out-of-pages flag links the page blocks to Clear: a refused page sets it, Clear resets it.
 */
#include "Runtime/Rendering/RenderNodes/RenderNodeQueue.h"

#include "Runtime/Allocator/LinearBlockAllocator.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeRunCounts.h"
#include "Runtime/Graphics/Renderer/BaseRenderer.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Threads/PrefetchForRead.h"
#include "Runtime/Threads/SharedObjectDeferredReferences.h"

#include <cstddef>

RenderNodeQueue::RenderNodeQueue(MemLabelId label)
    : m_Nodes(label)
{
    m_PageAllocator.Init("RenderNodeQueue", label);
}

RenderNodeQueue::~RenderNodeQueue()
{
    Clear(false);
    // Clear leaves the fence list alone, so its storage is freed here.
    m_Dependencies.clear_dealloc();
}

void RenderNodeQueue::ReleaseNodeReference(SharedObject* object)
{
    if (m_ClearReleases != nullptr)
        m_ClearReleases->Add(object);
    else
        SharedObject::ReleaseReferences(object, 1);
}

void RenderNodeQueue::ReleaseNodeReferencesNow(SharedObject* first, SharedObject* second)
{
    SharedObject::ReleaseReferences(first, 1);
    SharedObject::ReleaseReferences(second, 1);
}

namespace
{
    // The nodes were written on other cores and the forward loop's walk has long left them:
    // the words Clear reads (the material count to the cleanup function) are asked for first,
    // then what they point to.
    constexpr uint32_t kNodePrefetchDistance = 32;
    constexpr uint32_t kSheetPrefetchDistance = 16;

    void PrefetchClearedWords(const RenderNode& node)
    {
        // Runs from the start of materialCount to the end of cleanup, so cleanup has to stay
        // declared after materialCount; in the other order the unsigned subtraction could wrap.
        constexpr size_t kClearedSpan = offsetof(RenderNode, cleanup) + sizeof(RenderNode::cleanup) - offsetof(RenderNode, materialCount);
        PrefetchLines<kClearedSpan>(&node.materialCount);
    }
}

void RenderNodeQueue::Clear(bool keepMemory)
{
    SharedObjectDeferredReleases releases;
    RenderNodePairReleases pairReleases;
    RenderNodeRunReleases sheetReleases;
    RenderNodeRunReleases materialReleases;
    m_ClearReleases = &releases;
    m_ClearPairReleases = &pairReleases;
    const uint32_t nodeCount = uint32_t(m_Nodes.size());
    for (uint32_t i = 0; i < nodeCount; ++i)
    {
        // A renderer's own sheet may have one node; the job that filled the node took its
        // reference on another core, so each release would wait for its line in turn. Asked for
        // ahead, the lines travel while the nodes before them are cleaned up. A sheet that many
        // nodes share (a run of sprites) has its releases counted and dropped in one step.
        if (i + kNodePrefetchDistance < nodeCount)
            PrefetchClearedWords(m_Nodes[i + kNodePrefetchDistance]);
        if (i + kSheetPrefetchDistance < nodeCount)
        {
            const RenderNode& ahead = m_Nodes[i + kSheetPrefetchDistance];
            if (ahead.customProperties != nullptr && (ahead.customPropertiesInfo & RenderNode::kCustomPropertiesArray) == 0)
                static_cast<const ShaderPropertySheet*>(ahead.customProperties)->PrefetchCount();
            if (ahead.customData != nullptr)
                PrefetchLines<64>(ahead.customData);
            if (ahead.materials != nullptr)
                PrefetchLines<sizeof(RenderNodeMaterial)>(ahead.materials);
        }
        RenderNode& node = m_Nodes[i];
        // The cleanup runs while the node's properties and materials are still in place, ahead of
        // the releases below.
        if (node.cleanup != nullptr)
            node.cleanup(*this, i);
        if ((node.customPropertiesInfo & RenderNode::kCustomPropertiesArray) != 0)
        {
            // The array has one entry per material, so materialCount must match the count it was
            // filled with.
            BaseRenderer::ReleaseCustomPropertiesEntries(static_cast<RenderNodeCustomProperties*>(node.customProperties), node.materialCount);
        }
        else
        {
            sheetReleases.Add(static_cast<ShaderPropertySheet*>(node.customProperties));
        }
        if (node.materials != nullptr && node.materialCount == 1)
        {
            materialReleases.Add(node.materials[0].sharedData);
            node.materials[0].sharedData = nullptr;
        }
        else if (node.materials != nullptr)
            BaseRenderer::ReleaseRenderNodeMaterials(node.materials, node.materialCount, releases);
    }
    // Reset before the flushes: a release made while a flushed object is destroyed then goes
    // straight through instead of into a counter being emptied.
    m_ClearReleases = nullptr;
    m_ClearPairReleases = nullptr;
    pairReleases.Flush();
    sheetReleases.Flush();
    materialReleases.Flush();
    releases.Flush();
    if (keepMemory)
        m_Nodes.resize_uninitialized(0);
    else
        m_Nodes.clear_dealloc();
    // Property arrays and node data taken through a page block live in these pages, so the walk
    // above has to be finished.
    m_PageAllocator.ReleaseAll();
    m_OutOfPages.store(false, std::memory_order_relaxed);
    m_NodeCount = 0;
    m_ProjectorNodeCount = 0;
    for (auto& row : m_CleanupTable)
    {
        for (CleanupSlot& slot : row)
        {
            if (slot.callback != nullptr)
                slot.callback(slot.data);
            // Emptying the slot keeps a second Clear from running the callback again.
            slot = CleanupSlot{};
        }
    }
}

void RenderNodeQueue::AddDependency(const JobFence& fence) const
{
    Mutex::AutoLock lock(m_DependencyMutex);
    m_Dependencies.push_back(fence);
}

void RenderNodeQueue::SyncDependencies()
{
    if (m_Dependencies.empty())
        return;
    SyncFences(m_Dependencies.data(), int(m_Dependencies.size()));
    m_Dependencies.clear();
}

bool RenderNodeQueue::AddCleanup(int row, CleanupCallback* callback, void* data)
{
    // Takes the first slot with a null callback; an eighth callback for one row finds none and
    // gets false.
    for (CleanupSlot& slot : m_CleanupTable[row])
    {
        if (slot.callback == nullptr)
        {
            slot = CleanupSlot{ callback, data };
            return true;
        }
    }
    return false;
}

void* RenderNodePageBlock::AllocateFromNewPage(uint32_t size)
{
    // Rounded up to 8 in 64 bits, so a size near the 32-bit limit cannot wrap; 50 becomes 56.
    const uint64_t rounded = (uint64_t(size) + 7) & ~uint64_t(7);
    const bool needsPage = !m_Pages || m_Pages->GetUsed() + rounded > m_Pages->GetPageCapacity();
    // Only a request that needs another page is refused: with 32768 bytes per page and 32760 used,
    // 8 more still fit, 16 do not.
    if (needsPage && m_Queue->IsOutOfPages())
        return nullptr;
    if (!m_Pages)
    {
        m_Pages.emplace(m_Queue->GetPageAllocator());
        // Capacity 0 means that the first page was refused.
        if (m_Pages->GetPageCapacity() == 0)
        {
            m_Queue->SetOutOfPages();
            return nullptr;
        }
    }
    void* memory = m_Pages->Allocate(size);
    if (memory == nullptr)
        m_Queue->SetOutOfPages();
    return memory;
}
