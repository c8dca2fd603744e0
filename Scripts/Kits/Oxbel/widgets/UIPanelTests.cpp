// Panels and draw calls: batching along the sorted widget list, incremental refills, render
// queues, the draw call's uploads (indices, vertex caps, refusals), variant names, the clip
// rectangle's setters, widget size rules, and hostile values held to what the fields allow.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Runtime/Input/TimeManager.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/core/PhysicsCalls.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/widgets/UIDrawCall.h"
#include "Scripts/Kits/Oxbel/widgets/UIGeometry.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestScripts.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestSupport.h"

#include <climits>
#include <map>
#include <cmath>
#include <string>
#include <vector>

namespace UIPanelTest
{
using namespace Oxbel;
using OxbelTest::NamedMethodsWidget;
using OxbelTest::QuadTestWidget;

// The helpers read the panel's drawCalls in list order, so comparing a whole vector of names
// checks the grouping, the order and the count of draw calls in one step.
class UIPanelTests : public OxbelTest::WidgetFixture
{
protected:
    std::vector<std::string> DrawCallMaterials(UIPanel* panel)
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < panel->drawCalls->size; ++i)
            names.push_back(OxbelTest::Utf8(ItemOf<UIDrawCall>(panel->drawCalls, i)->baseMaterial->GetName()));
        return names;
    }
    UIDrawCall* DrawCall(UIPanel* panel, int32_t i) { return ItemOf<UIDrawCall>(panel->drawCalls, i); }
};

// Widgets are batched along their depth order, so a shared material alone is not enough: M1, M2,
// M1 at depths 0, 1 and 2 needs three draw calls. With B disabled, A and C become neighbours and
// share one draw call of two widgets.
TEST_F(UIPanelTests, NeighboursOfOneMaterialShareADrawCallAndHidingTheOneBetweenMergesThem)
{
    UIPanel* panel = NewPanel("Panel");
    TE::Material* m1 = NewMaterial("M1");
    TE::Material* m2 = NewMaterial("M2");
    NewQuad("A", panel->GetGameObject(), 0, m1);
    QuadTestWidget* b = NewQuad("B", panel->GetGameObject(), 1, m2);
    NewQuad("C", panel->GetGameObject(), 2, m1);
    Frame();
    // Fatal on purpose of the next line, which takes draw call 0 from the list and needs it to
    // exist.
    ASSERT_EQ((std::vector<std::string>{"M1", "M2", "M1"}), DrawCallMaterials(panel));
    EXPECT_EQ(2, DrawCall(panel, 0)->GetTriangles());

    b->SetEnabled(false);
    Frame();
    ASSERT_EQ((std::vector<std::string>{"M1"}), DrawCallMaterials(panel));
    EXPECT_EQ(2, DrawCall(panel, 0)->widgetCount);
    EXPECT_EQ(4, DrawCall(panel, 0)->GetTriangles()) << "8 vertices, 4 triangles";
    EXPECT_TRUE(Errors().empty());
}

// Depth 5 falls between the draw calls at depths 0 and 10, and M3 matches neither of them. No
// existing draw call can take the quad, so rebuildAll is raised by the adding itself, before a
// frame runs, and the widget has no draw call until that frame.
TEST_F(UIPanelTests, AWidgetBetweenTwoWindowsOfOtherMaterialsAsksForARebuild)
{
    UIPanel* panel = NewPanel("Panel");
    TE::Material* m1 = NewMaterial("M1");
    TE::Material* m2 = NewMaterial("M2");
    NewQuad("A", panel->GetGameObject(), 0, m1);
    NewQuad("C", panel->GetGameObject(), 10, m2);
    Frame();
    ASSERT_EQ(2, panel->drawCalls->size);
    ASSERT_FALSE(panel->rebuildAll);
    QuadTestWidget* between = NewQuad("B", panel->GetGameObject(), 5, NewMaterial("M3"));
    EXPECT_TRUE(panel->rebuildAll);
    EXPECT_EQ(nullptr, between->drawCall);
    Frame();
    EXPECT_EQ((std::vector<std::string>{"M1", "M3", "M2"}), DrawCallMaterials(panel));
}

// Two kinds of change cost different work. A move leaves the filled geometry valid and repeats the
// transform step, while a new colour has to go through the widget's fill again.
TEST_F(UIPanelTests, AMoveIsReTransformedWithoutAFillAndARecolourIsRefilled)
{
    UIPanel* panel = NewPanel("Panel");
    QuadTestWidget* quad = NewQuad("A", panel->GetGameObject(), 0, NewMaterial("M1"));
    Frame();
    // The counter is static and has already counted the first fill, so the checks below compare
    // against this baseline.
    const int32_t fills = QuadTestWidget::fills;
    UIDrawCall* drawCall = DrawCall(panel, 0);
    TE::Mesh* mesh = drawCall->mesh;

    quad->GetTransform()->SetLocalPosition({10, 0, 0});
    Frame();
    EXPECT_EQ(fills, QuadTestWidget::fills) << "moved: the vertices are re-transformed only";
    // The quad's left edge lies at -50 around its centre, and the move of 10 brings it to -40.
    EXPECT_FLOAT_EQ(-40.0f, (*quad->geometry->transformedVerts)[0].x);

    // The step is 0.0005, whose square is 2.5e-7 and so under the limit of 1e-6. The vertices keep
    // their old values, and a vertex at -39.9995 would fail the float comparison.
    quad->GetTransform()->SetLocalPosition({10.0005f, 0, 0});
    Frame();
    EXPECT_FLOAT_EQ(-40.0f, (*quad->geometry->transformedVerts)[0].x) << "a move below 1e-6 squared is not one";

    quad->SetColor({1, 0, 0, 1});
    Frame();
    EXPECT_EQ(fills + 1, QuadTestWidget::fills) << "recoloured: refilled";
    EXPECT_EQ(drawCall, DrawCall(panel, 0)) << "the same draw call";
    EXPECT_EQ(mesh, drawCall->mesh) << "its mesh rewritten, never recreated";
}

// The queue number runs on from one automatic panel to the next: two draw calls take 3000 and
// 3001, the next three 3002 to 3004. The fixed panel gives its base of 4000 to its three draw
// calls and takes no part in the running count.
TEST_F(UIPanelTests, RenderQueuesRunOnAcrossPanelsInAutoAndStayInFixed)
{
    UIPanel* first = NewPanel("First", 0);
    UIPanel* second = NewPanel("Second", 1);
    UIPanel* fixed = NewPanel("Fixed", 2);
    fixed->renderQueueMode = int32_t(UIPanel::RenderQueueMode::Fixed);
    fixed->baseRenderQueue = 4000;
    const char* names[] = {"a", "b", "c"};
    // A material of its own for each quad keeps neighbours from merging, which makes the number of
    // draw calls equal to the number of quads.
    for (int32_t i = 0; i < 2; ++i)
        NewQuad(names[i], first->GetGameObject(), i, NewMaterial(names[i]));
    for (int32_t i = 0; i < 3; ++i)
        NewQuad(names[i], second->GetGameObject(), i, NewMaterial(names[i]));
    for (int32_t i = 0; i < 3; ++i)
        NewQuad(names[i], fixed->GetGameObject(), i, NewMaterial(names[i]));
    Frame();
    std::vector<int32_t> queues;
    for (UIPanel* panel : {first, second, fixed})
        for (int32_t i = 0; i < panel->drawCalls->size; ++i)
            queues.push_back(DrawCall(panel, i)->GetFinalRenderQueue());
    EXPECT_EQ((std::vector<int32_t>{3000, 3001, 3002, 3003, 3004, 4000, 4000, 4000}), queues);
}

// Works on a draw call directly, without a frame, so that the vertex count can be chosen freely. A
// count is accepted when it consists of whole quads of four and stays under the cap; otherwise one
// error is logged.
TEST_F(UIPanelTests, UploadsTakeWholeQuadsBelowTheCapAndRefuseTheRest)
{
    UIPanel* panel = NewPanel("Panel");
    UIDrawCall* drawCall = UIDrawCall::Create(panel, NewMaterial("M1"), nullptr, nullptr);
    Tarnix::Collector::StoreReference(&drawCall->panel, panel);
    // The three lists grow together, so the vertex count is the one thing that differs between the
    // uploads.
    auto fill = [&](int32_t count) {
        for (int32_t i = 0; i < count; ++i)
        {
            drawCall->verts->Add({float(i), 0, 0});
            drawCall->uvs->Add({0, 0});
            drawCall->cols->Add({1, 1, 1, 1});
        }
    };
    fill(8);
    drawCall->UpdateGeometry(2, true);
    ASSERT_NE(nullptr, drawCall->indices);
    std::vector<int32_t> indices(drawCall->indices->Data(), drawCall->indices->Data() + drawCall->indices->GetLength());
    // A quad with first vertex n gives the triangles n, n+1, n+2 and n+2, n+3, n. The second quad
    // starts at 4, hence 4, 5, 6 and 6, 7, 4.
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}), indices);
    EXPECT_EQ(4, drawCall->GetTriangles());
    EXPECT_EQ(0, drawCall->verts->Count()) << "the lists are emptied by the upload";
    EXPECT_TRUE(Errors().empty());

    struct Case
    {
        int32_t vertices;
        bool uploaded;
    };
    // The counts 6 and 7 are no multiple of four. 65000 is one (16250 quads) and is refused for
    // its size instead. The accepted case stands before it, so a triangle count of 0 afterwards
    // comes from the refusal and is not a leftover.
    for (const Case& c : {Case{6, false}, Case{7, false}, Case{UIDrawCall::kMaxVertices - 3, true}, Case{65000, false}})
    {
        // Clearing the log first ties the single expected error to the case at hand.
        ClearLog();
        fill(c.vertices);
        drawCall->UpdateGeometry(1, true);
        EXPECT_EQ(c.uploaded, Errors().empty()) << c.vertices;
        if (!c.uploaded)
        {
            ASSERT_EQ(1u, Errors().size()) << c.vertices;
            EXPECT_NE(std::string::npos, Errors().front().find(std::to_string(c.vertices))) << Errors().front();
        }
        // Four vertices make two triangles, so an accepted upload has half as many triangles as
        // vertices. The oversized upload sets the count to 0.
        EXPECT_EQ(c.uploaded ? c.vertices / 2 : (c.vertices == 65000 ? 0 : drawCall->triangles), drawCall->triangles) << c.vertices;
        // A refusal has to empty the lists as well. Otherwise the next fill would be added to the
        // rest of the last one, and 6 and 7 would arrive as 13 vertices.
        EXPECT_EQ(0, drawCall->verts->Count());
    }
    // Not one of the panel's: it goes with its object.
    TE::Object::DestroyImmediate(drawCall->GetGameObject());
}

// A variant name is taken back to the name of its base shader. The prefix and the suffix are
// removed independently, as the SoftClip case has no prefix. A trailing 0 is not a clip count and
// stays, and a bare " 2" has no name in front of the digit and stays too.
TEST_F(UIPanelTests, VariantNamesDropOneDigitCountsThePrefixAndTheClipSuffixes)
{
    struct Case
    {
        const char* name;
        const char* base;
    };
    for (const Case& c : {Case{"Oxbel/Unlit/Transparent Colored", "Oxbel/Unlit/Transparent Colored"},
                          Case{"Hidden/Oxbel/Unlit/Transparent Colored 2", "Oxbel/Unlit/Transparent Colored"},
                          Case{"Oxbel/Unlit/Transparent Colored 0", "Oxbel/Unlit/Transparent Colored 0"},
                          Case{"Hidden/Oxbel/Unlit/Transparent Colored (TextureClip)", "Oxbel/Unlit/Transparent Colored"},
                          Case{"Oxbel/Unlit/Transparent Colored (SoftClip)", "Oxbel/Unlit/Transparent Colored"},
                          Case{"Oxbel/Unlit/Premultiplied Colored (AlphaClip)", "Oxbel/Unlit/Premultiplied Colored"}, Case{" 2", " 2"}})
        EXPECT_EQ(c.base, BaseShaderName(c.name)) << c.name;
}

// Three rules of the panel's setters are checked here: the region is stored in whole numbers with
// even sizes, tiny changes of the offset are dropped, and changes that affect children are passed
// down to them.
TEST_F(UIPanelTests, ClipRegionsAreWholeEvenAndOffsetsMoveOnlyPastAThousandth)
{
    UIPanel* panel = NewPanel("Panel");
    panel->SetClipping(int32_t(UIPanel::ClipMode::SoftEdges));
    panel->SetRect(10.4f, 20.6f, 101.0f, 3.0f);
    const TE::Vector4 region = panel->GetBaseClipRegion();
    // The position 10.4, 20.6 is rounded to 10, 21, while the odd sizes 101 and 3 go down to the
    // even 100 and 2.
    EXPECT_EQ((std::vector<float>{10, 21, 100, 2}), (std::vector<float>{region.x, region.y, region.z, region.w}));

    UIPanel* child = NewPanel("Child");
    child->GetTransform()->SetParent(panel->GetTransform(), false);
    // The child was made on its own and moved afterwards, so it has to look for its parent panel
    // again before its clip count can include the parent's.
    child->FindParentPanel();
    EXPECT_EQ(1, child->GetClipCount()) << "the parent's clip counts; its own does not";
    // The flag is cleared by hand so that the two checks below show what the offsets did. The step
    // of 0.0005 lies under a thousandth and leaves it alone; the step to 0.002 sets it.
    child->recheckVisibility = false;
    panel->SetClipOffset({0.0005f, 0});
    EXPECT_FALSE(child->recheckVisibility);
    panel->SetClipOffset({0.002f, 0});
    EXPECT_TRUE(child->recheckVisibility) << "child panels are invalidated";

    // Writing the field passes by SetAlpha and its invalidation. The panel is thus already
    // invisible when the quad's flag is cleared, and the later call is what crosses from 0 to
    // visible.
    panel->alpha = 0.0f;
    QuadTestWidget* quad = NewQuad("Q", panel->GetGameObject(), 0, NewMaterial("M"));
    quad->changed = false;
    panel->SetAlpha(0.5f);
    EXPECT_TRUE(quad->changed) << "from invisible to visible the children are invalidated";
}

// The raycast depth joins both orders in one number, 1000 times the panel's depth plus the
// widget's: 2 x 1000 + 3 = 2003.
TEST_F(UIPanelTests, WidgetSizesKeepTheirRules)
{
    UIPanel* panel = NewPanel("Panel", 2);
    QuadTestWidget* quad = NewQuad("Q", panel->GetGameObject(), 3, NewMaterial("M"));
    EXPECT_EQ(2003, quad->GetRaycastDepth());
    quad->SetWidth(1);
    EXPECT_EQ(2, quad->width) << "the base minimum";

    quad->keepAspectRatio = int32_t(AspectRatioSource::BasedOnHeight);
    quad->aspectRatio = 1.0f;
    // With the height in charge and a ratio of 1, the height of 100 gives the width, and the 200
    // passed in is overruled.
    quad->SetDimensions(200, 100);
    EXPECT_EQ(100, quad->width);

    quad->keepAspectRatio = int32_t(AspectRatioSource::Free);
    quad->SetRect(0, 0, 101, 50);
    EXPECT_EQ(100, quad->width) << "centred: even";

    quad->SetDimensions(100, 50);
    // SetRect above has moved the transform. Starting again from zero makes the position read
    // below equal to the shift caused by the pivot alone: half of 100 to the left and half of 50
    // up.
    quad->GetTransform()->SetLocalPosition({0, 0, 0});
    quad->SetPivot(int32_t(UIWidget::Pivot::TopLeft));
    const TE::Vector3 moved = quad->GetTransform()->GetLocalPosition();
    EXPECT_EQ((std::vector<float>{-50, 25}), (std::vector<float>{moved.x, moved.y})) << "the rectangle stays";

    // 3,000,000 x 1000 is 3e9, past the int limit of 2,147,483,647, so the result stops at the
    // limit and does not wrap round to a negative depth.
    panel->depth = 3000000;
    EXPECT_EQ(INT32_MAX, quad->GetRaycastDepth()) << "computed wide, held to the int range";
    panel->depth = -3000000;
    EXPECT_EQ(INT32_MIN, quad->GetRaycastDepth());
}

TEST_F(UIPanelTests, AnchorsRoundHalvesUpAndSnapTiesToTheThirdPair)
{
    UIPanel* panel = NewPanel("Panel");
    QuadTestWidget* quad = NewQuad("Q", panel->GetGameObject(), 0, NewMaterial("M"));
    quad->anchorLeft->Set(0.0f, -2.5f);
    EXPECT_EQ(-2, quad->anchorLeft->offset);
    quad->anchorLeft->Set(0.0f, 2.5f);
    EXPECT_EQ(3, quad->anchorLeft->offset);
    // The distances 5 and -5 are equal in size, so neither is strictly nearest and the third pair
    // wins, although its 9 is farther away.
    quad->anchorLeft->SnapToNearest(5, -5, 9);
    EXPECT_EQ(1.0f, quad->anchorLeft->fraction);
    EXPECT_EQ(9, quad->anchorLeft->offset);

    quad->SetScreenRect(10, 20, 100, 50);
    // The screen rectangle counts from the top left. Left and right both hang on fraction 0, at 10
    // and 10 + 100; bottom and top both hang on fraction 1, at -(20 + 50) and -20.
    EXPECT_EQ((std::vector<float>{0, 10, 0, 110, 1, -70, 1, -20}),
              (std::vector<float>{quad->anchorLeft->fraction, float(quad->anchorLeft->offset), quad->anchorRight->fraction,
                                  float(quad->anchorRight->offset), quad->anchorBottom->fraction, float(quad->anchorBottom->offset),
                                  quad->anchorTop->fraction, float(quad->anchorTop->offset)}));
    EXPECT_EQ(panel->GetTransform(), quad->anchorLeft->target) << "against the parent";
}
// The fields are written directly, as a loaded object could hold them, so no setter has corrected
// them. The frames must get through them without an error logged, and the checks afterwards pin
// down single outcomes.
TEST_F(UIPanelTests, HostileStoredValuesGiveAClearOutcomeEach)
{
    UIPanel* panel = NewPanel("Panel", 3000000);
    panel->clipping = int32_t(UIPanel::ClipMode::SoftEdges);
    const float nan = std::nanf("");
    panel->baseClipRegion = {nan, 0, 0, nan};
    panel->clipSoftness = {-4, -4};
    TE::Material* material = NewMaterial("M");
    struct Case
    {
        const char* what;
        TE::Color colour;
        int32_t pivot, width, height, aspectSource;
        float aspectRatio;
    };
    const Case cases[] = {
        {"below the minimum", {1, 1, 1, 1}, 4, -5, 0, 0, 1},
        {"above 100,000", {1, 1, 1, 1}, 4, 200000, 150000, 0, 1},
        {"a NaN colour", {nan, 0, 0, nan}, 4, 10, 10, 0, 1},
        {"a NaN aspect ratio", {1, 1, 1, 1}, 4, 10, 10, 1, nan},
        {"pivot 12", {1, 1, 1, 1}, 12, 10, 10, 0, 1},
    };
    std::vector<QuadTestWidget*> quads;
    for (const Case& c : cases)
    {
        QuadTestWidget* quad = NewQuad(c.what, panel->GetGameObject(), 0, material);
        quad->color = c.colour;
        quad->pivot = c.pivot;
        quad->width = c.width;
        quad->height = c.height;
        quad->keepAspectRatio = c.aspectSource;
        quad->aspectRatio = c.aspectRatio;
        // Writing fields announces nothing, so the widget is marked by hand for the coming frames
        // to take up the new values.
        quad->MarkAsChanged();
        quads.push_back(quad);
    }
    // The second and third frame run over what the first one made of these values, so the
    // incremental path is covered along with the first build.
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    EXPECT_FALSE(panel->IsVisible(quads[4])) << "NaN is inside nothing";
    EXPECT_EQ(INT32_MAX, quads[0]->GetRaycastDepth()) << "depth + 1000 x panel depth saturates";
    quads[3]->SetDimensions(30, 20);
    // Aspect source 1 keeps the width here and derives the height from it. 30 divided by NaN is
    // NaN, which must not reach a plain conversion to int.
    EXPECT_EQ(30, quads[3]->width);
    EXPECT_EQ(0, quads[3]->height) << "a NaN aspect gives no height rather than undefined behaviour";
    // The message after << is evaluated only when the check fails, and then the list has a front
    // element to print.
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}
// A draw call covers the depths from its first to its last widget, here 0 to 2. Taking out depth 1
// leaves that range true, while taking out depth 0 makes depthStart wrong.
TEST_F(UIPanelTests, RemovalAtADrawCallsDepthEdgeRebuildsAndInsideItRefills)
{
    UIPanel* panel = NewPanel("Panel");
    TE::Material* m1 = NewMaterial("M1");
    QuadTestWidget* first = NewQuad("A", panel->GetGameObject(), 0, m1);
    QuadTestWidget* middle = NewQuad("B", panel->GetGameObject(), 1, m1);
    NewQuad("C", panel->GetGameObject(), 2, m1);
    Frame();
    ASSERT_EQ(1, panel->drawCalls->size);
    EXPECT_EQ((std::vector<int32_t>{0, 2}), (std::vector<int32_t>{DrawCall(panel, 0)->depthStart, DrawCall(panel, 0)->depthEnd}));
    // The inner widget goes first, because rebuildAll must still be false to show that this
    // removal did not raise it.
    panel->RemoveWidget(middle);
    EXPECT_FALSE(panel->rebuildAll) << "inside the range: only the draw call refills";
    EXPECT_TRUE(DrawCall(panel, 0)->isDirty);
    panel->RemoveWidget(first);
    EXPECT_TRUE(panel->rebuildAll) << "at its edge: a full rebuild";
}

// Alpha is passed on from parent to child and colour is not, so the child's changed flag shows
// which part of a colour the parent took as inherited.
TEST_F(UIPanelTests, AlphaInvalidatesTheChildrenAndColourAloneDoesNot)
{
    UIPanel* panel = NewPanel("Panel");
    TE::Material* material = NewMaterial("M");
    QuadTestWidget* parent = NewQuad("Parent", panel->GetGameObject(), 0, material);
    QuadTestWidget* child = NewQuad("Child", parent->GetGameObject(), 1, material);
    ASSERT_EQ(parent, child->GetParentRect());
    Frame();
    child->changed = false;
    parent->SetColor({0, 1, 0, 1});
    EXPECT_FALSE(child->changed) << "r, g, b: only the widget itself";
    parent->SetColor({0, 1, 0, 0.5f});
    EXPECT_TRUE(child->changed) << "alpha: the children too";
    child->changed = false;
    // The argument carries an alpha of 0.25, which differs from the current 0.5, so an alpha that
    // slipped through would be seen in both checks.
    parent->SetColorNoAlpha({1, 0, 0, 0.25f});
    EXPECT_EQ(0.5f, parent->color.a) << "alpha untouched";
    EXPECT_FALSE(child->changed);
}

// The slots run from 0 to 3, and the call with index 4 is dropped. The second half checks the end
// of the last panel, which empties the active list and the pool.
TEST_F(UIPanelTests, AFifthClippingPanelIsIgnoredAndTheLastPanelReleasesEveryDrawCall)
{
    UIDrawCall* drawCall = UIDrawCall::Create(OxbelTest::Text("clips"));
    Tarnix::Collector::StoreReference(&drawCall->dynamicMaterial, NewMaterial("dynamic"));
    for (int32_t i = 0; i < 5; ++i)
        drawCall->SetClipping(i, {float(i), 0, 10, 10}, {2, 2}, 0);
    // Slot 3 was given the centre 3 and the size 10. The stored x is -3 / 10, so changing the sign
    // and multiplying by 10 gives the centre back.
    EXPECT_EQ(3.0f, -drawCall->dynamicMaterial->GetVector(OxbelTest::Text("_ClipRange3")).x * 10.0f);
    EXPECT_TRUE(Errors().empty()) << "the fifth is dropped without a word, as the shaders take four";
    TE::Object::DestroyImmediate(drawCall->dynamicMaterial);
    TE::Object::DestroyImmediate(drawCall->GetGameObject());

    UIPanel* panel = NewPanel("Panel");
    NewQuad("A", panel->GetGameObject(), 0, NewMaterial("M"));
    Frame();
    ASSERT_EQ(1, UIDrawCall::Count(panel));
    panel->SetEnabled(false);
    EXPECT_EQ(0, UIDrawCall::GetActiveList()->size);
    EXPECT_EQ(0, UIDrawCall::GetInactiveList()->size) << "pooled ones released too";
    EXPECT_EQ(-1, UIPanel::lastUpdateFrame) << "a panel enabled now runs a full pass";
}

// Updates may come in either order, so a rect cannot rely on its target having run.
// UpdateAnchorsForFrame updates a target whose lastUpdateFrame is not the present frame before it
// reads the sides.
TEST_F(UIPanelTests, ADependantBringsItsTargetUpToDateFirst)
{
    UIPanel* panel = NewPanel("Panel");
    TE::Material* material = NewMaterial("M");
    QuadTestWidget* target = NewQuad("Target", panel->GetGameObject(), 0, material);
    QuadTestWidget* dependant = NewQuad("Dependant", panel->GetGameObject(), 1, material);
    target->SetAnchor(panel->GetGameObject(), 10, 20, 110, 70);
    dependant->SetAnchor(target->GetGameObject(), 0, 0, 0, 0);
    Frame();
    // The target moves its anchor; the dependant's update runs first and must see the new sides.
    target->anchorLeft->offset = -90;
    dependant->UpdateMessage();
    EXPECT_EQ(target->lastUpdateFrame, dependant->lastUpdateFrame) << "the target was updated from inside the dependant's";
    EXPECT_EQ(target->width, dependant->width);
    // The target now reaches from -90 to 110, which is 200 wide. The dependant hangs on its sides
    // with offsets of 0 and takes the same width.
    EXPECT_EQ(200, dependant->width);
}
namespace
{
// A 3-D box of the test: its centre and size by the object's instance id.
struct TestBox
{
    // The starting values match no expected result, so the first fit has to write both the centre
    // and the size.
    TE::Vector3 center{9, 9, 9}, size{9, 9, 9};
    // Counts the calls of both setters together.
    int32_t writes = 0;
};
// Keyed by component pointer. Entries must be gone before the components are, as colliderOf calls
// GetGameObject on the keys.
std::map<TE::Component*, TestBox> s_Boxes;
} // namespace

// The physics functions are replaced by ones that keep their state in s_Boxes. They are shared by
// the process, so the test has to reach its end to put them back; a fatal ASSERT in between would
// return early and leave them installed.
TEST_F(UIPanelTests, WidgetsFitTheirBoxesToTheDrawnRectangle)
{
    PhysicsCalls& calls = GetPhysicsCalls();
    const PhysicsCalls saved = calls;
    calls.colliderOf = [](TE::GameObject* g) -> TE::Component* {
        for (auto& [box, data] : s_Boxes)
            if (box->GetGameObject() == g)
                return box;
        return nullptr;
    };
    calls.isBox = [](TE::Component*) { return true; };
    calls.boxCenter = [](TE::Component* c) { return s_Boxes[c].center; };
    calls.setBoxCenter = [](TE::Component* c, TE::Vector3 v) { s_Boxes[c].center = v, ++s_Boxes[c].writes; };
    calls.boxSize = [](TE::Component* c) { return s_Boxes[c].size; };
    calls.setBoxSize = [](TE::Component* c, TE::Vector3 v) { s_Boxes[c].size = v, ++s_Boxes[c].writes; };

    UIPanel* panel = NewPanel("Panel");
    QuadTestWidget* quad = NewQuad("Q", panel->GetGameObject(), 0, NewMaterial("M"));
    // The quad's own transform plays the collider: it is a component whose game object is the
    // quad's, and that is what colliderOf compares.
    s_Boxes[quad->GetTransform()] = TestBox{};
    EXPECT_TRUE(quad->GetHasBoxCollider());
    quad->SetDimensions(100, 50);
    quad->ResizeCollider();
    const TestBox& box = s_Boxes[quad->GetTransform()];
    EXPECT_EQ((std::vector<float>{0, 0, 0, 100, 50, 0}), (std::vector<float>{box.center.x, box.center.y, box.center.z, box.size.x, box.size.y, box.size.z}));
    // A copy and not a reference, since box sees later writes and would be compared with itself.
    const int32_t writes = box.writes;
    quad->ResizeCollider();
    EXPECT_EQ(writes, s_Boxes[quad->GetTransform()].writes) << "written only when changed";
    // The left half of a rectangle from -50 to 50 is drawn, so the box runs from -50 to 0: centre
    // -25, width 50.
    quad->SetDrawRegion({0, 0, 0.5f, 1});
    quad->ResizeCollider();
    EXPECT_EQ((std::vector<float>{-25, 0, 0, 50, 50, 0}), (std::vector<float>{s_Boxes[quad->GetTransform()].center.x, s_Boxes[quad->GetTransform()].center.y,
                                                                           s_Boxes[quad->GetTransform()].center.z, s_Boxes[quad->GetTransform()].size.x,
                                                                           s_Boxes[quad->GetTransform()].size.y, s_Boxes[quad->GetTransform()].size.z}));
    s_Boxes.clear();
    calls = saved;
    EXPECT_FALSE(quad->GetHasBoxCollider()) << "nothing installed: no 3-D box";
}
// The named methods walk the tree depth first in child order, each method over the whole tree
// before the next; a private method counts; what one raises stops the walk and passes on.
TEST_F(UIPanelTests, NamedMethodsWalkTheTreeDepthFirstAndStopAtARaise)
{
    auto named = [&](const char* name, TE::GameObject* parent) {
        TE::GameObject* object = NewWrapped(name);
        if (parent != nullptr)
            object->GetTransform()->SetParent(parent->GetTransform(), false);
        return object->AddComponent<NamedMethodsWidget>();
    };
    NamedMethodsWidget* root = named("R", nullptr);
    NamedMethodsWidget* a = named("A", root->GetGameObject());
    NamedMethodsWidget* leaf = named("A1", a->GetGameObject());
    named("B", root->GetGameObject());

    NamedMethodsWidget::heard.clear();
    OxbelTools::RunNamedMethods(leaf->GetGameObject());
    EXPECT_EQ((std::vector<std::string>{"A1 Start", "A1 Update"}), NamedMethodsWidget::heard) << "a leaf touches only itself";

    NamedMethodsWidget::heard.clear();
    OxbelTools::RunNamedMethods(root->GetGameObject());
    EXPECT_EQ((std::vector<std::string>{"R Start", "A Start", "A1 Start", "B Start", "R Update", "A Update", "A1 Update", "B Update"}),
              NamedMethodsWidget::heard);

    NamedMethodsWidget::heard.clear();
    // The widget records its call before it raises, so "A Update" is still heard. The Start round
    // had ended by then; A1 and B miss their Update.
    a->raises = true;
    EXPECT_EQ("System.InvalidOperationException: update failed", OxbelTest::Raised([&] { OxbelTools::RunNamedMethods(root->GetGameObject()); }));
    EXPECT_EQ((std::vector<std::string>{"R Start", "A Start", "A1 Start", "B Start", "R Update", "A Update"}), NamedMethodsWidget::heard);
}

TEST_F(UIPanelTests, ATreeMadeInCodeIsBroughtUpToDateAtOnceAndFindsItsPanelsOnActivation)
{
    TE::GameObject* root = NewWrapped("Root");
    // The root is inactive while the components are added, so the panel and the quad are enabled
    // together by SetActive, with the tree complete.
    root->SetActive(false);
    root->AddComponent<UIPanel>();
    TE::GameObject* child = NewWrapped("Child");
    child->GetTransform()->SetParent(root->GetTransform(), false);
    auto* quad = child->AddComponent<QuadTestWidget>();
    Tarnix::Collector::StoreReference(&quad->material, NewMaterial("M"));
    OxbelTools::SetActive(root, true);
    EXPECT_EQ(nullptr, quad->panel) << "not started: CreatePanel waits for Start";
    *platform.clock += 0.02;
    time->Update();
    EXPECT_EQ("", OxbelTest::Raised([&] { OxbelTools::RunNamedMethods(root); }));
    ASSERT_NE(nullptr, quad->panel);
    ASSERT_NE(nullptr, quad->drawCall) << "Start, Update and the panels' LateUpdate ran";
    // Two triangles stand for one quad, and twice that is its four vertices.
    EXPECT_EQ(4, quad->drawCall->GetTriangles() * 2);

    // A child with a component, named by the class; the active panels by class.
    UIPanel* added = OxbelTools::AddChild<UIPanel>(root);
    EXPECT_EQ("Panel", OxbelTest::Utf8(added->GetGameObject()->GetName())) << "\"UI\" dropped";
    EXPECT_EQ(2, OxbelTools::FindActive<UIPanel>()->GetLength());

    // Moved under another panel: told, it changes panels.
    UIPanel* other = NewPanel("Other");
    // The quad still holds its old panel after the move in the tree; MarkParentAsChanged is what
    // makes it look again.
    child->GetTransform()->SetParent(other->GetTransform(), false);
    OxbelTools::MarkParentAsChanged(child);
    EXPECT_EQ(other, quad->panel);
}

// The fixture's end leaves no panel listed and no draw call, also when a panel stayed listed
// though it was disabled or its object inactive (disabling it again calls no OnDisable).
class UIPanelTeardownTests : public UIPanelTests
{
protected:
    void TearDown() override
    {
        // The fixture's own end must run first, as the checks below are about what it leaves
        // behind.
        OxbelTest::WidgetFixture::TearDown();
        EXPECT_EQ(0, UIPanel::panels->size);
        EXPECT_EQ(0, UIDrawCall::GetActiveList()->size);
        EXPECT_EQ(0, UIDrawCall::GetInactiveList()->size);
    }
};

TEST_F(UIPanelTeardownTests, PanelsListedWhileDisabledOrInactiveLeaveTheListAtTheEnd)
{
    TE::Material* material = NewMaterial("M");
    UIPanel* drawn = NewPanel("Drawn");
    NewQuad("A", drawn->GetGameObject(), 0, material);
    UIPanel* disabled = NewPanel("Disabled");
    UIPanel* inactive = NewPanel("Inactive");
    Frame();
    // Disabling takes the panel off the list, and the direct StartMessage puts it back. The panel
    // is then listed while disabled, which the inactive one below repeats through its object.
    disabled->SetEnabled(false);
    disabled->StartMessage();
    inactive->GetGameObject()->SetActive(false);
    inactive->StartMessage();
    ASSERT_EQ(3, UIPanel::panels->size);
    ASSERT_EQ(1, UIDrawCall::GetActiveList()->size);
}
} // namespace UIPanelTest
