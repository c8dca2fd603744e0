#pragma once
// Turning a renderer slot into batch elements and deciding whether two elements may share a
// draw call. Any thread: the batch jobs call these on the slots of one canvas.

#include "Modules/UI/CanvasBatchTypes.h"

class SharedMeshData;

namespace UI
{
    // Fills element from sub-mesh subMeshIndex of slot, or marks it invisible (visible false,
    // nothing referenced). A visible element that is not a nested canvas marker holds one
    // reference on the slot's geometry. cullEmptyRects drops slots whose canvas rectangle is
    // empty or inverted (overlay and camera canvases).
    void BuildBatchElement(UIBatchElement& element, const CanvasRenderSlot& slot, int subMeshIndex, bool cullEmptyRects);
    // 0 when b may join a draw call holding a, else the first reason that separates them.
    uint32_t ComputeBatchBreakReason(const UIBatchElement& a, const UIBatchElement& b);
    // Every vertex colour is transparent (true for no vertices); false without a colour channel
    // or with a colour format other than 4 floats or 4 bytes.
    bool AllVertexColorsTransparent(const SharedMeshData& geometry);
    // The two clip rectangles differ by more than 0.000001 in a component.
    bool ClipRectsDiffer(const Vector4f& a, const Vector4f& b);
}
