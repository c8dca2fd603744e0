/*
 * Builds what the culling tests run on: a renderer that writes one plain node, a global job queue
 * that lives as long as its CullingTestJobQueue object, a seeded random scene and a fixed box of
 * planes. A scene is filled by MakeRandom first and then wired into a CullResults, which holds raw
 * pointers into the scene's arrays.
 */
#include "Runtime/Rendering/Culling/CullingTestSupport.h"

#include "Runtime/Rendering/RenderNodes/RenderNode.h"
#include "Runtime/Rendering/RenderNodes/RenderNodePreparation.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeQueue.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/Random.h"

int32_t CullingTestRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeSource& source)
{
    ++addAsRenderNodeCalls;
    // The source has already chosen the node slot, so nothing is allocated here and the same index
    // goes back to the caller.
    RenderNode& node = queue.GetNode(uint32_t(source.nodeIndex));
    RenderNode::FillTransformAndBounds(*this, uint32_t(GetLayer()), node, source.lodFade);
    return source.nodeIndex;
}

CullingTestJobQueue::CullingTestJobQueue(int workerCount)
{
    CreateJobQueue("Job", "Worker", workerCount);
}

CullingTestJobQueue::~CullingTestJobQueue()
{
    DestroyJobQueue();
}

void CullingTestScene::MakeRandom(int count, uint32_t seed, const std::vector<RendererType>& types)
{
    // The same seed and types repeat the same sequence of draws, so an added or removed draw
    // changes every node after it. types must not be empty when count is above zero, because its
    // size is a divisor.
    Random random;
    random.SetSeed(seed);
    renderers.clear();
    nodes.assign(size_t(count), SceneNode());
    bounds.assign(size_t(count), AABB());
    for (int i = 0; i < count; ++i)
    {
        const int32_t layer = int32_t(random.Get() % 8);
        renderers.push_back(std::make_unique<CullingTestRenderer>(types[random.Get() % types.size()], layer));
        SceneNode& node = nodes[size_t(i)];
        node.renderer = renderers.back().get();
        node.layer = uint32_t(layer);
        const uint32_t roll = random.Get() % 16;
        // Of sixteen rolls, 0 removes the node, 1 makes it shadow-only, 2 to 4 ask for the
        // callback and the other eleven leave it plain.
        if (roll == 0)
            node.lodWord |= SceneNode::kRemovedWhileLocked;
        else if (roll == 1)
            node.lodWord |= SceneNode::kShadowCastingMask;
        else if (roll < 5)
            node.lodWord |= SceneNode::kWantsWillRenderObject;
        bounds[size_t(i)] = AABB(Vector3f(random.Range(-100.0f, 100.0f), random.Range(-100.0f, 100.0f), random.Range(-100.0f, 100.0f)),
                                 Vector3f(random.Range(0.1f, 5.0f), random.Range(0.1f, 5.0f), random.Range(0.1f, 5.0f)));
    }
}

void CullingTestScene::WireInto(CullResults& results) const
{
    results.InitSources(kRendererSourceCount);
    // The scene must outlive the results, and another MakeRandom would leave these pointers stale.
    results.rendererSources[kDynamicRenderers].bounds = bounds.data();
    results.rendererSources[kDynamicRenderers].nodes = nodes.data();
    results.rendererSources[kDynamicRenderers].count = nodes.size();
    results.InitSourceLists();
}

void SetTestCullingPlanes(SceneCullingParameters& parameters)
{
    parameters.cullingPlanes[0] = Plane(Vector3f(1, 0, 0), 50);
    parameters.cullingPlanes[1] = Plane(Vector3f(-1, 0, 0), 50);
    parameters.cullingPlanes[2] = Plane(Vector3f(0, 1, 0), 50);
    parameters.cullingPlanes[3] = Plane(Vector3f(0, -1, 0), 50);
    parameters.cullingPlanes[4] = Plane(Vector3f(0, 0, 1), 60);
    parameters.cullingPlanes[5] = Plane(Vector3f(0, 0, -1), 60);
    parameters.cullingPlaneCount = 6;
}
