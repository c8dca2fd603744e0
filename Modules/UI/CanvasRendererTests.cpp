// The canvas renderer: the bits each operation sets, the sync into its slots in order, the
// totals by difference, and the refusals (negative counts, out-of-range materials, meshes no
// sub-batch can hold, unreadable meshes).
#include "Modules/UI/CanvasRenderer.h"

#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    // Objects are remembered by instance ID rather than by pointer, so a test may destroy some of
    // them itself and teardown can still tell which are left.
    class CanvasRendererTests : public testing::Test
    {
    protected:
        void TearDown() override
        {
            // Runs from newest to oldest, so a renderer goes before the canvas it was parented to.
            // An ID whose object is already gone resolves to null and is skipped.
            for (size_t i = m_Objects.size(); i-- > 0;)
                if (Object* object = Object::IDToPointer(m_Objects[i]))
                {
                    // Meshes share this list with the game objects but have no hierarchy to take
                    // down, so they go through the plain destroy call.
                    if (GameObject* gameObject = dynamic_cast<GameObject*>(object))
                        GameObjectUtility::DestroyObjectFully(gameObject);
                    else
                        Object::DestroyObject(object);
                }
        }

        UI::Canvas& MakeCanvas()
        {
            // Created inactive so that the render mode is already stored when Activate brings the
            // canvas to life.
            GameObject& object = GameObjectUtility::CreateGameObject("Canvas", false, "RectTransform", nullptr);
            m_Objects.push_back(object.GetInstanceID());
            UI::Canvas& canvas = *static_cast<UI::Canvas*>(GameObjectUtility::AddComponent(object, UI::Canvas::GetTypeStatic()));
            canvas.SetStoredRenderMode(UI::kScreenSpaceOverlay);
            object.Activate();
            return canvas;
        }

        UI::CanvasRenderer& MakeRenderer(UI::Canvas& canvas)
        {
            GameObject& object = GameObjectUtility::CreateGameObject("Image", false, "RectTransform", nullptr);
            m_Objects.push_back(object.GetInstanceID());
            // Parented before the component is added and activated, so the renderer comes up below
            // its canvas.
            object.GetTransformPtr()->SetParent(canvas.GetGameObject().GetTransformPtr());
            UI::CanvasRenderer& renderer = *static_cast<UI::CanvasRenderer*>(GameObjectUtility::AddComponent(object, UI::CanvasRenderer::GetTypeStatic()));
            object.Activate();
            return renderer;
        }

        // A mesh of subMeshes sub-meshes: quads over their own four vertices, or (verticesEach
        // above 4) one triangle from the first vertex to the last, spanning them all.
        Mesh& MakeMesh(int subMeshes, uint32_t verticesEach = 4)
        {
            Mesh& mesh = *CreateObjectFromCode<Mesh>();
            m_Objects.push_back(mesh.GetInstanceID());
            std::vector<Vector3f> positions;
            // With two quads the positions are (0,0), (1,0), (0,1), (1,1) and then the same four
            // shifted by 1 in x: 8 vertices in all.
            for (int s = 0; s < subMeshes; ++s)
                for (uint32_t v = 0; v < verticesEach; ++v)
                    positions.push_back(Vector3f(float(v % 2) + float(s), float((v / 2) % 2), 0));
            mesh.SetVertices(positions.data(), positions.size());
            mesh.SetSubMeshCount(size_t(subMeshes), false);
            const uint16_t quad[6] = { 0, 1, 2, 2, 1, 3 };
            // The last index must fit 16 bits: for 65,536 vertices it is 65,535, the largest value
            // a uint16_t holds.
            const uint16_t spanning[3] = { 0, 1, uint16_t(verticesEach - 1) };
            // The indices restart at 0 in each sub-mesh and the last argument moves them to its
            // own vertices: sub-mesh 1 of a quad mesh passes 4, so its indices 0 to 3 reach
            // vertices 4 to 7.
            for (int s = 0; s < subMeshes; ++s)
                EXPECT_TRUE(mesh.SetIndices(verticesEach == 4 ? quad : spanning, verticesEach == 4 ? 6 : 3, uint32_t(s), 0, Mesh::kIndices16Bit, uint32_t(s) * verticesEach));
            return mesh;
        }

        std::vector<int32_t> m_Objects;
    };
}

TEST_F(CanvasRendererTests, EachOperationSetsItsBitsAndQueuesTheRenderer)
{
    UI::Canvas& canvas = MakeCanvas();
    UI::CanvasRenderer& renderer = MakeRenderer(canvas);
    UI::CanvasManager& manager = *UI::GetCanvasManagerPtr();
    // The mask 0x0BFF leaves bit 0x0400 and the top four bits out of the check, so only the bits
    // named here must be set.
    renderer.AssignSlot(canvas.GetSlotList(), &canvas, false);
    EXPECT_EQ(0x0BFF, renderer.GetDirtyFlags() & 0x0BFF) << "a slot assigned";
    Mesh& mesh = MakeMesh(1);
    // The rows run in order on one renderer, and each starts from the state the last one left.
    // "Clipping, the same" sets no bits only because the row before it stored the same rectangle.
    // Setting an equal colour still marks the renderer, while an equal material count or clip
    // rectangle does not. The bits of clear are those of the colour, mesh and material count rows
    // together (0x086D) plus 0x0400.
    const struct
    {
        const char* operation;
        void (*run)(UI::CanvasRenderer&, Mesh&);
        uint16_t bits;
    } cases[] = {
        { "colour, unchanged", [](UI::CanvasRenderer& r, Mesh&) { r.SetColor(r.GetColor()); }, 0x0840 },
        { "mesh", [](UI::CanvasRenderer& r, Mesh& m) { r.SetMesh(&m); }, 0x0825 },
        { "material count", [](UI::CanvasRenderer& r, Mesh&) { r.SetMaterialCount(r.GetMaterialCount() + 1); }, 0x0808 },
        { "material count, unchanged", [](UI::CanvasRenderer& r, Mesh&) { r.SetMaterialCount(r.GetMaterialCount()); }, 0 },
        { "cull", [](UI::CanvasRenderer& r, Mesh&) { r.SetCull(!r.GetCull()); }, 0x0A00 },
        { "clipping", [](UI::CanvasRenderer& r, Mesh&) { r.EnableRectClipping(Vector4f(1, 2, 3, 4)); }, 0x0810 },
        { "clipping, the same", [](UI::CanvasRenderer& r, Mesh&) { r.EnableRectClipping(Vector4f(1, 2, 3, 4)); }, 0 },
        { "clear", [](UI::CanvasRenderer& r, Mesh&) { r.Clear(); }, 0x0C6D },
    };
    for (const auto& row : cases)
    {
        // Every row needs a clean start: the sync clears the bits, and the explicit removal takes
        // the renderer out of the manager's set. A count of 1 afterwards can then only come from
        // the row's own operation.
        renderer.SyncToSlots();
        ASSERT_EQ(0, renderer.GetDirtyFlags()) << row.operation;
        manager.RemovePendingRenderer(&canvas, renderer);
        row.run(renderer, mesh);
        EXPECT_EQ(row.bits, renderer.GetDirtyFlags()) << row.operation;
        // An operation that sets no bits must not queue the renderer either, so rows with 0 expect
        // an empty place in the set.
        EXPECT_EQ(row.bits != 0 ? 1u : 0u, manager.GetPendingRenderers(canvas).count(&renderer)) << row.operation << ": queued";
    }
}

TEST_F(CanvasRendererTests, TheSyncFillsTheSlotAndKeepsTheTotalsByDifference)
{
    UI::Canvas& canvas = MakeCanvas();
    UI::CanvasRenderer& renderer = MakeRenderer(canvas);
    CanvasSlotList& list = canvas.GetSlotList();
    renderer.AssignSlot(list, &canvas, false);
    // Two sub-meshes but one material: the slot draws one sub-mesh, yet the totals below count the
    // whole mesh, 2 x 4 = 8 vertices and 2 x 6 = 12 indices.
    renderer.SetMesh(&MakeMesh(2));
    renderer.SetMaterialCount(1);
    renderer.SetColor(ColorRGBAf(1, 0.5f, 0.25f, 1));
    renderer.SyncToSlots();
    const CanvasRenderSlot& slot = list.GetSlot(renderer.GetMainSlot().slotIndex);
    ASSERT_NE(nullptr, slot.geometry);
    EXPECT_EQ(3, slot.geometry->GetRefCount()) << "the mesh's, the renderer's and the slot's";
    EXPECT_EQ(1, slot.materialCount) << "the sub-meshes cut to the materials";
    EXPECT_EQ(Vector4f(1, 0.5f, 0.25f, 1), slot.color);
    EXPECT_EQ(8u, list.vertexTotal);
    EXPECT_EQ(12u, list.indexTotal);

    renderer.SetHasPopInstruction(true);
    renderer.SetCull(false);
    // The new mesh has 4 vertices, counted twice for the pop instruction. The total goes 8 - 8 + 2
    // x 4 = 8; adding without taking the old share out would give 16.
    renderer.SetMesh(&MakeMesh(1));
    renderer.SyncToSlots();
    EXPECT_EQ(8u, list.vertexTotal) << "a pop instruction counts the geometry twice, the old contribution gone";
    // Culling takes the renderer's share out of the totals, 8 - 8 = 0, but the slot only becomes
    // hidden and holds on to its geometry.
    renderer.SetCull(true);
    renderer.SyncToSlots();
    EXPECT_EQ(0u, list.vertexTotal);
    EXPECT_NE(nullptr, list.GetSlot(renderer.GetMainSlot().slotIndex).geometry) << "a culled slot keeps its geometry";
    EXPECT_TRUE(list.GetSlot(renderer.GetMainSlot().slotIndex).hidden);
}

TEST_F(CanvasRendererTests, AnInactiveRendererKeepsItsBitsUnlessAskedToSyncWhenInactive)
{
    UI::Canvas& canvas = MakeCanvas();
    UI::CanvasRenderer& renderer = MakeRenderer(canvas);
    renderer.AssignSlot(canvas.GetSlotList(), &canvas, false);
    renderer.SyncToSlots();
    // Deactivated after a sync, so the bits seen below come from the colour change alone.
    renderer.GetGameObject().SetActive(false);
    renderer.SetColor(ColorRGBAf(0, 0, 0, 1));
    renderer.SyncToSlots();
    // The sync passed over the inactive renderer, so the colour's bits are still waiting for a
    // later one.
    EXPECT_EQ(0x0840, renderer.GetDirtyFlags());
    // Clear adds bit 0x0400, which lets the sync run on an inactive renderer. That sync then
    // clears the waiting colour bits along with its own.
    renderer.Clear();
    renderer.SyncToSlots();
    EXPECT_EQ(0, renderer.GetDirtyFlags()) << "the clear's bits include the inactive one";
}

TEST_F(CanvasRendererTests, RefusedArgumentsChangeNothing)
{
    UI::Canvas& canvas = MakeCanvas();
    UI::CanvasRenderer& renderer = MakeRenderer(canvas);
    // Two materials make 0 and 1 the valid indices, so 2 below is the first one past the end and
    // -1 lies before the start.
    renderer.SetMaterialCount(2);
    EXPECT_FALSE(renderer.SetMaterialCount(-1));
    EXPECT_FALSE(renderer.SetPopMaterialCount(-5));
    EXPECT_EQ(2, renderer.GetMaterialCount());
    {
        TestLogCapture log;
        renderer.SetMaterial(nullptr, 2);
        renderer.SetMaterial(nullptr, -1);
        ASSERT_EQ(2u, log.Count());
        EXPECT_EQ("Failed setting material. Index is out of bounds.", log.Messages()[0]);
    }
    renderer.AssignSlot(canvas.GetSlotList(), &canvas, false);
    // The two meshes fail for different reasons, and each must log its own message. The first is
    // one vertex over the limit: a single triangle 0, 1, 65,535 spans all 65,536 vertices.
    const struct
    {
        const char* what;
        Mesh* mesh;
        const char* message;
    } meshes[] = {
        { "a sub-mesh of 65,536 vertices", &MakeMesh(1, 65536), "a sub-mesh has more than 65535 vertices" },
        { "an unreadable mesh", &MakeMesh(1), "is not readable" },
    };
    // Made unreadable only now, after MakeMesh has written its vertices and indices.
    meshes[1].mesh->SetIsReadable(false);
    // The largest mesh that fits is accepted first, which also gives the refusals something to
    // remove. Unlike a refused count, a refused mesh does not leave the earlier geometry in place:
    // the total drops from 65,535 to 0.
    renderer.SetMesh(&MakeMesh(1, 65535));
    renderer.SyncToSlots();
    EXPECT_EQ(65535u, canvas.GetSlotList().vertexTotal) << "65,535 vertices fit one sub-batch";
    for (const auto& row : meshes)
    {
        // A fresh capture for each row, so that one message means one from this mesh.
        TestLogCapture log;
        renderer.SetMesh(row.mesh);
        ASSERT_EQ(1u, log.Count()) << row.what;
        EXPECT_NE(std::string::npos, std::string(log.Messages()[0]).find(row.message)) << log.Messages()[0];
        renderer.SyncToSlots();
        EXPECT_EQ(0u, canvas.GetSlotList().vertexTotal) << row.what << ": no geometry kept";
        EXPECT_EQ(nullptr, canvas.GetSlotList().GetSlot(renderer.GetMainSlot().slotIndex).geometry) << row.what;
    }
}

TEST_F(CanvasRendererTests, AFlushSyncsEveryWaitingRendererAndEmptiesTheSet)
{
    UI::Canvas& canvas = MakeCanvas();
    UI::CanvasManager& manager = *UI::GetCanvasManagerPtr();
    UI::CanvasRenderer* renderers[2] = { &MakeRenderer(canvas), &MakeRenderer(canvas) };
    for (UI::CanvasRenderer* renderer : renderers)
    {
        renderer->AssignSlot(canvas.GetSlotList(), &canvas, false);
        renderer->SetColor(ColorRGBAf(0, 1, 0, 1));
    }
    // The set holds a renderer once, so two entries stand for the two renderers.
    ASSERT_EQ(2u, manager.GetPendingRenderers(canvas).size());
    manager.FlushPendingRenderers(canvas, canvas.GetBatchData().batchJobFence);
    EXPECT_TRUE(manager.GetPendingRenderers(canvas).empty());
    for (UI::CanvasRenderer* renderer : renderers)
    {
        EXPECT_EQ(0, renderer->GetDirtyFlags());
        EXPECT_EQ(Vector4f(0, 1, 0, 1), canvas.GetSlotList().GetSlot(renderer->GetMainSlot().slotIndex).color);
    }
}

TEST_F(CanvasRendererTests, PendingMovesMarkTheRendererAndSiblingMovesTheCanvasOrder)
{
    UI::Canvas& canvas = MakeCanvas();
    UI::CanvasRenderer& first = MakeRenderer(canvas);
    UI::CanvasRenderer& second = MakeRenderer(canvas);
    first.AssignSlot(canvas.GetSlotList(), &canvas, false);
    second.AssignSlot(canvas.GetSlotList(), &canvas, false);
    // Creating and parenting the objects may leave transform changes waiting. They are handled
    // here and the resulting flags cleared, so that what is seen below comes from the two moves of
    // the test.
    UI::CanvasRenderer::ProcessTransformChanges();
    first.SyncToSlots();
    second.SyncToSlots();
    // Registering the two slots set both flags on the list; without this the order check at the
    // end would pass by itself.
    canvas.GetSlotList().ClearDirty(kCanvasRebuildOrder | kCanvasRebuildBatches);
    EXPECT_FALSE(first.GetHasMoved());

    first.GetGameObject().GetTransformPtr()->SetPosition(Vector3f(5, 0, 0));
    // Asked before ProcessTransformChanges has run again, so the answer has to take account of a
    // move that is still waiting. The renderer's bits are set by the time they are read on the
    // next line.
    EXPECT_TRUE(first.GetHasMoved());
    EXPECT_EQ(0x0813, first.GetDirtyFlags());
    EXPECT_FALSE(second.GetHasMoved());

    // A change of sibling order affects the canvas rather than one renderer's data: second now
    // comes before first, so the slot list is marked for a new order once the changes are
    // processed.
    second.GetGameObject().GetTransformPtr()->SetAsFirstSibling();
    UI::CanvasRenderer::ProcessTransformChanges();
    EXPECT_NE(0, canvas.GetSlotList().GetDirtyFlags() & kCanvasRebuildOrder) << "the slots' order changes";
}
