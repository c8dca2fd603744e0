// Overlay canvases drawn on the null device's record: one indexed draw per sub-batch and pass
// from the canvas's buffers, nested canvases drawn in their places, the clip keyword matched
// to each batch and put back, the overlay matrices from the display's size.
#include "Modules/UI/Canvas.h"

#include "Modules/UI/CanvasGeometryBuffers.h"
#include "Modules/UI/CanvasManager.h"
#include "Modules/UI/CanvasOverlayPass.h"
#include "Modules/UI/CanvasRenderer.h"
#include "TestSupport/UI/CanvasSceneTestFixture.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/Transform.h"

#include <vector>

namespace
{
    // Reads the null device's recorded draws back as vertex buffers, which tell which canvas each
    // draw came from.
    class CanvasDrawingTests : public CanvasSceneFixture
    {
    protected:
        // The vertex buffer each recorded draw read.
        std::vector<GfxBuffer*> DrawnBuffers() const
        {
            std::vector<GfxBuffer*> buffers;
            // A draw without streams is entered as null, so the list keeps one entry per draw and
            // a stray draw still shows up in a comparison.
            for (const NullGfxDevice::RecordedDraw& draw : m_Device.GetDraws())
                buffers.push_back(draw.streams.empty() ? nullptr : draw.streams[0].buffer);
            return buffers;
        }

        // Needs a canvas whose geometry has been built, since the buffers are dereferenced
        // unchecked.
        static GfxBuffer* VertexBufferOf(UI::Canvas& canvas) { return canvas.GetBatchData().geometryBuffers->GetVertexBuffer(); }
    };
}

TEST_F(CanvasDrawingTests, EachSubBatchIsOneDrawFromTheCanvasBuffers)
{
    UI::Canvas& canvas = MakeCanvas();
    MakeRenderer(canvas.GetGameObject());
    UI::CanvasRenderer& second = MakeRenderer(canvas.GetGameObject(), &MakeMaterial());
    second.GetGameObject().GetTransformPtr()->SetLocalPosition(Vector3f(50, 0, 0));
    UI::GetCanvasManagerPtr()->UpdateCanvases();
    // Cleared after the update, so that the counts below cover the rendering alone.
    m_Device.ClearCalls();
    UI::RenderOverlays(*UI::GetCanvasManagerPtr(), 0);

    ASSERT_EQ(2u, canvas.GetBatchData().batches.size()) << "two materials";
    ASSERT_EQ(2u, m_Device.GetDraws().size());
    for (const NullGfxDevice::RecordedDraw& draw : m_Device.GetDraws())
    {
        EXPECT_EQ(VertexBufferOf(canvas), draw.streams.at(0).buffer);
        EXPECT_EQ(24u, draw.streams[0].stride);
        EXPECT_EQ(canvas.GetBatchData().geometryBuffers->GetIndexBuffer(), draw.indices);
        ASSERT_EQ(1u, draw.ranges.size());
        EXPECT_EQ(6u, draw.ranges[0].indexCount);
    }
    EXPECT_EQ(0u, m_Device.GetDraws()[0].ranges[0].firstIndexByte);
    // Offsets are in bytes: the first quad's 6 indices of 16 bits take 12.
    EXPECT_EQ(12u, m_Device.GetDraws()[1].ranges[0].firstIndexByte) << "the second quad's indices follow the first's";
    EXPECT_EQ(2, m_Device.Count("SetShaderProperties")) << "each sub-batch's sheet";

    // The expected matrix is put together from the 640 x 480 display and the root transform, in
    // the same order as the canvas multiplies them.
    Matrix4x4f expected;
    expected.SetOrtho(0, 640, 0, 480, -1000, 1000);
    Matrix4x4f rootToWorld;
    canvas.GetGameObject().GetTransformPtr()->GetLocalToWorldMatrix(rootToWorld);
    Matrix4x4f product;
    MultiplyMatrices4x4(expected, rootToWorld, product);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(product.m_Data[i], canvas.GetOverlayMatrix().m_Data[i]) << i;
}

TEST_F(CanvasDrawingTests, NestedCanvasesAreDrawnWhereTheyStand)
{
    UI::Canvas& root = MakeCanvas();
    MakeRenderer(root.GetGameObject());
    // The nested canvas is created between the root's two renderers, so its marker must fall
    // between the root's two batches and the root's buffer is expected on both sides of it.
    UI::Canvas& nested = MakeCanvas(&root.GetGameObject());
    MakeRenderer(nested.GetGameObject(), &MakeMaterial());
    UI::CanvasRenderer& last = MakeRenderer(root.GetGameObject(), &MakeMaterial());
    last.GetGameObject().GetTransformPtr()->SetLocalPosition(Vector3f(50, 0, 0));
    UI::GetCanvasManagerPtr()->UpdateCanvases();
    m_Device.ClearCalls();
    UI::RenderOverlays(*UI::GetCanvasManagerPtr(), 0);
    EXPECT_EQ((std::vector<GfxBuffer*>{ VertexBufferOf(root), VertexBufferOf(nested), VertexBufferOf(root) }), DrawnBuffers());

    // A canvas without batches of its own draws every nested canvas.
    UI::Canvas& holder = MakeCanvas();
    UI::Canvas& inner = MakeCanvas(&holder.GetGameObject());
    MakeRenderer(inner.GetGameObject());
    UI::GetCanvasManagerPtr()->UpdateCanvases();
    ASSERT_TRUE(holder.GetBatchData().batches.empty());
    m_Device.ClearCalls();
    // Called on the holder directly and not through the manager, so the first root's draws stay
    // out of the record.
    holder.RenderOverlay();
    EXPECT_EQ((std::vector<GfxBuffer*>{ VertexBufferOf(inner) }), DrawnBuffers());
}

// The keyword follows each batch while it draws and is put back after.
TEST_F(CanvasDrawingTests, TheClipKeywordMatchesEachBatchAndIsRestored)
{
    UI::Canvas& canvas = MakeCanvas();
    Material& clipping = MakeMaterial();
    Material& plain = MakeMaterial();
    MakeRenderer(canvas.GetGameObject(), &clipping);
    // Shares the first renderer's material but has a clip rectangle: the two stay in one batch and
    // become separate sub-batches.
    MakeRenderer(canvas.GetGameObject(), &clipping).EnableRectClipping(Vector4f(-100, -100, 200, 200));
    MakeRenderer(canvas.GetGameObject(), &plain).GetGameObject().GetTransformPtr()->SetLocalPosition(Vector3f(50, 0, 0));
    UI::GetCanvasManagerPtr()->UpdateCanvases();
    // The batches are inspected before anything is drawn, so the jobs are completed by hand.
    canvas.CompleteJobs();
    const auto& batches = canvas.GetBatchData().batches;
    ASSERT_EQ(2u, batches.size());
    // At equal depth batches are ordered by material ID, which the test does not control, so the
    // clipping batch is found by its material.
    const UIBatch& clipped = batches[0].materialID == clipping.GetInstanceID() ? batches[0] : batches[1];
    const UIBatch& unclipped = &clipped == &batches[0] ? batches[1] : batches[0];
    ASSERT_EQ(2, clipped.subBatchCount) << "clipping splits the batch's draws";
    EXPECT_TRUE(canvas.BatchUsesClipRect(clipped)) << "one clipping sub-batch is enough";
    EXPECT_FALSE(canvas.BatchUsesClipRect(unclipped));

    // Both starting states are needed: from off, the clipping batch has to switch the keyword on;
    // from on, the plain batch has to switch it off. Each case also checks a different value being
    // put back.
    for (bool enabledBefore : { false, true })
    {
        for (Material* material : { &clipping, &plain })
            enabledBefore ? material->EnableKeyword("TRELM_UI_CLIP_RECT") : material->DisableKeyword("TRELM_UI_CLIP_RECT");
        // Draws go batch by batch: each sub-batch of the clipping material, then the other's.
        std::vector<Material*> drawing;
        // Lists the material expected at each draw, with one pass per material: two entries for
        // the clipping batch and one for the other.
        for (const UIBatch& batch : batches)
            for (int s = 0; s < batch.subBatchCount; ++s)
                drawing.push_back(batch.materialID == clipping.GetInstanceID() ? &clipping : &plain);
        std::vector<bool> keywordAtDraw;
        // The number of samples taken so far is the index of the current draw. A draw beyond the
        // expected three makes at() throw instead of reading past the end.
        m_Device.onDraw = [&] { keywordAtDraw.push_back(drawing.at(keywordAtDraw.size())->IsKeywordEnabled("TRELM_UI_CLIP_RECT")); };
        canvas.RenderOverlay();
        // The callback refers to locals of this loop body, so it is removed before they go out of
        // scope.
        m_Device.onDraw = nullptr;
        std::vector<bool> expected;
        for (Material* material : drawing)
            expected.push_back(material == &clipping);
        EXPECT_EQ(expected, keywordAtDraw) << "on for the clipping batch, off for the other, whatever they were";
        // Checked after rendering has returned, when each batch's scope has ended.
        for (Material* material : { &clipping, &plain })
            EXPECT_EQ(enabledBefore, material->IsKeywordEnabled("TRELM_UI_CLIP_RECT")) << "put back";
    }
}
