/*
 * Makes small meshes and render slots for the batching tests and runs fill, depth sort and batch
 * generation in turn on the calling thread, without jobs or vertex output. Slots own their mesh
 * references, and the items of the last build own further ones, so both must be released before
 * the fixture is reused. Build keeps its intermediate arrays in members, which lets a test look at
 * depth keys, sorted order and batches separately.
 */
#include "Modules/UI/CanvasBatchTestFixture.h"

#include "Modules/UI/CanvasBatchElement.h"
#include "Modules/UI/CanvasBatchGenerator.h"
#include "Modules/UI/CanvasDepthSort.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"

#include <algorithm>
#include <cstring>

namespace CanvasBatchTest
{
    // Returns a mesh whose first reference belongs to the caller. Vertices lie on a grid two wide,
    // so 4 of them form a unit square.
    SharedMeshData* MakeGeometry(uint32_t vertexCount, uint32_t indexCount, GeometryColors colors, uint8_t alpha)
    {
        SharedMeshData* mesh = new SharedMeshData(kMemDefault);
        VertexFormatAndDimension formats[kShaderChannelCount];
        for (int c = 0; c < kShaderChannelCount; ++c)
            formats[c] = kDefaultVertexChannelFormats[c];
        // Only the colour format differs from the defaults: four floats, or four normalised bytes.
        formats[kShaderChannelColor] = colors == kFloatColors ? MakeVertexFormatAndDimension(kVertexFormatFloat, 4) : MakeVertexFormatAndDimension(kVertexFormatUNorm8, 4);
        uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0);
        // Without colours the channel is left out of the mask, so the mesh has no colour data at
        // all.
        if (colors != kNoColors)
            mask |= 1u << kShaderChannelColor;
        VertexData& data = mesh->GetVertexData();
        data.Resize(vertexCount, mask, ChannelOrder::Identity(), formats);
        uint32_t stride = 0;
        uint8_t* position = data.GetChannelDataStrided(kShaderChannelVertex, 0, stride);
        // The pointer is tested because a mesh without vertices may have no channel data.
        for (uint32_t i = 0; i < vertexCount && position != nullptr; ++i)
        {
            // Vertex 3 lands at (1, 1), and vertex 4 would begin a new row at (0, 2).
            const float p[3] = { float(i % 2), float(i / 2), 0.0f };
            std::memcpy(position + size_t(i) * stride, p, sizeof(p));
        }
        if (colors != kNoColors)
        {
            uint8_t* color = data.GetChannelDataStrided(kShaderChannelColor, 0, stride);
            for (uint32_t i = 0; i < vertexCount; ++i)
            {
                if (colors == kFloatColors)
                {
                    // Divided by 255 so that both colour formats stand for the same alpha.
                    const float c[4] = { 1.0f, 1.0f, 1.0f, alpha / 255.0f };
                    std::memcpy(color + size_t(i) * stride, c, sizeof(c));
                }
                else
                {
                    const uint8_t c[4] = { 255, 255, 255, alpha };
                    std::memcpy(color + size_t(i) * stride, c, sizeof(c));
                }
            }
        }
        mesh->indexFormat = kIndexFormat16;
        // Sized in bytes, two for each 16-bit index.
        mesh->indexBuffer.resize_zeroed(size_t(indexCount) * 2);
        for (uint32_t i = 0; i < indexCount; ++i)
        {
            // Wraps around the vertices, so 4 vertices and 6 indices give 0, 1, 2, 3, 0, 1.
            // Without vertices the index is 0, which avoids a modulo by zero.
            const uint16_t index = uint16_t(vertexCount != 0 ? i % vertexCount : 0);
            std::memcpy(mesh->indexBuffer.data() + size_t(i) * 2, &index, 2);
        }
        return mesh;
    }

    void CanvasBatchFixture::TearDown()
    {
        Reset();
    }

    // Gives up the build's references and the batch data before the slots let go of their own, and
    // leaves the fixture empty for another scene.
    void CanvasBatchFixture::Reset()
    {
        ReleaseBuild();
        UI::ClearCanvasBatchData(m_Data);
        for (CanvasRenderSlot& slot : m_Slots)
            SharedObject::Release(slot.geometry);
        m_Slots.clear();
        for (Object* object : m_Objects)
            Object::DestroyObject(object);
        m_Objects.clear();
    }

    // A slot stores just an instance ID, so a GameObject serves as the material. m_Objects keeps
    // it for Reset to destroy.
    int32_t CanvasBatchFixture::MakeMaterial()
    {
        m_Objects.push_back(CreateObjectFromCode<GameObject>());
        return m_Objects.back()->GetInstanceID();
    }

    CanvasRenderSlot& CanvasBatchFixture::AddSlot(float x0, float y0, float x1, float y1, int32_t material, TextureID texture, uint32_t vertices, uint32_t indices)
    {
        CanvasRenderSlot& slot = m_Slots.emplace_back();
        slot.materialIDs[0] = material;
        slot.materialCount = 1;
        slot.textureID = texture;
        slot.geometry = MakeGeometry(vertices, indices);
        slot.subMeshes[0].vertexCount = vertices;
        slot.subMeshes[0].indexCount = indices;
        // With the far corner negated, a.rectA < b.rectB in all four components exactly when
        // rectangles a and b overlap, so one comparison direction is enough.
        slot.rectA = Vector4f(x0, y0, -x1, -y1);
        slot.rectB = Vector4f(x1, y1, -x0, -y0);
        slot.canvasBoundsMin = Vector3f(x0, y0, 0);
        slot.canvasBoundsMax = Vector3f(x1, y1, 0);
        // The slot is already in the container, so the IDs start at 1001 and differ between slots.
        slot.rendererInstanceID = 1000 + int32_t(m_Slots.size());
        return slot;
    }

    // Only valid items hold a geometry reference.
    void CanvasBatchFixture::ReleaseBuild()
    {
        for (UIGeometryItem& item : m_Items)
            if (item.valid)
                SharedObject::Release(item.geometry);
        m_Items.clear();
    }

    // Follows the order of the job chain, with the cell size given directly instead of derived
    // from the bounds.
    void CanvasBatchFixture::Build(int cellSize, bool linearColors)
    {
        // Must come first, since the items are overwritten below and their references would be
        // lost.
        ReleaseBuild();
        m_Filled.clear();
        for (const CanvasRenderSlot& slot : m_Slots)
            for (int k = 0; k < std::max(1, slot.materialCount); ++k)
            {
                UIBatchElement element;
                UI::BuildBatchElement(element, slot, k, true);
                if (!element.visible)
                    continue;
                // Counts visible elements only, so the index is a position in m_Filled and not a
                // slot number.
                element.elementIndex = int32_t(m_Filled.size());
                m_Filled.push_back(element);
            }
        const int count = int(m_Filled.size());
        m_Keys.resize(m_Filled.size());
        // Computed apart from the sort, which hands back elements and not keys, so that DepthOf
        // can look depths up.
        UI::ComputeSortKeys(m_Filled.data(), count, m_Keys.data(), cellSize);
        m_Sorted.resize(m_Filled.size());
        UI::SortElementsByDepth(m_Filled.data(), count, m_Sorted.data(), cellSize);
        m_Items.resize(m_Filled.size());
        // GenerateBatches starts from empty batches here, as it does after
        // ScheduleCanvasBatchBuild.
        m_Data.batches.clear();
        m_Data.subBatchesInUse = 0;
        UI::GenerateBatches(m_Data, m_Sorted.data(), m_Items.data(), count, linearColors);
    }

    // Takes an index into the visible elements of the last Build; -1 means there is no such
    // element.
    int32_t CanvasBatchFixture::DepthOf(int32_t elementIndex) const
    {
        for (const UIBatchSortKey& key : m_Keys)
            if (key.elementIndex == elementIndex)
                return key.depth;
        return -1;
    }
}
