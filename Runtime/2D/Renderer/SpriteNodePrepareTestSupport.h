/*
 * Gives each renderer a scene node, its world bounds and an index, wraps the three arrays as the
 * dynamic source's visible list, then runs the begin and end steps of the preparation on the
 * queue. The lists hold raw pointers into local arrays, so both steps must finish before the
 * function returns.
 */
#pragma once
// Sprite renderers' nodes through the render loop's real preparation, as a visible list of the
// dynamic renderers, for the 2-D renderer's tests.

#include "Runtime/Rendering/RenderNodes/RenderNodePreparation.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeQueue.h"
#include "Runtime/Rendering/Culling/SceneCullingParameters.h"
#include "Runtime/Graphics/Renderer/RendererScene.h"
#include "Runtime/2D/SpriteRenderer/SpriteRenderer.h"
#include "Runtime/Jobs/JobBatchDispatcher.h"

#include <cstdint>
#include <vector>

// False when the preparation could not start or end.
inline bool PrepareSpriteRendererNodes(RenderNodeQueue& queue, const std::vector<SpriteRenderer*>& renderers)
{
    std::vector<SceneNode> sceneNodes;
    std::vector<AABB> bounds;
    std::vector<int32_t> indices;
    for (SpriteRenderer* renderer : renderers)
    {
        SceneNode node;
        node.renderer = renderer;
        // Read before the push, so it is the node's own position, 0, 1, 2 for three renderers, and
        // fits its bounds too.
        indices.push_back(int32_t(sceneNodes.size()));
        sceneNodes.push_back(node);
        bounds.push_back(renderer->GetWorldBoundsCopy());
    }
    VisibleIndexList visible[kRendererSourceCount] = {};
    // Pointers are taken only once the arrays have stopped growing, as a push could move their
    // contents.
    visible[kDynamicRenderers] = VisibleIndexList{ indices.data(), int32_t(indices.size()), int32_t(indices.size()) };
    RendererCullList lists[kRendererSourceCount] = {};
    lists[kDynamicRenderers] = RendererCullList{ bounds.data(), sceneNodes.data(), sceneNodes.size() };
    SceneCullingOutput output;
    output.visible = visible;
    output.sourceCount = kRendererSourceCount;
    JobBatchDispatcher dispatcher;
    RenderNodePrepareContext* context = BeginRenderNodePreparation(queue, output, lists, nullptr, 0, 0, dispatcher);
    if (context == nullptr)
        return false;
    const dynamic_array<RenderNodeProvider*> providers(kMemTempAlloc);
    return EndRenderNodePreparation(context, providers, dispatcher);
}
