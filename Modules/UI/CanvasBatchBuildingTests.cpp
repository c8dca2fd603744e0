// Batch building: elements from slots, depths from the grid, batches and sub-batches with
// their sheets, the vertex limit and the geometry items.
#include "Modules/UI/CanvasBatchElement.h"
#include "Modules/UI/CanvasBatchGenerator.h"
#include "Modules/UI/CanvasBatchTestFixture.h"
#include "Modules/UI/CanvasSlotList.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace CanvasBatchTest;

namespace
{
    // One rectangle to batch, written so that a table row reads as geometry, then state. Quads
    // overlap or stay apart purely by these corners, and coplanar defaults to true so that a row
    // mentions it just where it matters.
    struct Quad
    {
        float x0, y0, x1, y1;
        int material; // index into the fixture's materials (ascending IDs)
        TextureID texture;
        bool coplanar = true;
    };

    // A row pairs the input with two different orders: depths is indexed by the order in which the
    // quads were added, while batches lists those same indices in the order in which they are
    // drawn.
    struct BatchingCase
    {
        const char* name;
        std::vector<Quad> quads;
        std::vector<int> depths;                 // by fill order
        std::vector<std::vector<int>> batches;   // per batch: the fill indices of its elements in draw order
        std::vector<int> subBatchCounts;         // per batch
    };

    class CanvasBatching : public CanvasBatchFixture
    {
    protected:
        // The fill index of each sorted element, batch by batch.
        std::vector<std::vector<int>> BatchContents() const
        {
            // The batches don't store which elements they hold, so the contents are recovered by
            // walking m_Sorted with one cursor, next, that carries on from batch to batch. This
            // needs the batches to cover the sorted elements in order.
            std::vector<std::vector<int>> result;
            size_t next = 0;
            for (const UIBatch& batch : m_Data.batches)
            {
                std::vector<int>& contents = result.emplace_back();
                if (batch.nestedCanvas)
                {
                    // A nested canvas's entry stands for exactly one sorted element and has no
                    // sub-batch to count vertices in, so the cursor moves on by one here.
                    contents.push_back(m_Sorted[next++].elementIndex);
                    continue;
                }
                // The sub-batches' vertex total tells where the batch ends. With two elements of 4
                // vertices in one batch the total is 8 and the loop below records two indices. An
                // element dropped for its size would put the cursor out of step, since it stays in
                // m_Sorted but adds nothing to this total; use the helper where nothing is
                // dropped.
                uint32_t vertices = 0;
                for (int s = 0; s < batch.subBatchCount; ++s)
                    vertices += m_Data.subBatches[batch.firstSubBatch + s].vertexCount;
                // The body records the element under the cursor, then the step adds that same
                // element's vertices and moves on. Advancing the cursor before recording would
                // shift the result by one.
                for (uint32_t v = 0; v < vertices; v += m_Sorted[next++].subMesh.vertexCount)
                    contents.push_back(m_Sorted[next].elementIndex);
            }
            return result;
        }

        Vector4f SheetVector(const ShaderPropertySheet& sheet, const char* name) const
        {
            // The result of FindEntry goes straight into GetVector, so ask for a vector property
            // that the sheet holds.
            return sheet.GetVector(sheet.FindEntry(GetPropertyId(name), kShaderPropVector));
        }
    };
}

// Checks the chain from overlap to draw order. An element goes one depth above what it overlaps
// unless the two can batch; elements are then ordered by depth, material and texture, and a change
// of material starts a batch while a change of texture starts a sub-batch.
TEST_F(CanvasBatching, DepthsBatchesAndSubBatchesFollowOverlapAndState)
{
    // As a signed number this ID would be negative and come before 5. The row that uses it expects
    // the quad with texture 5 to be drawn first, which holds when IDs are compared unsigned.
    const TextureID kTopBit = 0x80000001u;
    // Two rows traced. In the four-line-up "A, B, A overlapping", quad 2 spans x 8 to 18 and so
    // covers part of quad 1 (5 to 15), which is at depth 1, and lands at 2. In "quads across
    // cells", quad 2 is clear of quad 0 and stays at 0; the sorted order is 0, 2, 1 and the
    // textures run 1, 2, 2, giving two sub-batches. The non-coplanar row shows that coplanarity
    // raises depths without splitting the batch.
    const BatchingCase cases[] = {
        { "overlapping, one material and texture", { { 0, 0, 10, 10, 0, 1 }, { 5, 5, 15, 15, 0, 1 } }, { 0, 0 }, { { 0, 1 } }, { 1 } },
        { "overlapping, two textures", { { 0, 0, 10, 10, 0, 1 }, { 5, 5, 15, 15, 0, 2 } }, { 0, 1 }, { { 0, 1 } }, { 2 } },
        { "A, B, A apart", { { 0, 0, 10, 10, 0, 1 }, { 20, 0, 30, 10, 1, 1 }, { 40, 0, 50, 10, 0, 1 } }, { 0, 0, 0 }, { { 0, 2 }, { 1 } }, { 1, 1 } },
        { "A, B, A overlapping keeps hierarchy order", { { 0, 0, 10, 10, 0, 1 }, { 5, 0, 15, 10, 1, 1 }, { 8, 0, 18, 10, 0, 1 } }, { 0, 1, 2 }, { { 0 }, { 1 }, { 2 } }, { 1, 1, 1 } },
        { "edges that only touch", { { 0, 0, 10, 10, 0, 1 }, { 10, 0, 20, 10, 0, 2 } }, { 0, 0 }, { { 0, 1 } }, { 2 } },
        { "top-bit texture sorts last", { { 0, 0, 10, 10, 0, kTopBit }, { 20, 0, 30, 10, 0, 5 } }, { 0, 0 }, { { 1, 0 } }, { 2 } },
        { "non-coplanar between overlapping coplanar", { { 0, 0, 10, 10, 0, 1 }, { 0, 0, 10, 10, 0, 1, false }, { 0, 0, 10, 10, 0, 1 } }, { 0, 1, 2 }, { { 0, 1, 2 } }, { 1 } },
        { "quads across cells", { { 0, 0, 300, 10, 0, 1 }, { 250, 0, 260, 10, 0, 2 }, { 100, 100, 110, 110, 0, 2 } }, { 0, 1, 0 }, { { 0, 2, 1 } }, { 2 } },
    };
    for (const BatchingCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Reset();
        std::vector<int32_t> materials = { MakeMaterial(), MakeMaterial() };
        // Material IDs take part in the sort, so the expected orders need material 0 to have the
        // lower ID. Sorting makes that true whatever order the IDs were handed out in.
        std::sort(materials.begin(), materials.end());
        for (const Quad& q : c.quads)
            AddSlot(q.x0, q.y0, q.x1, q.y1, materials[q.material], q.texture).coplanar = q.coplanar;
        Build();
        std::vector<int> depths;
        for (size_t i = 0; i < c.quads.size(); ++i)
            depths.push_back(DepthOf(int32_t(i)));
        // Depths are compared first: when they are wrong, the batches below usually differ as a
        // consequence.
        EXPECT_EQ(c.depths, depths);
        EXPECT_EQ(c.batches, BatchContents());
        std::vector<int> subBatchCounts;
        for (const UIBatch& batch : m_Data.batches)
            subBatchCounts.push_back(batch.subBatchCount);
        EXPECT_EQ(c.subBatchCounts, subBatchCounts);
    }
}

// 65,535 is the largest count that 16 bits can hold. Elements that together exceed it are split
// between sub-batches, but a single element is not divided: one that is too large by itself is
// left out with an error naming its renderer.
TEST_F(CanvasBatching, SubBatchesHoldAtMost65535VerticesAndOversizedElementsAreDropped)
{
    struct Case
    {
        const char* name;
        std::vector<uint32_t> vertices;
        int subBatches;
        int errors;
        std::vector<bool> valid; // per sorted element
    };
    // The first two rows sit on either side of the limit: 32768 + 32767 = 65535 still fits, 32768
    // + 32768 = 65536 does not. The 70,000 rows put the dropped element in the middle, at the
    // start and alone, since its neighbours must still share one sub-batch.
    const Case cases[] = {
        { "65,535 in one sub-batch", { 32768, 32767 }, 1, 0, { true, true } },
        { "65,536 start a second", { 32768, 32768 }, 2, 0, { true, true } },
        { "one element of 65,535", { 65535 }, 1, 0, { true } },
        { "70,000 between two quads", { 4, 70000, 4 }, 1, 1, { true, false, true } },
        { "70,000 first", { 70000, 4 }, 1, 1, { false, true } },
        { "only 70,000", { 70000 }, 0, 1, { false } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Reset();
        const int32_t material = MakeMaterial();
        std::vector<SharedMeshData*> geometries;
        for (size_t i = 0; i < c.vertices.size(); ++i)
        {
            // Apart, so that the order stays the fill order.
            CanvasRenderSlot& slot = AddSlot(float(i) * 20, 0, float(i) * 20 + 10, 10, material, 1, c.vertices[i], 6);
            // Plain pointers without a reference of their own, so that the counts checked at the
            // end show just what the slot and the item hold.
            geometries.push_back(slot.geometry);
        }
        TestLogCapture log;
        Build();
        // An assertion rather than an expectation, because the lines below read the first message
        // and would index an empty list.
        ASSERT_EQ(size_t(c.errors), log.Count());
        if (c.errors != 0)
        {
            EXPECT_NE(std::string::npos, log.Messages()[0].find("70000 vertices")) << log.Messages()[0];
            // Finds the first element over the limit. The loop ends because a row that expects an
            // error contains such an element.
            int32_t oversized = 0;
            while (c.vertices[oversized] <= 65535)
                ++oversized;
            EXPECT_EQ(m_Slots[oversized].rendererInstanceID, log.InstanceIDs()[0]) << "names the renderer";
        }
        EXPECT_EQ(c.subBatches, m_Data.subBatchesInUse);
        // Sub-batches are packed one after another in the vertex data, so baseVertex must equal
        // the vertices of those before it. For two of 32768 the bases are 0 and 32768.
        uint32_t total = 0;
        for (int s = 0; s < m_Data.subBatchesInUse; ++s)
        {
            EXPECT_LE(m_Data.subBatches[s].vertexCount, 65535u);
            EXPECT_EQ(total, m_Data.subBatches[s].baseVertex);
            total += m_Data.subBatches[s].vertexCount;
            EXPECT_NE(nullptr, m_Data.subBatches[s].sheet) << "every sub-batch has its own sheet";
        }
        // Items are in sorted order and geometries in fill order; one index serves both because
        // the quads are placed to keep the two orders equal.
        for (size_t i = 0; i < c.valid.size(); ++i)
        {
            EXPECT_EQ(c.valid[i], m_Items[i].valid) << "item " << i;
            // Slot and item hold one each; a dropped element holds nothing any more.
            EXPECT_EQ(c.valid[i] ? 2 : 1, geometries[i]->GetRefCount()) << "geometry " << i;
        }
    }
}

// One renderer makes two elements here, both over the limit. Reporting per element would log the
// same renderer twice.
TEST_F(CanvasBatching, OversizedSubMeshesOfOneRendererAreReportedOnce)
{
    const int32_t material = MakeMaterial();
    CanvasRenderSlot& slot = AddSlot(0, 0, 10, 10, material, 1, 140000, 6);
    slot.materialCount = 2;
    slot.materialIDs[1] = material;
    // Copied before the counts are lowered, so the second sub-mesh takes over the index range and
    // other values of the first. The two then split the 140,000 vertices into 0 to 69,999 and
    // 70,000 to 139,999.
    slot.subMeshes[1] = slot.subMeshes[0];
    slot.subMeshes[0].vertexCount = 70000;
    slot.subMeshes[1].firstVertex = 70000;
    slot.subMeshes[1].vertexCount = 70000;
    TestLogCapture log;
    Build();
    EXPECT_EQ(1u, log.Count());
    EXPECT_EQ(slot.rendererInstanceID, log.InstanceIDs().at(0));
    EXPECT_EQ(0, m_Data.subBatchesInUse);
    // Just the slot's reference is left: both dropped elements have given theirs back.
    EXPECT_EQ(1, slot.geometry->GetRefCount());
}

// Runs BuildBatchElement directly on single slots. A slot that makes no visible element must also
// leave its geometry's reference count alone.
TEST_F(CanvasBatching, InvisibleSlotsMakeNoElement)
{
    struct Case
    {
        const char* name;
        void (*change)(CanvasRenderSlot&);
        bool cullEmpty;
        bool visible;
    };
    // Each row spoils one thing in a slot that is otherwise visible, so a failure points at one
    // condition. An empty rectangle hides an element just when cullEmpty is passed, and a fully
    // transparent mesh just when the slot asks for culling.
    const Case cases[] = {
        { "plain", [](CanvasRenderSlot&) {}, true, true },
        { "hidden", [](CanvasRenderSlot& s) { s.hidden = true; }, true, false },
        { "no material", [](CanvasRenderSlot& s) { s.materialCount = 0; }, true, false },
        { "empty rectangle", [](CanvasRenderSlot& s) { s.rectB.x = s.rectA.x; }, true, false },
        { "empty rectangle, world canvas", [](CanvasRenderSlot& s) { s.rectB.x = s.rectA.x; }, false, true },
        { "inherited alpha 0", [](CanvasRenderSlot& s) { s.inheritedAlpha = 0; }, true, false },
        { "colour alpha 0", [](CanvasRenderSlot& s) { s.color.w = 0; }, true, false },
        { "no vertices", [](CanvasRenderSlot& s) { s.subMeshes[0].vertexCount = 0; }, true, false },
        { "no indices", [](CanvasRenderSlot& s) { s.subMeshes[0].indexCount = 0; }, true, false },
        { "destroyed material", [](CanvasRenderSlot& s) { s.materialIDs[0] = 0x7FFFFFF0; }, true, false },
        { "transparent mesh culled", [](CanvasRenderSlot& s) {
              // The slot owns a reference to its geometry, so the old one is given up before the
              // pointer is overwritten; otherwise it would leak.
              SharedObject::Release(s.geometry);
              s.geometry = MakeGeometry(4, 6, kByteColors, 0);
              s.cullTransparentMesh = true;
          }, true, false },
        { "transparent mesh kept", [](CanvasRenderSlot& s) {
              SharedObject::Release(s.geometry);
              s.geometry = MakeGeometry(4, 6, kByteColors, 0);
          }, true, true },
    };
    const int32_t material = MakeMaterial();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CanvasRenderSlot& slot = AddSlot(0, 0, 10, 10, material, 1);
        c.change(slot);
        UIBatchElement element;
        UI::BuildBatchElement(element, slot, 0, c.cullEmpty);
        EXPECT_EQ(c.visible, element.visible);
        EXPECT_EQ(c.visible ? 2 : 1, slot.geometry->GetRefCount());
        // A visible element took a reference of its own, and this local one is not cleaned up by
        // the batch data, so it is returned here.
        if (element.visible)
            SharedObject::Release(element.geometry);
    }
    // Kept out of the table because the loop reads the geometry's reference count, which a slot
    // without geometry can't supply.
    CanvasRenderSlot& noGeometry = AddSlot(0, 0, 10, 10, material, 1);
    SharedObject::Release(noGeometry.geometry);
    UIBatchElement element;
    UI::BuildBatchElement(element, noGeometry, 0, true);
    EXPECT_FALSE(element.visible);
}

// The middle slot has another material and covers the same rectangle. If it took part, it would
// get depth 1 and push the third to depth 2, making three batches instead of one.
TEST_F(CanvasBatching, InvisibleElementsTakeNoDepthAndBreakNoBatch)
{
    const int32_t a = MakeMaterial();
    const int32_t b = MakeMaterial();
    AddSlot(0, 0, 10, 10, a, 1);
    AddSlot(0, 0, 10, 10, b, 2).color.w = 0;
    AddSlot(0, 0, 10, 10, a, 1);
    Build();
    ASSERT_EQ(2u, Filled().size());
    EXPECT_EQ(0, DepthOf(0));
    // Index 1 is the third slot: indices count the filled elements, and the transparent slot was
    // not filled in.
    EXPECT_EQ(0, DepthOf(1));
    ASSERT_EQ(1u, m_Data.batches.size());
    EXPECT_EQ(1, m_Data.batches[0].subBatchCount);
}

// A sub-batch has one sheet for several elements, so values that don't break a batch come from its
// first element: alpha texture 11 is kept and 12 is not used. Clipping does break it, which gives
// the third slot a sheet of its own.
TEST_F(CanvasBatching, SubBatchSheetsCarryTheFirstElementsValues)
{
    const int32_t material = MakeMaterial();
    CanvasRenderSlot& first = AddSlot(0, 0, 10, 10, material, 7);
    first.alphaTextureID = 11;
    first.texelSize = Vector4f(0.5f, 0.25f, 2, 4);
    AddSlot(20, 0, 30, 10, material, 7).alphaTextureID = 12;
    CanvasRenderSlot& clipped = AddSlot(40, 0, 50, 10, material, 7);
    clipped.clippingEnabled = true;
    clipped.clipRect = Vector4f(1, 2, 30, 40);
    clipped.textureSampleAdd = true;
    Build();
    ASSERT_EQ(2, m_Data.subBatchesInUse) << "different alpha textures share a sub-batch";
    const ShaderPropertySheet& plain = *m_Data.subBatches[0].sheet;
    EXPECT_EQ(11, plain.GetTextureValue(plain.FindPropertyOffset(GetPropertyId("_AlphaTex"), kShaderPropTexture))->textureID);
    EXPECT_EQ(7, plain.GetTextureValue(plain.FindPropertyOffset(GetPropertyId("_MainTex"), kShaderPropTexture))->textureID);
    EXPECT_EQ(Vector4f(0.5f, 0.25f, 2, 4), SheetVector(plain, "_MainTex_TexelSize"));
    EXPECT_EQ(Vector4f(0, 0, 0, 0), SheetVector(plain, "_TextureSampleAdd"));
    EXPECT_EQ(0.0f, plain.GetFloat(plain.FindEntry(GetPropertyId("_UseClipRect"), kShaderPropFloat)));
    // Without clipping the rectangle is unbounded, so a shader that tests against it regardless
    // still keeps every finite point.
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(Vector4f(-inf, -inf, inf, inf), SheetVector(plain, "_ClipRect"));

    const ShaderPropertySheet& clip = *m_Data.subBatches[1].sheet;
    EXPECT_EQ(Vector4f(1, 1, 1, 0), SheetVector(clip, "_TextureSampleAdd"));
    EXPECT_EQ(1.0f, clip.GetFloat(clip.FindEntry(GetPropertyId("_UseClipRect"), kShaderPropFloat)));
    // The slot gives position and size, the sheet wants two corners: 1 + 30 = 31 and 2 + 40 = 42.
    EXPECT_EQ(Vector4f(1, 2, 31, 42), SheetVector(clip, "_ClipRect"));
}

TEST_F(CanvasBatching, ASheetHeldByAnEarlierDrawIsReplacedNotChanged)
{
    const int32_t material = MakeMaterial();
    CanvasRenderSlot& slot = AddSlot(0, 0, 10, 10, material, 7);
    Build();
    ShaderPropertySheet* unheld = m_Data.subBatches[0].sheet;
    Build();
    EXPECT_EQ(unheld, m_Data.subBatches[0].sheet) << "only the batch data holds it: reused";

    ShaderPropertySheet* held = m_Data.subBatches[0].sheet;
    // Stands in for a draw that still uses the sheet. The reference count is what tells the next
    // build that it may not write into it.
    held->AddRef();
    slot.textureID = 9;
    Build();
    // The test's reference keeps the old sheet alive, so the new one can't have been given the
    // same address and the comparison is meaningful.
    EXPECT_NE(held, m_Data.subBatches[0].sheet);
    EXPECT_EQ(7, held->GetTextureValue(held->FindPropertyOffset(GetPropertyId("_MainTex"), kShaderPropTexture))->textureID);
    EXPECT_EQ(1, held->GetRefCount()) << "the batch data let go of it";
    SharedObject::Release(held);
}

TEST_F(CanvasBatching, BoundsAndItemColours)
{
    const int32_t material = MakeMaterial();
    Build();
    // The inverted infinite box is the neutral start for a merge: taking the minimum and maximum
    // with another box gives that box unchanged.
    EXPECT_EQ(Vector3f::infinity, m_Data.boundsMin) << "no visible elements";
    EXPECT_EQ(-Vector3f::infinity, m_Data.boundsMax);

    CanvasRenderSlot& slot = AddSlot(-5, 2, 10, 10, material, 1);
    slot.color = Vector4f(188.0f / 255.0f, 1.0f, 0.0f, 0.5f);
    slot.inheritedAlpha = 0.5f;
    AddSlot(20, -3, 30, 4, material, 1);
    Build(120, true);
    // Each side comes from whichever quad reaches further: x from -5 (first) to 30 (second), y
    // from -3 (second) to 10 (first).
    EXPECT_EQ(Vector3f(-5, -3, 0), m_Data.boundsMin);
    EXPECT_EQ(Vector3f(30, 10, 0), m_Data.boundsMax);
    EXPECT_NEAR(0.5029f, m_Items[0].color.x, 1e-3f) << "linear space converts red, green and blue";
    EXPECT_EQ(1.0f, m_Items[0].color.y);
    EXPECT_EQ(0.25f, m_Items[0].color.w) << "alpha times inherited alpha, not converted";
    Build(120, false);
    EXPECT_EQ(188.0f / 255.0f, m_Items[0].color.x);
}

// Slots 0 and 2 share rectangle, material and texture, and would merge at depth 0 without the
// marker. It must keep them apart, so that the nested canvas is drawn between them. It uses up a
// depth and a batch but no sub-batch, hence three batches and two sub-batches.
TEST_F(CanvasBatching, NestedCanvasMarkersStandAlone)
{
    const int32_t material = MakeMaterial();
    AddSlot(0, 0, 10, 10, material, 1);
    CanvasRenderSlot& marker = AddSlot(0, 0, 10, 10, 0, 0);
    marker.nestedCanvasMarker = true;
    AddSlot(0, 0, 10, 10, material, 1);
    Build();
    EXPECT_EQ(0, DepthOf(0));
    EXPECT_EQ(1, DepthOf(1));
    EXPECT_EQ(2, DepthOf(2)) << "a new grid after the marker";
    ASSERT_EQ(3u, m_Data.batches.size());
    EXPECT_TRUE(m_Data.batches[1].nestedCanvas);
    EXPECT_FALSE(m_Items[1].valid);
    EXPECT_EQ(2, m_Data.subBatchesInUse);
    EXPECT_EQ(1, marker.geometry->GetRefCount()) << "a marker takes no reference";
}

// Several rows change two things at once, which fixes which reason is reported when more than one
// applies: for instance material wins over texture, and clipping wins over texture.
TEST(CanvasBatchElement, BreakReasonsComeInOrder)
{
    UIBatchElement base = {};
    base.coplanar = true;
    base.materialID = 1;
    base.textureID = 1;
    struct Case
    {
        const char* name;
        void (*change)(UIBatchElement&);
        uint32_t reason;
    };
    const Case cases[] = {
        { "equal", [](UIBatchElement&) {}, kBatchBreakNone },
        { "not coplanar and another material", [](UIBatchElement& e) { e.coplanar = false; e.materialID = 2; }, kBatchBreakNotCoplanar },
        { "nested marker", [](UIBatchElement& e) { e.nestedCanvasMarker = true; e.materialID = 2; }, kBatchBreakNestedCanvas },
        { "material and texture", [](UIBatchElement& e) { e.materialID = 2; e.textureID = 2; }, kBatchBreakMaterial },
        { "clipping and texture", [](UIBatchElement& e) { e.clippingEnabled = true; e.textureID = 2; }, kBatchBreakClipping },
        { "texture", [](UIBatchElement& e) { e.textureID = 2; }, kBatchBreakTexture },
        { "sample add", [](UIBatchElement& e) { e.textureSampleAdd = true; }, kBatchBreakTextureSampleAdd },
        { "alpha texture only", [](UIBatchElement& e) { e.alphaTextureID = 5; }, kBatchBreakNone },
        { "clip rect without clipping", [](UIBatchElement& e) { e.clipRect.x = 3; }, kBatchBreakNone },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh copy for each row, so that changes don't pile up from one row to the next.
        UIBatchElement other = base;
        c.change(other);
        EXPECT_EQ(c.reason, UI::ComputeBatchBreakReason(base, other));
    }
    UIBatchElement clipA = base;
    // Clip rectangles are compared just when both elements clip, so the flag is set on both before
    // the tolerance is tried on either side of the limit.
    clipA.clippingEnabled = true;
    UIBatchElement clipB = clipA;
    clipB.clipRect.w = 0.0000005f;
    EXPECT_EQ(kBatchBreakNone, UI::ComputeBatchBreakReason(clipA, clipB)) << "within 0.000001";
    clipB.clipRect.w = 0.00001f;
    EXPECT_EQ(kBatchBreakClipRect, UI::ComputeBatchBreakReason(clipA, clipB));
    EXPECT_EQ(kBatchBreakNone, UI::ComputeBatchBreakReason(clipB, clipB)) << "the same element";
}

TEST(CanvasBatchElement, TransparentColoursByFormat)
{
    struct Case
    {
        GeometryColors colors;
        uint32_t vertices;
        uint8_t alpha;
        bool transparent;
    };
    // A mesh without colours counts as opaque, even with 0 passed as alpha. One with a colour
    // channel but no vertices counts as transparent, since no vertex contradicts it. The lowest
    // non-zero byte, 1, is enough to make a mesh count as visible.
    const Case cases[] = {
        { kNoColors, 4, 0, false }, { kByteColors, 4, 0, true }, { kByteColors, 4, 1, false },
        { kFloatColors, 4, 0, true }, { kFloatColors, 4, 1, false }, { kByteColors, 0, 255, true },
    };
    for (const Case& c : cases)
    {
        SharedMeshData* mesh = MakeGeometry(c.vertices, 6, c.colors, c.alpha);
        EXPECT_EQ(c.transparent, UI::AllVertexColorsTransparent(*mesh)) << int(c.colors) << " " << c.vertices << " " << int(c.alpha);
        SharedObject::Release(mesh);
    }
}

TEST(CanvasSlotList, RegisterReleaseAndClear)
{
    CanvasSlotList list;
    CanvasSlotHandle a, b;
    list.RegisterHandle(a);
    list.RegisterHandle(b);
    EXPECT_EQ(&list, b.list);
    EXPECT_EQ(1, b.slotIndex);
    EXPECT_EQ(1, b.handleIndex);
    EXPECT_EQ(kCanvasRebuildBatches | kCanvasRebuildOrder, list.GetDirtyFlags());
    SharedMeshData* geometry = MakeGeometry(4, 6);
    // One reference for the test and one that the slot takes over with the pointer. The test's own
    // keeps the geometry alive, so its count can still be read after the list has let go.
    geometry->AddRef();
    list.GetSlot(a.slotIndex).geometry = geometry;
    list.vertexTotal = 4;

    // Registering has set both flags already; clearing them shows that the release sets them again
    // by itself.
    list.ClearDirty(kCanvasRebuildBatches | kCanvasRebuildOrder);
    list.ReleaseHandle(a);
    EXPECT_FALSE(a.IsAttached());
    EXPECT_EQ(-1, a.slotIndex);
    EXPECT_EQ(1, geometry->GetRefCount());
    EXPECT_EQ(2, list.GetSlotCount()) << "the slot stays until the rebuild";
    EXPECT_EQ(nullptr, list.GetHandle(0));
    EXPECT_EQ(kCanvasRebuildBatches | kCanvasRebuildOrder, list.GetDirtyFlags());

    geometry->AddRef();
    list.GetSlot(b.slotIndex).geometry = geometry;
    // An empty fence: no job is using the slots, so there is nothing to wait for.
    JobFence none;
    list.Clear(none);
    EXPECT_FALSE(b.IsAttached());
    EXPECT_EQ(0, list.GetSlotCount());
    EXPECT_EQ(0u, list.vertexTotal);
    // Unlike releasing a handle, clearing the list leaves nothing to rebuild, so the flags set by
    // the release above are gone too.
    EXPECT_EQ(0, list.GetDirtyFlags());
    EXPECT_EQ(1, geometry->GetRefCount());
    SharedObject::Release(geometry);
}
