#pragma once
// Turning a culling pass's visible renderers into render nodes. Each renderer type fills its
// own nodes through a row of the global per-type table (RegisterRendererTypeCallbacks); the
// fills run on jobs over ranges of the visible lists, and what a job fill cannot do (materials
// or meshes not ready) it defers to the main thread. Types without a row go through
// BaseRenderer::AddAsRenderNode on the main thread.
//
// BeginRenderNodePreparation schedules the jobs; EndRenderNodePreparation waits for them, runs
// the deferred fills, the providers and the projectors, and frees the context. Both main
// thread; End must follow every non-null Begin.

#include "Runtime/Rendering/RenderNodes/RenderNodeQueue.h"
#include "Runtime/Graphics/Renderer/SceneNode.h"
#include "Runtime/Jobs/JobBatchRanges.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class BaseRenderer;
class JobBatchDispatcher;
struct CullingLODData;
struct LightProbeData;
struct RenderNodePrepareContext;
struct RenderNodePrepareThreadContext;
struct RendererCullList;
struct SceneCullingOutput;
enum RendererType : uint32_t;

typedef void RendererTypeFillFunction(RenderNodePrepareThreadContext& context);
typedef void* RendererTypeBeginFunction(RenderNodePrepareContext& context);
typedef void RendererTypeEndFunction(void* typeData);
typedef void RendererTypeReleaseFunction(void* typeData);

struct RendererTypeCallbacks
{
    RendererTypeBeginFunction* begin;
    RendererTypeEndFunction* end;
    // A row counts as registered when this is set.
    RendererTypeFillFunction* fillMainThread;
    RendererTypeFillFunction* fillJob;
    // Kept for the type's own use; never called through the table.
    RendererTypeReleaseFunction* release;
};

constexpr int kRendererTypeTableRows = 16;

// Where BaseRenderer::AddAsRenderNode writes: the node at nodeIndex of the queue, its side data
// from pages.
struct RenderNodeSource
{
    float lodFade;
    int32_t nodeIndex;
    RenderNodePageBlock* pages;
};

// Overwrites the row of the renderer type. Start-up registration, main thread.
void RegisterRendererTypeCallbacks(RendererType type, RendererTypeFillFunction* fillMainThread, RendererTypeFillFunction* fillJob,
                                   RendererTypeBeginFunction* begin, RendererTypeEndFunction* end, RendererTypeReleaseFunction* release);
const RendererTypeCallbacks& GetRendererTypeCallbacks(RendererType type);

// Option flags of a conversion.
enum RenderNodePrepareFlags : uint32_t
{
    kRenderNodeAddProjectors = 1,
    kRenderNodeSampleLightProbes = 2,
};

// One job's state: the list position it walks, where it writes, its page block and the entries
// it deferred to the main thread (list index low, position high).
struct RenderNodePrepareThreadContext
{
    explicit RenderNodePrepareThreadContext(RenderNodeQueue& queue) : pageBlock(queue) {}

    RenderNode* nodes = nullptr;
    uint32_t outputIndex = 0;
    uint32_t listIndex = 0;
    uint32_t position = 0;
    RenderNodePageBlock pageBlock;
    const int32_t* indices = nullptr;
    uint32_t endPosition = 0;
    int32_t listCapacity = 0;
    const AABB* bounds = nullptr;
    const SceneNode* sceneNodes = nullptr;
    size_t sceneNodeCount = 0;
    dynamic_array<uint64_t> deferred;
    RenderNodePrepareContext* owner = nullptr;

    const SceneNode& CurrentSceneNode() const { return sceneNodes[indices[position]]; }
    // The renderer type of the current entry; -1 for a node removed during culling, whose
    // renderer may be gone (fills stop at it and the walk skips it). Inline: every fill asks
    // at every entry.
    int CurrentType() const { return TypeOf(CurrentSceneNode()); }
    static int TypeOf(const SceneNode& node)
    {
        if (node.IsRemovedWhileLocked() || node.renderer == nullptr)
            return -1;
        return int(node.GetRendererType()) & (kRendererTypeTableRows - 1);
    }
    // The LOD fade of the entry at the current position (LODFadeOf: of that entry's node, for a
    // fill that holds it). Inline for the nodes outside any LOD group (most of them), which
    // fade nothing.
    float CurrentLODFade() const { return LODFadeOf(CurrentSceneNode()); }
    float LODFadeOf(const SceneNode& node) const { return (node.lodWord & SceneNode::kLODGroupIndexMask) == 0 ? 0.0f : GroupLODFade(node); }
    float GroupLODFade(const SceneNode& node) const;
    // A node slot for the current entry (the next output index), or null when none may be
    // written. The caller advances outputIndex after filling it.
    RenderNode* NextNode() { return nodes + outputIndex; }
};

struct RenderNodePrepareContext
{
    RenderNodeQueue* queue = nullptr;
    uint32_t nodeCountAtBegin = 0;
    const SceneCullingOutput* visible = nullptr;
    const RendererCullList* lists = nullptr;
    const CullingLODData* lodData = nullptr;
    int32_t jobCount = 0;
    // Constructed in place for the first max(jobCount, 1) records.
    alignas(RenderNodePrepareThreadContext) unsigned char threadStorage[kMaxBatchJobCount][sizeof(RenderNodePrepareThreadContext)];
    JobFence fence;
    // Fences the begin functions add; the jobs wait for them.
    dynamic_array<JobFence> beginDependencies;
    BatchRange ranges[kMaxBatchJobCount] = {};
    uint32_t flags = 0;
    // The scene's light probes when the flags ask to sample them; null otherwise.
    const LightProbeData* lightProbes = nullptr;
    void* typeData[kRendererTypeTableRows] = {};

    RenderNodePrepareThreadContext& Thread(int index) { return *reinterpret_cast<RenderNodePrepareThreadContext*>(threadStorage[index]); }
    int32_t ThreadCount() const { return jobCount > 0 ? jobCount : 1; }

    // Defers the entry at the context's current position to the main-thread phase.
    static void AddCustomNode(RenderNodePrepareThreadContext& context);
};

// Adds nodes a culling pass does not list (for an optional module's renderers).
class RenderNodeProvider
{
public:
    explicit RenderNodeProvider(uint32_t reservedNodeCount) : m_ReservedNodeCount(reservedNodeCount) {}
    virtual ~RenderNodeProvider() = default;
    uint32_t GetReservedNodeCount() const { return m_ReservedNodeCount; }
    // Writes nodes from firstNode on (at most the reserved count); returns the count after them.
    virtual uint32_t AddRenderNodes(RenderNodeQueue& queue, uint32_t firstNode, const CullingLODData* lodData, RenderNodePageBlock& pages) = 0;
    // The culling results that held the provider are done with it.
    virtual void Release() = 0;

private:
    uint32_t m_ReservedNodeCount;
};

// The job ranges for visibleCount renderers and workerCount workers (0: one job); returns the
// job count.
int ComputeRenderNodeJobRanges(BatchRange* ranges, int visibleCount, int workerCount);


// Null when nothing is to be done (no visible renderer outside list 5, no reserved node).
RenderNodePrepareContext* BeginRenderNodePreparation(RenderNodeQueue& queue, const SceneCullingOutput& visible, const RendererCullList* lists,
                                                     const CullingLODData* lodData, uint32_t reservedNodeCount, uint32_t flags,
                                                     JobBatchDispatcher& dispatcher);
// True when the queue gained nodes. A null context returns false.
bool EndRenderNodePreparation(RenderNodePrepareContext* context, const dynamic_array<RenderNodeProvider*>& providers, JobBatchDispatcher& dispatcher);
// One renderer's node written at nodeIndex of the queue (which holds that node already) by its
// type's main-thread fill, outside any culling pass (command buffers draw renderers this way);
// the renderer's bounds are brought up to date first. The index written, or -1 for none.
int32_t PrepareRendererRenderNode(RenderNodeQueue& queue, BaseRenderer& renderer, uint32_t nodeIndex);
