/*
 * Walks the sorted elements once and cuts them into batches and sub-batches, filling a property
 * sheet per sub-batch and a geometry item per element. Run opens a batch for each run of one
 * material and calls BuildSubBatch until that run ends, with SkipOversized stepping over elements
 * too large to draw. The running vertex and index totals place each item behind the previous one
 * in shared output buffers, so elements must be handled strictly in order. The canvas bounds grow
 * along the way from the elements that are kept.
 */
#include "Modules/UI/CanvasBatchGenerator.h"

#include "Modules/UI/CanvasBatchData.h"
#include "Modules/UI/CanvasBatchElement.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <algorithm>
#include <limits>

#define TRELM_LOG_SOURCE "Modules/UI/CanvasBatchGenerator"

namespace
{
    // Property ids of the values FillSheet writes, looked up by name once and then shared by later
    // builds.
    struct SheetNames
    {
        int32_t mainTex;
        int32_t alphaTex;
        int32_t mainTexTexelSize;
        int32_t textureSampleAdd;
        int32_t useClipRect;
        int32_t clipRect;

        SheetNames()
        {
            mainTex = GetPropertyId("_MainTex");
            mainTexTexelSize = GetPropertyId("_MainTex_TexelSize");
            alphaTex = GetPropertyId("_AlphaTex");
            textureSampleAdd = GetPropertyId("_TextureSampleAdd");
            useClipRect = GetPropertyId("_UseClipRect");
            clipRect = GetPropertyId("_ClipRect");
        }

    };

    const SheetNames& GetSheetNames()
    {
        // The language initialises a local static exactly once, even if several jobs get here
        // first at the same time.
        static const SheetNames names;
        return names;
    }

    // The sheet of the next sub-batch: the batch data's own one cleared when nobody else holds
    // it, else a new one (an earlier draw keeps the values it was built with).
    UISubBatch& TakeSubBatch(CanvasBatchData& data)
    {
        // subBatchesInUse is the cursor into a list that may still hold entries of an earlier,
        // larger build; the list is extended when the cursor reaches its end. That can move the
        // entries, so the returned reference holds only until the next call.
        if (data.subBatchesInUse == int32_t(data.subBatches.size()))
            data.subBatches.emplace_back();
        UISubBatch& subBatch = data.subBatches[data.subBatchesInUse++];
        if (subBatch.sheet != nullptr && subBatch.sheet->GetRefCount() < 2)
            subBatch.sheet->Clear(true);
        else
        {
            SharedObject::Release(subBatch.sheet);
            subBatch.sheet = TRELM_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
        }
        return subBatch;
    }

    void FillSheet(ShaderPropertySheet& sheet, const UIBatchElement& q)
    {
        const SheetNames& names = GetSheetNames();
        // Room for the six values set below.
        sheet.Reserve(6);
        sheet.SetTextureById(names.mainTex, int32_t(q.textureID), 2, 0);
        sheet.SetVector(names.mainTexTexelSize, q.texelSize, 0);
        sheet.SetTextureById(names.alphaTex, int32_t(q.alphaTextureID), 2, 0);
        sheet.SetVector(names.textureSampleAdd, q.textureSampleAdd ? Vector4f(1, 1, 1, 0) : Vector4f(0, 0, 0, 0), 0);
        sheet.SetFloat(names.useClipRect, 0, q.clippingEnabled ? 1.0f : 0.0f);
        const float inf = std::numeric_limits<float>::infinity();
        const Vector4f& r = q.clipRect;
        // The element stores position and size, while the sheet receives two corners: (10, 20,
        // 100, 50) becomes (10, 20, 110, 70). With clipping off the corners are infinite, so the
        // rectangle excludes no finite point.
        sheet.SetVector(names.clipRect, q.clippingEnabled ? Vector4f(r.x, r.y, r.x + r.z, r.y + r.w) : Vector4f(-inf, -inf, inf, inf), 0);
    }

    // Compares s with the first element of the sub-batch, not with its neighbour, because the
    // sheet was filled from q. Small clip differences therefore cannot add up: with two steps of
    // 0.0000008 in x, the third element is 0.0000016 away from q and ends the sub-batch.
    bool EndsSubBatch(const UIBatchElement& q, const UIBatchElement& s)
    {
        if (s.nestedCanvasMarker || s.materialID != q.materialID || s.clippingEnabled != q.clippingEnabled || s.textureID != q.textureID ||
            s.textureSampleAdd != q.textureSampleAdd)
            return true;
        return q.clippingEnabled && s.clippingEnabled && UI::ClipRectsDiffer(q.clipRect, s.clipRect);
    }

    Vector4f ItemColor(const UIBatchElement& element, bool linearColors)
    {
        Vector4f color = element.color;
        if (linearColors)
        {
            color.x = GammaToLinearSpace(color.x);
            color.y = GammaToLinearSpace(color.y);
            color.z = GammaToLinearSpace(color.z);
        }
        // Alpha is not put through the colour space conversion. The inherited alpha is multiplied
        // in here: 0.5 on the element and 0.5 inherited give 0.25.
        color.w = element.color.w * element.inheritedAlpha;
        return color;
    }

    void WriteItem(UIGeometryItem& item, const UIBatchElement& element, uint32_t subBatchBaseVertex, bool linearColors)
    {
        // The pointer moves over without an AddRef, so the reference taken when the element was
        // built now belongs to the item.
        item.geometry = element.geometry;
        item.firstVertex = element.subMesh.firstVertex;
        item.vertexCount = element.subMesh.vertexCount;
        item.firstIndexByte = element.subMesh.firstIndexByte;
        item.indexCount = element.subMesh.indexCount;
        item.transform = element.transform;
        item.color = ItemColor(element, linearColors);
        item.subBatchBaseVertex = subBatchBaseVertex;
        item.valid = true;
    }

    void GrowBounds(CanvasBatchData& data, const UIBatchElement& element)
    {
        data.boundsMin = Vector3f(std::min(data.boundsMin.x, element.canvasBoundsMin.x), std::min(data.boundsMin.y, element.canvasBoundsMin.y),
                                  std::min(data.boundsMin.z, element.canvasBoundsMin.z));
        data.boundsMax = Vector3f(std::max(data.boundsMax.x, element.canvasBoundsMax.x), std::max(data.boundsMax.y, element.canvasBoundsMax.y),
                                  std::max(data.boundsMax.z, element.canvasBoundsMax.z));
    }

    // Renderers already reported in this build.
    struct OversizeReports
    {
        dynamic_array<int32_t> reported{kMemTempJobAlloc};

        // Gives back the element's geometry reference and marks the item invalid. The element is
        // const, so the release goes through a local copy and element.geometry keeps its old
        // value; it must not be used or released again afterwards.
        void Drop(const UIBatchElement& element, UIGeometryItem& item)
        {
            item.geometry = nullptr;
            item.valid = false;
            SharedMeshData* geometry = element.geometry;
            SharedObject::Release(geometry);
            // The report is held back for a renderer already listed, but the release above must
            // happen for each dropped element.
            if (std::find(reported.begin(), reported.end(), element.rendererInstanceID) != reported.end())
                return;
            reported.push_back(element.rendererInstanceID);
            TRELM_ERROR_OBJECT(element.rendererInstanceID,
                               "Canvas renderer (instance ID %d) has a sub-mesh of %u vertices; a canvas batch draws at most 65535, so it is not drawn.",
                               element.rendererInstanceID, element.subMesh.vertexCount);
        }
    };

    struct Generator
    {
        CanvasBatchData& data;
        const UIBatchElement* elements;
        UIGeometryItem* items;
        int count;
        bool linearColors;
        // Totals over the whole build, not one sub-batch: they are the output position of the next
        // item.
        uint32_t vertexTotal = 0;
        uint32_t indexTotal = 0;
        OversizeReports oversize;

        // Drops the oversized elements from p on; the index of the first that fits, or count.
        int SkipOversized(int p)
        {
            // Stops at a marker whatever its vertex count, because a marker needs a batch of its
            // own. Run calls this before each BuildSubBatch, which relies on its first element
            // fitting.
            for (; p < count && !elements[p].nestedCanvasMarker && elements[p].subMesh.vertexCount > UI::kMaxSubBatchVertices; ++p)
                oversize.Drop(elements[p], items[p]);
            return p;
        }

        // One sub-batch from q (which fits); the index after its last element.
        int BuildSubBatch(int q)
        {
            UISubBatch& subBatch = TakeSubBatch(data);
            FillSheet(*subBatch.sheet, elements[q]);
            subBatch.topology = 0;
            // Indices take two bytes each: after 300 indices the next sub-batch starts at byte
            // 600. baseVertex is added to the indices at draw time, so 16-bit values only have to
            // span one sub-batch.
            subBatch.firstIndexByte = 2 * indexTotal;
            subBatch.baseVertex = vertexTotal;
            subBatch.firstVertex = 0;
            uint32_t subBatchVertices = 0;
            int s = q;
            for (; s < count; ++s)
            {
                const UIBatchElement& element = elements[s];
                if (s != q && EndsSubBatch(elements[q], element))
                    break;
                // An oversized element inside a run is dropped without ending the sub-batch. If it
                // also differs from q, the test above ends the sub-batch first and SkipOversized
                // drops it afterwards.
                if (element.subMesh.vertexCount > UI::kMaxSubBatchVertices)
                {
                    oversize.Drop(element, items[s]);
                    continue;
                }
                // With 40,000 vertices already placed, an element of 30,000 would make 70,000 and
                // starts the next sub-batch instead. The first element always passes this test, so
                // each call advances by at least one and the loop in Run ends.
                if (subBatchVertices + element.subMesh.vertexCount > UI::kMaxSubBatchVertices)
                    break;
                WriteItem(items[s], element, subBatch.baseVertex, linearColors);
                vertexTotal += element.subMesh.vertexCount;
                indexTotal += element.subMesh.indexCount;
                subBatchVertices += element.subMesh.vertexCount;
                GrowBounds(data, element);
            }
            // Both counts are the growth of the totals since the start: from 300 to 450 indices,
            // firstIndexByte is 600 and the count is 450 - 300 = 150.
            subBatch.indexCount = indexTotal - subBatch.firstIndexByte / 2;
            subBatch.vertexCount = vertexTotal - subBatch.baseVertex;
            return s;
        }

        void Run()
        {
            data.boundsMin = Vector3f::infinity;
            data.boundsMax = -Vector3f::infinity;
            int p = SkipOversized(0);
            while (p < count)
            {
                UIBatch& batch = data.batches.emplace_back();
                const UIBatchElement& first = elements[p];
                // A marker gets a batch without taking a sub-batch, which also splits equal
                // materials on either side of it. Its geometry was never referenced, so the item
                // is cleared without a release.
                if (first.nestedCanvasMarker)
                {
                    batch.nestedCanvas = true;
                    items[p].geometry = nullptr;
                    items[p].valid = false;
                    p = SkipOversized(p + 1);
                    continue;
                }
                const int32_t material = first.materialID;
                const int32_t batchIndex = int32_t(data.batches.size()) - 1;
                batch.materialID = material;
                batch.firstSubBatch = data.subBatchesInUse;
                // Materials 7, 7, 9 with textures 1, 2, 2 and equal clipping give two batches: the
                // first has two sub-batches, split by texture, and the second has one.
                while (p < count && !elements[p].nestedCanvasMarker && elements[p].materialID == material)
                    p = SkipOversized(BuildSubBatch(p));
                // emplace_back above may have moved the list: reach the batch by index.
                data.batches[batchIndex].subBatchCount = data.subBatchesInUse - data.batches[batchIndex].firstSubBatch;
            }
        }
    };
}

namespace UI
{
    void GenerateBatches(CanvasBatchData& data, const UIBatchElement* elements, UIGeometryItem* items, int count, bool linearColors)
    {
        Generator generator{data, elements, items, count, linearColors, 0, 0, {}};
        generator.Run();
    }
}
