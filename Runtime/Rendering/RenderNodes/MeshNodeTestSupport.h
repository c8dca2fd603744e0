#pragma once
// A mesh node appended to a render queue for the batching tests: the mesh's rendering data kept
// in data (whose elements must not move), the node translated to x.

#include "Runtime/Rendering/RenderNodes/MeshNode.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeQueue.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderingData.h"

#include <cstdint>
#include <cstring>
#include <deque>

// The node's index; staticPieces is the node's count of statically combined submeshes.
inline uint32_t AddMeshTestNode(RenderNodeQueue& queue, std::deque<MeshRenderingData>& data, Mesh& mesh, float x, uint32_t staticPieces = 0)
{
    data.emplace_back();
    MeshRenderingData::Init(data.back(), mesh, nullptr);
    const uint32_t index = uint32_t(queue.GetNodes().size());
    queue.GetNodes().resize_uninitialized(index + 1);
    RenderNode& node = queue.GetNode(index);
    std::memset(&node, 0, sizeof(node));
    node.worldMatrix.SetTranslate(Vector3f(x, 0, 0));
    node.draw = MeshNode::Draw;
    node.customData = &data.back();
    node.subMeshCount = uint16_t(staticPieces);
    queue.SetNodeCount(index + 1);
    return index;
}
