#pragma once
// Test scenes for the culling and render node tests: renderers that are no components (any
// type, any layer), random node and box arrays wired into a CullResults as its dynamic source,
// and a global job queue of a chosen worker count.

#include "Runtime/Rendering/Culling/CullResults.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Renderer/BaseRenderer.h"
#include "Runtime/Graphics/Renderer/SceneNode.h"

#include <memory>
#include <vector>

class CullingTestRenderer : public BaseRenderer
{
public:
    CullingTestRenderer(RendererType type, int32_t layer) : BaseRenderer(type), m_Layer(layer) {}
    int32_t GetLayer() const override { return m_Layer; }
    int32_t GetMaterialCount() const override { return 0; }
    int32_t GetMaterialID(int32_t) const override { return 0; }
    // Writes a plain node for the default path.
    int32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeSource& source) override;

    int addAsRenderNodeCalls = 0;

private:
    int32_t m_Layer;
};

// The global job queue for one test, made with workerCount workers (and the one that was there
// put back afterwards is none: the camera tests run without one).
class CullingTestJobQueue
{
public:
    explicit CullingTestJobQueue(int workerCount);
    ~CullingTestJobQueue();
};

struct CullingTestScene
{
    std::vector<std::unique_ptr<CullingTestRenderer>> renderers;
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;

    // count nodes, boxes scattered over [-100, 100]^3, layers 0..7, renderer types from types,
    // with some nodes removed, shadow-only or asking for "OnWillRenderObject".
    void MakeRandom(int count, uint32_t seed, const std::vector<RendererType>& types);
    // The six fixed sources with this scene as source 1 (dynamic nodes).
    void WireInto(CullResults& results) const;
};

// The camera-like planes of the random tests: the box x, y in [-50, 50], z in [-60, 60].
void SetTestCullingPlanes(SceneCullingParameters& parameters);
