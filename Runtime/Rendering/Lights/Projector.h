#pragma once
// Projectors draw their material over every render node inside their own frustum: one extra
// node per projector, after the renderer nodes, whose draw draws each covered node again with
// the projector's passes and matrices. No projector component exists; a projector is a plain
// record that its owner puts in the render manager's list (and takes out before destroying
// it). Main thread.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cstdint>

class Material;
class RenderNodePageBlock;
class RenderNodeQueue;
class SharedMaterialData;

struct ProjectorMatrices
{
    // T(0.5, 0.5, 0) P S(1, 1, -1) S(0.5, 0.5, 1) W: texture coordinates of the frustum.
    Matrix4x4f projector;
    // x = local depth / far.
    Matrix4x4f distance;
    // x = (local depth - near) / (far - near).
    Matrix4x4f clip;
    // P S(1, 1, -1) W: the frustum the covered nodes are found in.
    Matrix4x4f frustum;
    Material* material;
    int32_t subShaderIndex;
    int32_t passCount;
};

class Projector
{
public:
    float nearClipPlane = 0.1f;
    float farClipPlane = 100.0f;
    float fieldOfView = 60.0f;
    float aspectRatio = 1.0f;
    bool orthographic = false;
    float orthographicSize = 10.0f;
    // Nodes on these layers are not drawn again.
    uint32_t ignoreLayers = 0;
    PPtr<Material> material;
    // The projector's game object: its layer, its scene's culling mask and its transform's
    // world-to-local matrix without scale.
    int32_t layer = 0;
    uint64_t sceneCullingMask = ~uint64_t(0);
    Matrix4x4f worldToLocal = Matrix4x4f::identity;

    Matrix4x4f GetProjectionMatrix() const;
    ProjectorMatrices CalculateMatrices(Material& material) const;

    // Writes a node at nodeIndex covering the queue's first GetNodeCount() nodes that lie in
    // the frustum off the ignored layers; 1 when it did, 0 (nothing written or held) without a
    // material, for a current camera that does not draw the projector, without a covered node,
    // or without a page. The node's layer word is the material's render queue (where it
    // draws). Cameras rendering with a replacement shader ask for no projector nodes.
    static int AddRenderNode(uint32_t nodeIndex, const Projector& projector, RenderNodeQueue& queue, RenderNodePageBlock& pages);
    static void DrawNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int32_t subsetIndex);
    static void ReleaseNode(RenderNodeQueue& queue, uint32_t nodeIndex);
};
