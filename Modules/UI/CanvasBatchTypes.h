#pragma once
// The records canvas batching passes between the renderers, the batch jobs and the drawing:
// one slot per canvas renderer (written by the renderer, read by the jobs), one element per
// drawn sub-mesh, the depth sort keys, the batches and sub-batches, and the geometry items the
// geometry job turns into vertices. Rectangles are kept twice, as (xmin, ymin, -xmax, -ymax)
// and (xmax, ymax, -xmin, -ymin), so that an overlap or emptiness test is one four-component
// comparison.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

#include <cstdint>

class SharedMeshData;
class ShaderPropertySheet;

namespace UI
{
    // At most this many sub-meshes (and materials) per canvas renderer.
    constexpr int kMaxCanvasSubMeshes = 8;
    // A sub-batch draws with 16-bit indices: its vertex total stays at most this.
    constexpr uint32_t kMaxSubBatchVertices = 65535;
}

// One sub-mesh's range of the renderer's geometry.
struct CanvasSubMeshRange
{
    Vector3f boundsCenter = Vector3f::zero;
    Vector3f boundsExtent = Vector3f::zero;
    uint32_t firstIndexByte = 0;
    uint32_t indexCount = 0;
    int32_t topology = 0;
    uint32_t baseVertex = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
};

// The record a canvas renderer keeps in its canvas's slot list, in hierarchy order.
struct CanvasRenderSlot
{
    int32_t materialIDs[UI::kMaxCanvasSubMeshes] = {};
    CanvasSubMeshRange subMeshes[UI::kMaxCanvasSubMeshes];
    int32_t materialCount = 0;
    TextureID textureID = 0;
    TextureID alphaTextureID = 0;
    Vector4f texelSize = Vector4f(0, 0, 0, 0);
    // Counted: the slot holds one reference while it is set.
    SharedMeshData* geometry = nullptr;
    int32_t ownIndex = 0;
    Matrix4x4f transform = Matrix4x4f::identity;
    Vector3f localBoundsMin = Vector3f::infinity;
    Vector3f localBoundsMax = -Vector3f::infinity;
    Vector3f canvasBoundsMin = Vector3f::infinity;
    Vector3f canvasBoundsMax = -Vector3f::infinity;
    Vector4f rectA = Vector4f(0, 0, 0, 0);
    Vector4f rectB = Vector4f(0, 0, 0, 0);
    Vector4f color = Vector4f(1, 1, 1, 1);
    float inheritedAlpha = 1.0f;
    Vector4f clipRect = Vector4f(0, 0, 0, 0); // x, y, width, height in canvas space
    // The renderer's instance ID: the errors about its geometry name it.
    int32_t rendererInstanceID = 0;
    bool textureSampleAdd = false;
    bool clippingEnabled = false;
    bool nestedCanvasMarker = false;
    bool coplanar = true;
    bool hidden = false;
    bool cullTransparentMesh = false;
};

// One drawn sub-mesh of a slot.
struct UIBatchElement
{
    int32_t materialID;
    TextureID textureID;
    TextureID alphaTextureID;
    Vector4f texelSize;
    // One counted reference from the fill until the geometry job has written it; a nested
    // canvas marker carries the slot's pointer without a reference.
    SharedMeshData* geometry;
    CanvasSubMeshRange subMesh;
    int32_t elementIndex;
    Matrix4x4f transform;
    Vector4f rectA;
    Vector4f rectB;
    Vector3f canvasBoundsMin;
    Vector3f canvasBoundsMax;
    Vector4f color;
    float inheritedAlpha;
    Vector4f clipRect;
    int32_t rendererInstanceID;
    bool textureSampleAdd;
    bool clippingEnabled;
    bool nestedCanvasMarker;
    bool coplanar;
    bool visible;
};

struct UIBatchSortKey
{
    int32_t elementIndex;
    int32_t depth;
    int32_t materialID;
    TextureID textureID;
    Vector4f texelSize;
};

// Why two elements may not share a draw call (the first reason that applies).
enum BatchBreakReason : uint32_t
{
    kBatchBreakNone = 0,
    kBatchBreakNotCoplanar = 1,
    kBatchBreakNestedCanvas = 2,
    kBatchBreakMaterial = 4,
    kBatchBreakClipping = 8,
    kBatchBreakTexture = 16,
    kBatchBreakTextureSampleAdd = 32,
    kBatchBreakClipRect = 64,
};

struct UIBatch
{
    bool nestedCanvas = false;
    int32_t materialID = 0;
    int32_t firstSubBatch = 0;
    int32_t subBatchCount = 0;
};

struct UISubBatch
{
    // Counted; an intermediate renderer drawing the sub-batch holds a reference of its own.
    ShaderPropertySheet* sheet = nullptr;
    int32_t topology = -1;
    uint32_t firstIndexByte = 0;
    uint32_t indexCount = 0;
    uint32_t baseVertex = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;

    // The device's draw range of the sub-batch.
    DrawBuffersRange GetDrawRange() const;
};

// One per sorted element: what the geometry job writes for it.
struct UIGeometryItem
{
    SharedMeshData* geometry;
    uint32_t firstVertex;
    uint32_t vertexCount;
    uint32_t firstIndexByte;
    uint32_t indexCount;
    Matrix4x4f transform;
    Vector4f color;
    uint32_t subBatchBaseVertex;
    bool valid;
};
