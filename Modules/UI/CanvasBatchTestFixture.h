#pragma once
// Slots and geometry for the batching tests: quads (or meshes of any vertex count) as the
// canvas renderers would leave them in their slots, live objects standing for materials, and
// a batch build without the job system (fill, sort, generate) whose results the tests read.

#include "Modules/UI/CanvasBatchData.h"
#include "Modules/UI/CanvasBatchTypes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <vector>

class Object;
class SharedMeshData;

namespace CanvasBatchTest
{
    enum GeometryColors
    {
        kNoColors,
        kByteColors,
        kFloatColors,
    };

    // A mesh of vertexCount positions (x, y, 0) on a grid and indexCount 16-bit indices
    // (i mod vertexCount), colours of alpha `alpha` (0..255) when asked for. One reference,
    // the caller's.
    SharedMeshData* MakeGeometry(uint32_t vertexCount, uint32_t indexCount, GeometryColors colors = kNoColors, uint8_t alpha = 255);

    class CanvasBatchFixture : public testing::Test
    {
    protected:
        void TearDown() override;
        // Releases the slots, the build and the materials (between the cases of a table).
        void Reset();

        // A live object's instance ID.
        int32_t MakeMaterial();
        // A visible slot over the canvas rectangle [x0, x1] x [y0, y1] with one sub-mesh of
        // the given counts; the slot holds a geometry reference of its own.
        CanvasRenderSlot& AddSlot(float x0, float y0, float x1, float y1, int32_t material, TextureID texture, uint32_t vertices = 4, uint32_t indices = 6);
        // Fill (only visible elements kept, numbered 0, 1, ...), depth sort, batch generation.
        void Build(int cellSize = 120, bool linearColors = false);
        // The visible elements in fill order and their depths after the last Build.
        const std::vector<UIBatchElement>& Filled() const { return m_Filled; }
        int32_t DepthOf(int32_t elementIndex) const;

        // A deque: the slots AddSlot hands out stay where they are.
        std::deque<CanvasRenderSlot> m_Slots;
        std::vector<UIBatchElement> m_Sorted;
        std::vector<UIGeometryItem> m_Items;
        CanvasBatchData m_Data;

    private:
        void ReleaseBuild();

        std::vector<Object*> m_Objects;
        std::vector<UIBatchElement> m_Filled;
        std::vector<UIBatchSortKey> m_Keys;
    };
}
