// The clip stack: levels cut to their parents with the scroll overhang, the visible rectangle,
// the mouse in clip coordinates and its unclipped return, the matrix, the unbalanced-push report,
// and the projection and clip-texture matrix a Repaint sets up.
#include "Modules/IMGUI/GUIRenderer.h"
#include "Modules/IMGUI/IMGUITestFixture.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <cmath>

using namespace IMGUITest;

namespace GUIClipStateTest
{
// Takes the place of the device renderer. The viewport and the matrices keep only the latest
// value, while projections counts its calls, so a test can tell that a set-up took place as well
// as what it set. Quads are kept in call order.
class RecordingRenderer : public IGUIRenderer
{
public:
    void SetViewport(const RectInt& viewport) override { lastViewport = viewport; }
    void SetProjection(const Matrix4x4f& projection) override { lastProjection = projection; ++projections; }
    void SetClipTextureMatrix(const Matrix4x4f& matrix) override { lastClipMatrix = matrix; }
    void DrawTexture(const GUITextureDraw& draw) override { draws.push_back(draw); }

    RectInt lastViewport{};
    Matrix4x4f lastProjection = Matrix4x4f::identity;
    Matrix4x4f lastClipMatrix = Matrix4x4f::identity;
    int projections = 0;
    std::vector<GUITextureDraw> draws;
};
} // namespace GUIClipStateTest

using namespace GUIClipStateTest;

TEST_F(IMGUIFixture, ClipLevelsAreCutToTheirParents)
{
    GUIClipState& clip = State().GetClipState();
    InputEvent& event = SetEvent(kMouseDown, 130.0f, 70.0f);
    clip.BeginFrame(event);
    ExpectRect(Rectf(-10000, -10000, 40000, 40000), clip.GetVisibleRect(), "no level: the top-level rectangle");

    Vector2f scroll(0.0f, 0.0f);
    // The mouse moves by the level's origin: 130 - 100 = 30 and 70 - 50 = 20.
    clip.Push(event, Rectf(100, 50, 200, 100), scroll, Vector2f(0, 0));
    ExpectRect(Rectf(0, 0, 200, 100), clip.GetVisibleRect(), "a level sees itself from its origin");
    EXPECT_FLOAT_EQ(30.0f, event.m_MousePosition[0]) << "the mouse in the level's coordinates";
    EXPECT_FLOAT_EQ(20.0f, event.m_MousePosition[1]);
    EXPECT_TRUE(clip.IsMouseInClip());

    // Partly left of and above its parent: it starts at the parent's edges and the caller's
    // scroll offset takes the overhang.
    Vector2f childScroll(0.0f, 0.0f);
    // In the parent the child spans x from -30 to 70 and y from -10 to 40. Cut at 0, that leaves
    // 70 x 40 placed at the parent's screen origin (100, 50). The lost 30 and 10 go into
    // childScroll as negative values, so the child's own coordinates still start where the caller
    // put them and its visible part begins at (30, 10).
    clip.Push(event, Rectf(-30, -10, 100, 50), childScroll, Vector2f(0, 0));
    EXPECT_FLOAT_EQ(-30.0f, childScroll.x);
    EXPECT_FLOAT_EQ(-10.0f, childScroll.y);
    ExpectRect(Rectf(100, 50, 70, 40), clip.GetTop().clipRect, "cut to the parent");
    ExpectRect(Rectf(30, 10, 70, 40), clip.GetVisibleRect(), "seen through the scroll offset");

    Vector2f emptyScroll(0.0f, 0.0f);
    clip.Push(event, Rectf(10, 10, 0, 20), emptyScroll, Vector2f(0, 0));
    ExpectRect(Rectf(0, 0, 0, 0), clip.GetVisibleRect(), "a level of zero width sees nothing");
    // Three pops for three pushes bring the stack back to empty, so the next pop is the one too
    // many.
    clip.Pop(event);
    clip.Pop(event);
    clip.Pop(event);

    // The capture starts after the balanced pops, so the single message counted belongs to the
    // extra pop.
    TestLogCapture log;
    clip.Pop(event);
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Invalid GUIClip stack popping", log.Messages()[0]);
}

TEST_F(IMGUIFixture, TheEventLeavesWithItsUnclippedMouseAndUnbalancedPushesAreReported)
{
    GUIClipState& clip = State().GetClipState();
    InputEvent& event = SetEvent(kMouseDown, 130.0f, 70.0f);
    event.m_Delta[0] = 4.0f;
    event.m_Delta[1] = -2.0f;
    clip.BeginFrame(event);
    Vector2f scroll(0.0f, 0.0f);
    clip.Push(event, Rectf(100, 50, 200, 100), scroll, Vector2f(0, 0));
    EXPECT_FLOAT_EQ(4.0f, event.m_Delta[0]) << "a translation keeps the delta";

    TestLogCapture log;
    // One level is still pushed here. EndFrame reports it, empties the stack and takes the mouse
    // back from the level's (30, 20) to (130, 70).
    clip.EndFrame(event);
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced.", log.Messages()[0]);
    EXPECT_EQ("Modules/IMGUI/GUIClip", log.Files()[0]);
    EXPECT_EQ(0u, clip.GetDepth());
    EXPECT_FLOAT_EQ(130.0f, event.m_MousePosition[0]);
    EXPECT_FLOAT_EQ(70.0f, event.m_MousePosition[1]);
    EXPECT_FLOAT_EQ(4.0f, event.m_Delta[0]);
    EXPECT_FLOAT_EQ(-2.0f, event.m_Delta[1]);

    // A used event is exempt.
    clip.BeginFrame(event);
    clip.Push(event, Rectf(0, 0, 10, 10), scroll, Vector2f(0, 0));
    // The type changes after the push, as it does when a control uses the event, so the exemption
    // depends on the type at EndFrame. The log already holds one message from the frame before,
    // and a count that stays at 1 means nothing was added.
    event.m_Type = kEventUsed;
    clip.EndFrame(event);
    EXPECT_EQ(1u, log.Count());
    clip.Clear();
}

TEST_F(IMGUIFixture, TheGUIMatrixScalesTheMouseAndRefusesASingularMatrix)
{
    GUIClipState& clip = State().GetClipState();
    InputEvent& event = SetEvent(kMouseDown, 100.0f, 60.0f);
    clip.BeginFrame(event);
    Matrix4x4f doubled;
    // The mouse goes through the inverse of the matrix: 100 / 2 = 50 and 60 / 2 = 30. The z scale
    // stays 1 because a zero there would leave no inverse.
    doubled.SetScale(Vector3f(2.0f, 2.0f, 1.0f));
    clip.SetMatrix(event, doubled);
    EXPECT_FLOAT_EQ(50.0f, event.m_MousePosition[0]);
    EXPECT_FLOAT_EQ(30.0f, event.m_MousePosition[1]);
    EXPECT_FLOAT_EQ(2.0f, clip.GetMatrixScale());

    TestLogCapture log;
    Matrix4x4f flat;
    // A zero z scale makes the determinant zero although x and y look usable. The matrix is
    // refused with one message, and the first element still reads 2 from the doubled matrix.
    flat.SetScale(Vector3f(1.0f, 1.0f, 0.0f));
    clip.SetMatrix(event, flat);
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ(2.0f, clip.GetMatrix().m_Data[0]) << "the old matrix stays";
}

TEST_F(IMGUIFixture, ClipRectsAndTheClipTextureMatrix)
{
    Rectf a(10, 10, 50, 50);
    // The first rectangle spans 10 to 60 on both axes, the second 30 to 130 in x and 0 to 40 in y.
    // They share x from 30 to 60 and y from 10 to 40.
    GUIClip::ClipRect(a, Rectf(30, 0, 100, 40));
    ExpectRect(Rectf(30, 10, 30, 30), a, "intersection");
    Rectf apart(0, 0, 10, 10);
    // The right edge of the overlap would be 10 and its left edge 20, a width of -10, which has to
    // come out as 0.
    GUIClip::ClipRect(apart, Rectf(20, 20, 5, 5));
    EXPECT_EQ(0.0f, apart.width) << "never below zero";

    // The rectangle maps onto the 14 x 14 interior of the 16 x 16 texture.
    const Matrix4x4f m = GUIClip::MakeClipTextureMatrix(Rectf(100, 50, 200, 100));
    const Vector2f corner = GUIClip::TransformPoint(m, Vector2f(100, 50));
    const Vector2f far = GUIClip::TransformPoint(m, Vector2f(300, 150));
    EXPECT_FLOAT_EQ(1.0f / 16.0f, corner.x);
    EXPECT_FLOAT_EQ(1.0f / 16.0f, corner.y);
    EXPECT_FLOAT_EQ(15.0f / 16.0f, far.x);
    EXPECT_FLOAT_EQ(15.0f / 16.0f, far.y);
    // The scale divides by the width, so a zero width gives infinity rather than a finite scale
    // that could let pixels through.
    EXPECT_TRUE(std::isinf(GUIClip::MakeClipTextureMatrix(Rectf(0, 0, 0, 10)).m_Data[0])) << "zero width clips everything";
}

TEST_F(IMGUIFixture, ARepaintSetsUpTheRendererForTheInnermostLevel)
{
    // The hooks are shared by the process, so the old set is kept and put back at the end.
    const PlatformHooks saved = GetPlatformHooks();
    PlatformHooks calls = saved;
    calls.screen.width = [] { return 400; };
    calls.screen.height = [] { return 300; };
    SetPlatformHooks(calls);
    RecordingRenderer renderer;
    SetGUIRenderer(&renderer);
    GUIClipState& clip = State().GetClipState();
    InputEvent& event = SetEvent(kRepaint);
    clip.BeginFrame(event);
    // BeginFrame sets a projection by itself, before a level is pushed.
    EXPECT_EQ(1, renderer.projections);
    Vector2f scroll(0.0f, 0.0f);
    clip.Push(event, Rectf(100, 50, 200, 100), scroll, Vector2f(0, 0));
    // Over the whole 400 x 300 viewport, the level's local corners land on screen pixels
    // (100, 50) and (300, 150): in device coordinates (-0.5, 2/3) and (0.5, 0).
    const Vector3f origin = renderer.lastProjection.MultiplyPoint3x4(Vector3f(0, 0, 0));
    const Vector3f corner = renderer.lastProjection.MultiplyPoint3x4(Vector3f(200, 100, 0));
    EXPECT_NEAR(-0.5f, origin.x, 1e-5f);
    EXPECT_NEAR(2.0f / 3.0f, origin.y, 1e-5f);
    EXPECT_NEAR(0.5f, corner.x, 1e-5f);
    EXPECT_NEAR(0.0f, corner.y, 1e-5f);
    // The level's local origin maps to the first interior texel, so the matrix takes local
    // coordinates and not screen ones.
    const Vector2f clipCorner = GUIClip::TransformPoint(renderer.lastClipMatrix, Vector2f(0, 0));
    EXPECT_FLOAT_EQ(1.0f / 16.0f, clipCorner.x) << "the visible rectangle is the clip";
    EXPECT_EQ(400, renderer.lastViewport.width);
    EXPECT_EQ(300, renderer.lastViewport.height);
    clip.Pop(event);
    // The renderer is a local of this test and must be uninstalled before it goes out of scope.
    SetGUIRenderer(nullptr);
    SetPlatformHooks(saved);
}
