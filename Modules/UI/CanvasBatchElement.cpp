/*
 * Turns one sub-mesh of a renderer slot into a batch element and compares two elements to tell
 * whether they may share a draw. BuildBatchElement settles nested canvas markers first, then runs
 * the visibility tests, and takes its geometry reference after they pass. The break tests return
 * at the first difference, so their order decides which reason is reported.
 */
#include "Modules/UI/CanvasBatchElement.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"

#include <cmath>

namespace
{
    // One component is enough and equality counts: (0, 0, 0, 0) against (5, 5, 5, 0) is true
    // through w alone.
    bool AnyComponentAtLeast(const Vector4f& a, const Vector4f& b)
    {
        return a.x >= b.x || a.y >= b.y || a.z >= b.z || a.w >= b.w;
    }

    void CopySharedFields(UIBatchElement& element, const CanvasRenderSlot& slot)
    {
        element.transform = slot.transform;
        element.canvasBoundsMin = slot.canvasBoundsMin;
        element.canvasBoundsMax = slot.canvasBoundsMax;
        element.color = slot.color;
        element.inheritedAlpha = slot.inheritedAlpha;
        element.clipRect = slot.clipRect;
        element.rendererInstanceID = slot.rendererInstanceID;
    }

    bool IsElementVisible(const CanvasRenderSlot& slot, int k, bool cullEmptyRects)
    {
        // These tests must come first: the bound on k guards the indexing of subMeshes and
        // materialIDs below, and the null test guards the dereference in the last line.
        if (slot.hidden || slot.geometry == nullptr || k >= slot.materialCount)
            return false;
        if (cullEmptyRects && AnyComponentAtLeast(slot.rectA, slot.rectB))
            return false;
        if (slot.inheritedAlpha <= 0.0f || slot.color.w <= 0.0f)
            return false;
        const CanvasSubMeshRange& range = slot.subMeshes[k];
        if (range.vertexCount == 0 || range.indexCount == 0)
            return false;
        if (Object::IDToPointer(slot.materialIDs[k]) == nullptr)
            return false;
        // Last because it may read the whole vertex colour channel. It covers the entire geometry,
        // not just sub-mesh k, so one opaque vertex elsewhere keeps this sub-mesh visible.
        return !(slot.cullTransparentMesh && UI::AllVertexColorsTransparent(*slot.geometry));
    }
}

namespace UI
{
    void BuildBatchElement(UIBatchElement& element, const CanvasRenderSlot& slot, int subMeshIndex, bool cullEmptyRects)
    {
        element.nestedCanvasMarker = slot.nestedCanvasMarker;
        if (slot.nestedCanvasMarker)
        {
            element.materialID = 0;
            element.subMesh = CanvasSubMeshRange();
            // Borrowed without AddRef: the generator clears a marker's item without a release, so
            // a reference taken here would not be given back there.
            element.geometry = slot.geometry;
            CopySharedFields(element, slot);
            element.visible = true;
            return;
        }
        element.visible = false;
        if (!IsElementVisible(slot, subMeshIndex, cullEmptyRects))
            return;
        element.visible = true;
        element.subMesh = slot.subMeshes[subMeshIndex];
        element.materialID = slot.materialIDs[subMeshIndex];
        element.textureID = slot.textureID;
        element.alphaTextureID = slot.alphaTextureID;
        element.texelSize = slot.texelSize;
        element.textureSampleAdd = slot.textureSampleAdd;
        element.rectA = slot.rectA;
        element.rectB = slot.rectB;
        element.clippingEnabled = slot.clippingEnabled;
        element.coplanar = slot.coplanar;
        CopySharedFields(element, slot);
        element.geometry = slot.geometry;
        // The generator passes this reference on to the geometry item, or releases it when the
        // element is too large to draw.
        element.geometry->AddRef();
    }

    bool ClipRectsDiffer(const Vector4f& a, const Vector4f& b)
    {
        // The tolerance is absolute. Near 100, neighbouring floats are about 0.0000076 apart, so
        // at that size the smallest possible change already counts as a difference.
        const float kEpsilon = 0.000001f;
        return std::fabs(a.x - b.x) > kEpsilon || std::fabs(a.y - b.y) > kEpsilon || std::fabs(a.z - b.z) > kEpsilon || std::fabs(a.w - b.w) > kEpsilon;
    }

    uint32_t ComputeBatchBreakReason(const UIBatchElement& a, const UIBatchElement& b)
    {
        if (&a == &b)
            return kBatchBreakNone;
        // This flag and the marker are read from b alone, so swapping the arguments can change the
        // answer.
        if (!b.coplanar)
            return kBatchBreakNotCoplanar;
        if (b.nestedCanvasMarker)
            return kBatchBreakNestedCanvas;
        if (a.materialID != b.materialID)
            return kBatchBreakMaterial;
        if (a.clippingEnabled != b.clippingEnabled)
            return kBatchBreakClipping;
        if (a.textureID != b.textureID)
            return kBatchBreakTexture;
        if (a.textureSampleAdd != b.textureSampleAdd)
            return kBatchBreakTextureSampleAdd;
        if (a.clippingEnabled && b.clippingEnabled && ClipRectsDiffer(a.clipRect, b.clipRect))
            return kBatchBreakClipRect;
        return kBatchBreakNone;
    }

    bool AllVertexColorsTransparent(const SharedMeshData& geometry)
    {
        const VertexData& vertices = geometry.GetVertexData();
        if (!vertices.HasChannel(kShaderChannelColor))
            return false;
        const ChannelInfo& channel = vertices.GetChannel(kShaderChannelColor);
        const uint32_t dimension = channel.dimension & 0xF;
        const uint8_t* data = vertices.GetChannelDataPtr(kShaderChannelColor);
        const uint32_t stride = vertices.GetChannelStride(kShaderChannelColor);
        const uint32_t count = vertices.GetVertexCount();
        if (dimension != 4 || (channel.format != kVertexFormatFloat && channel.format != kVertexFormatUNorm8))
            return false;
        // Without colour data, a mesh that has vertices is treated as opaque and one with none as
        // transparent.
        if (data == nullptr)
            return count == 0;
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint8_t* vertex = data + size_t(i) * stride;
            if (channel.format == kVertexFormatFloat)
            {
                // Alpha is the fourth float, 12 bytes in. It is copied out because a byte pointer
                // promises no float alignment.
                float alpha;
                __builtin_memcpy(&alpha, vertex + 12, sizeof(alpha));
                // Float alpha has a small tolerance and byte alpha has none: 0.0005 passes as
                // transparent, while a byte of 1, about 0.0039, does not.
                if (double(alpha) > 0.001)
                    return false;
            }
            else if (vertex[3] != 0)
                return false;
        }
        return true;
    }
}
