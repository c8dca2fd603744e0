// The graphic base over real canvases and canvas renderers: dirtying and its skip flags, the
// rebuild by phase and culling, the default quad and the rect's sign, mesh and material
// modifiers, the raycast filter walk with canvas groups and override sorting, canvas membership
// in the graphic registry, the rebuild run from the canvases' will-render event, and the colour
// fade on the frame clock.
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/UI/CanvasGraphicRegistry.h"
#include "Scripts/Engine/UI/CanvasRebuildRegistry.h"
#include "Scripts/Engine/UI/Graphic.h"
#include "Scripts/Engine/UI/GraphicTestFixture.h"
#include "Scripts/Engine/UI/GraphicTestScripts.h"
#include "Scripts/Engine/UI/LayoutTestScripts.h"
#include "Scripts/Engine/UI/VertexHelper.h"
#include "Scripts/Engine/UIModule/Canvas.h"
#include "Scripts/Engine/UIModule/CanvasGroup.h"
#include "Scripts/Engine/UIModule/CanvasRenderer.h"
#include "TestSupport/ScriptKits/ScriptKitTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace CanvasUI;
namespace TE = TrelmEngine;
using CanvasUITest::HitFilter;
using CanvasUITest::MaterialSwap;
using CanvasUITest::TestGraphic;
using CanvasUITest::VertexCounter;
using Strings = std::vector<std::string>;

// Needs nothing beyond the shared fixture; the class only gives these tests their own suite.
class GraphicTests : public CanvasUITest::GraphicFixture
{
};

TEST_F(GraphicTests, AnEnabledGraphicIsListedWithItsCanvasAndQueuedOnceForItsRebuild)
{
    TE::Canvas* canvas = NewCanvas();
    TestGraphic* graphic = NewGraphic(canvas->GetGameObject());
    EXPECT_TRUE(canvas->Equals(graphic->GetCanvas()));
    CanvasGraphicRegistry::GraphicSet* set = CanvasGraphicRegistry::GraphicsOfCanvas(canvas);
    ASSERT_EQ(1, set->Count());
    EXPECT_EQ(graphic, set->GetItem(0));
    // Enabling marks both parts dirty, and each marking asks for a rebuild, so the count below
    // shows that the queue drops duplicates.
    EXPECT_TRUE(graphic->m_VertsDirty && graphic->m_MaterialDirty);
    EXPECT_EQ(1, CanvasRebuildRegistry::GraphicQueue()->Count()) << "vertices and material queue it once";

    graphic->SetEnabled(false);
    // A canvas without an entry answers an empty set and not null, so the count can be read
    // directly.
    EXPECT_EQ(0, CanvasGraphicRegistry::GraphicsOfCanvas(canvas)->Count());
    EXPECT_FALSE(Queued(graphic));
    EXPECT_EQ(0, CanvasGraphicRegistry::CanvasCount()) << "an emptied set takes its canvas's entry";
    // A null canvas is ignored and makes no entry.
    CanvasGraphicRegistry::AddGraphicToCanvas(nullptr, graphic);
    EXPECT_EQ(0, CanvasGraphicRegistry::CanvasCount());
}

// A graphic leaving a canvas that was destroyed meanwhile (told by the canvas hierarchy's change,
// or removed by hand) still takes its entry with it: the registry keeps no set for a canvas that
// is gone.
TEST_F(GraphicTests, AGraphicLeavingADestroyedCanvasEmptiesItsEntry)
{
    // The first round removes the graphic by naming the dead canvas, and the second lets the
    // graphic do it from the canvas it still remembers.
    for (bool direct : {true, false})
    {
        TE::Canvas* canvas = NewCanvas();
        TestGraphic* graphic = NewGraphic(canvas->GetGameObject());
        ASSERT_EQ(1, CanvasGraphicRegistry::CanvasCount());
        // Destroys the canvas component alone. Its game object and the graphic below it live on,
        // and the wrapper can still be used to look up the entry.
        TE::Object::DestroyImmediate(canvas);
        if (direct)
            CanvasGraphicRegistry::RemoveGraphicFromCanvas(canvas, graphic);
        else
            graphic->SetEnabled(false);
        EXPECT_EQ(0, CanvasGraphicRegistry::CanvasCount()) << (direct ? "removed by the destroyed canvas" : "the graphic disabled");
        EXPECT_EQ(0, CanvasGraphicRegistry::GraphicsOfCanvas(canvas)->Count());
    }
}

TEST_F(GraphicTests, DirtyingFollowsTheColourAndTheSkipFlags)
{
    TestGraphic* graphic = NewGraphic(NewCanvas()->GetGameObject());
    // A layout driver on its object makes it a layout root its layout dirtying queues.
    graphic->GetGameObject()->AddComponent<CanvasUITest::SelfDriver>();
    // Clears the flags and queues left from enabling, so the checks below see only what the colour
    // and the skip flags do.
    CanvasRebuildRegistry::RunRebuilds();
    EXPECT_FALSE(graphic->m_VertsDirty || graphic->m_MaterialDirty);

    // A new graphic is already opaque white, so this sets the same value.
    graphic->SetColor({1.0f, 1.0f, 1.0f, 1.0f});
    EXPECT_FALSE(Queued(graphic)) << "an equal colour changes nothing";
    graphic->SetColor({1.0f, 1.0f, 1.0f, 0.5f});
    EXPECT_TRUE(graphic->m_VertsDirty && Queued(graphic)) << "alpha alone differs";
    // The colour is carried by the vertices, so the material does not need a rebuild.
    EXPECT_FALSE(graphic->m_MaterialDirty);
    CanvasRebuildRegistry::RunRebuilds();

    graphic->m_SkipLayoutUpdate = true;
    graphic->m_SkipMaterialUpdate = true;
    // Layout and material each have a skip flag and use it up here. The vertices have none and are
    // marked either way.
    graphic->MarkAllDirty();
    EXPECT_FALSE(graphic->m_SkipLayoutUpdate || graphic->m_SkipMaterialUpdate) << "each skips once";
    EXPECT_FALSE(graphic->m_MaterialDirty);
    EXPECT_TRUE(graphic->m_VertsDirty);
    EXPECT_EQ(0, CanvasRebuildRegistry::LayoutQueue()->Count()) << "the layout step skipped";
    // The flags are used up, so this second call goes through in full, and the layout driver's
    // object enters the layout queue.
    graphic->MarkAllDirty();
    EXPECT_TRUE(graphic->m_MaterialDirty);
    EXPECT_EQ(1, CanvasRebuildRegistry::LayoutQueue()->Count());

    graphic->GetGameObject()->SetActive(false);
    // Cleared by hand, so that a set flag after the next call could come only from that call.
    graphic->m_VertsDirty = false;
    graphic->MarkVerticesDirty();
    EXPECT_FALSE(graphic->m_VertsDirty) << "an inactive graphic is not dirtied";
}

TEST_F(GraphicTests, OnlyThePreRenderPhaseOfAnUnculledGraphicRebuilds)
{
    TestGraphic* graphic = NewGraphic(NewCanvas()->GetGameObject());
    // Four phases that must leave a dirty graphic alone. Only PreRender, tried further down, does
    // the work.
    for (RebuildPhase phase : {RebuildPhase::PreLayout, RebuildPhase::Layout, RebuildPhase::PostLayout, RebuildPhase::PreRenderLate})
        graphic->Rebuild(phase);
    EXPECT_TRUE(graphic->m_VertsDirty && graphic->m_MaterialDirty);
    // Culling keeps the flags instead of dropping the work, which is what lets the graphic catch
    // up when it is shown again.
    graphic->GetCanvasRenderer()->SetCull(true);
    graphic->Rebuild(RebuildPhase::PreRender);
    EXPECT_TRUE(graphic->m_VertsDirty && graphic->m_MaterialDirty) << "culled: flags kept";

    // The graphic is still queued from being enabled. It is taken out so that the checks after
    // CullingChanged show what that call queues.
    CanvasRebuildRegistry::GraphicQueue()->Clear();
    graphic->CullingChanged();
    EXPECT_FALSE(Queued(graphic)) << "still culled";
    graphic->GetCanvasRenderer()->SetCull(false);
    graphic->CullingChanged();
    EXPECT_TRUE(Queued(graphic)) << "culling over with dirty flags: queued again";
    graphic->Rebuild(RebuildPhase::PreRender);
    EXPECT_FALSE(graphic->m_VertsDirty || graphic->m_MaterialDirty);
}

// The engine's will-render event runs the rebuild: the default quad over the rect goes into the
// worker mesh in the vertex colour, and mesh modifiers see it.
TEST_F(GraphicTests, TheWillRenderEventBuildsTheDefaultQuad)
{
    TestGraphic* graphic = NewGraphic(NewCanvas()->GetGameObject(), 10.0f, 20.0f);
    graphic->GetGameObject()->AddComponent<VertexCounter>();
    graphic->SetColor({1.0f, 0.0f, 0.0f, 1.0f});
    // Nothing calls the registry directly here: the event alone has to reach it.
    TE::Canvas::SendWillRenderCanvases();
    // One entry, and from the helper form: on the current path the modifier gets the vertices
    // before they go into the mesh.
    EXPECT_EQ((Strings{"helper 4"}), ScriptKitTest::Take());
    EXPECT_FALSE(Queued(graphic));

    TE::Mesh* mesh = Graphic::WorkerMesh();
    ASSERT_EQ(4, mesh->GetVertexCount());
    Tarnix::ArrayOf<TE::Vector3>* positions = mesh->GetVertices();
    Tarnix::ArrayOf<TE::Vector2>* uvs = mesh->GetUV();
    // The rect is 10 by 20 around its centre, so x runs from -5 to 5 and y from -10 to 10. The
    // corners go bottom left, top left, top right, bottom right, and the texture coordinates
    // follow the same order.
    const TE::Vector3 expected[] = {{-5, -10, 0}, {-5, 10, 0}, {5, 10, 0}, {5, -10, 0}};
    const TE::Vector2 expectedUV[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_TRUE(expected[i] == positions->Data()[i]) << i;
        EXPECT_TRUE(expectedUV[i] == uvs->Data()[i]) << i;
        // A red of 1.0 becomes the byte 255, and a green of 0 stays 0.
        EXPECT_EQ(255, mesh->GetColors32()->Data()[i].r);
        EXPECT_EQ(0, mesh->GetColors32()->Data()[i].g);
    }
    Tarnix::ArrayOf<int32_t>* indices = mesh->GetIndices(0);
    // Two triangles, 0-1-2 and 2-3-0, share the diagonal between the first and the third corner.
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 2, 3, 0}), std::vector<int32_t>(indices->Data(), indices->Data() + indices->GetLength()));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(GraphicTests, AZeroSizedRectStillPopulatesANegativeOneClearsAndModifiersRunEither)
{
    struct Case
    {
        float width;
        bool legacy;
        Strings seen;
    };
    // Zero width still counts as a drawable rect with four corners, while -1 gives no vertices.
    // The modifier is called in all four cases, through the helper or through the mesh depending
    // on the path.
    const Case cases[] = {
        {0.0f, false, {"helper 4"}},
        {-1.0f, false, {"helper 0"}},
        {0.0f, true, {"mesh 4"}},
        {-1.0f, true, {"mesh 0"}},
    };
    TE::Canvas* canvas = NewCanvas();
    for (const Case& c : cases)
    {
        TestGraphic* graphic = NewGraphic(canvas->GetGameObject(), c.width, 5.0f);
        graphic->useLegacyMeshGeneration = c.legacy;
        graphic->GetGameObject()->AddComponent<VertexCounter>();
        // A stray vertex is left in the shared helper on purpose. The counts of 4 and 0, rather
        // than 5 and 1, show that a rebuild does not start from what the last user left there.
        Graphic::SharedVertexHelper()->AddVertex(TE::Vector3{}, TE::Color32{}, TE::Vector2{});
        // Called directly and not through the queue, so the record holds this one rebuild.
        graphic->RebuildGeometry();
        EXPECT_EQ(c.seen, ScriptKitTest::Take()) << c.width << (c.legacy ? " legacy" : "");
        EXPECT_EQ(c.width < 0.0f ? 0 : 4, Graphic::WorkerMesh()->GetVertexCount());
    }
}

TEST_F(GraphicTests, TheRenderMaterialPassesThroughEveryModifierInOrder)
{
    TestGraphic* graphic = NewGraphic(NewCanvas()->GetGameObject());
    TE::Material* own = UIMaterial();
    TE::Material* first = UIMaterial();
    TE::Material* second = UIMaterial();
    EXPECT_EQ(Graphic::DefaultUIMaterial(), graphic->GetMaterial()) << "no own material: the default";
    graphic->SetMaterial(own);
    EXPECT_EQ(own, graphic->GetMaterialForRendering());
    auto* a = graphic->GetGameObject()->AddComponent<MaterialSwap>();
    auto* b = graphic->GetGameObject()->AddComponent<MaterialSwap>();
    // The chain runs from the graphic's own material to the first modifier, which answers the
    // first replacement, and that goes into the second modifier, which answers the second. The
    // last answer is the one rendered with.
    Tarnix::Collector::StoreReference(&a->replacement, first);
    Tarnix::Collector::StoreReference(&b->replacement, second);
    EXPECT_EQ(second, graphic->GetMaterialForRendering());
    EXPECT_EQ(own, a->received);
    EXPECT_EQ(first, b->received);
    // The graphic still refers to the destroyed material, so the fallback has to test whether the
    // object is alive and not just whether a material was set.
    TE::Object::DestroyImmediate(own);
    EXPECT_EQ(Graphic::DefaultUIMaterial(), graphic->GetMaterial()) << "a destroyed own material: the default";
}

// The filter walk: the first false answer rejects; a passing group that ignores its parents
// makes the groups above irrelevant but not other filters; an override-sorting canvas ends the
// walk after its own object.
TEST_F(GraphicTests, TheRaycastAsksTheFiltersUpTheHierarchy)
{
    struct Case
    {
        const char* what;
        bool innerGroupBlocks;
        bool innerIgnoresParents;
        bool outerGroupBlocks;
        bool overrideSorting;
        bool hit;
        Strings asked;
    };
    // In the second case the inner group refuses, so the outer object is never reached. In the
    // fourth the outer group would refuse, but the inner one ignores its parents, so the ray hits
    // and the outer filter is still asked. In the fifth the walk ends at the inner canvas, so the
    // refusing outer group does not matter.
    const Case cases[] = {
        {"all pass", true, false, true, false, true, {"filter own", "filter outer"}},
        {"inner group does not block", false, false, true, false, false, {"filter own"}},
        {"outer group does not block", true, false, false, false, false, {"filter own"}},
        {"inner ignores parents", true, true, false, false, true, {"filter own", "filter outer"}},
        {"override sorting stops the walk", true, false, false, true, true, {"filter own"}},
    };
    // Each case builds its own root, so the hierarchies of earlier cases are not part of its walk.
    for (const Case& c : cases)
    {
        TE::Canvas* root = NewCanvas("Root");
        TE::GameObject* outer = RectObject("Outer", root->GetGameObject());
        Group(outer, c.outerGroupBlocks, false);
        // Added after the group on the same object. In the third case the group's refusal ends the
        // walk before this filter is asked, so "filter outer" is missing there.
        Filter(outer, "outer", true);
        TE::Canvas* inner = NewCanvas("Inner", outer);
        inner->SetOverrideSorting(c.overrideSorting);
        Group(inner->GetGameObject(), c.innerGroupBlocks, c.innerIgnoresParents);
        TestGraphic* graphic = NewGraphic(inner->GetGameObject());
        Filter(graphic->GetGameObject(), "own", true);
        EXPECT_EQ(c.hit, graphic->Raycast({0.0f, 0.0f}, nullptr)) << c.what;
        EXPECT_EQ(c.asked, ScriptKitTest::Take()) << c.what;
    }
    // Without a parent there is no canvas above it, and the walk still asks the filter on its own
    // object.
    TestGraphic* lone = NewGraphic(nullptr);
    Filter(lone->GetGameObject(), "no", false);
    EXPECT_FALSE(lone->Raycast({0.0f, 0.0f}, nullptr));
    lone->SetEnabled(false);
    EXPECT_FALSE(lone->Raycast({0.0f, 0.0f}, nullptr)) << "a disabled graphic is never hit";
    // Two raycasts but a single entry: the disabled graphic answers before any filter is asked.
    EXPECT_EQ((Strings{"filter no"}), ScriptKitTest::Take());
}

TEST_F(GraphicTests, TheCanvasIsTheNearestActiveOneAndOnlyDisabledOnesKeepThePrevious)
{
    TE::Canvas* outer = NewCanvas("Outer");
    TE::Canvas* inner = NewCanvas("Inner", outer->GetGameObject());
    TestGraphic* graphic = NewGraphic(inner->GetGameObject());
    EXPECT_EQ(inner, graphic->GetCanvas());
    inner->SetEnabled(false);
    // Called by hand, and it makes the graphic look up its canvas again. The disabled inner canvas
    // is passed over for the outer one.
    graphic->OnCanvasHierarchyChanged();
    EXPECT_EQ(outer, graphic->GetCanvas());
    EXPECT_EQ(1, CanvasGraphicRegistry::GraphicsOfCanvas(outer)->Count()) << "moved to the new canvas";
    EXPECT_EQ(0, CanvasGraphicRegistry::GraphicsOfCanvas(inner)->Count());
    outer->SetEnabled(false);
    graphic->OnCanvasHierarchyChanged();
    // Reads the stored field and not the getter, to see exactly what the hierarchy change left
    // behind.
    EXPECT_EQ(nullptr, graphic->m_Canvas) << "cleared first, and no active canvas sets one";
}

// A fade on the frame clock reaches its target after its duration and changes the renderer's
// colour only; its first step runs as it starts, on the frame's time. A fade to the colour shown
// already starts nothing.
TEST_F(GraphicTests, AColourFadeReachesItsTargetOnTheFrameClock)
{
    TestGraphic* graphic = NewGraphic(NewCanvas()->GetGameObject());
    TE::CanvasRenderer* renderer = graphic->GetCanvasRenderer();
    renderer->SetColor({1.0f, 1.0f, 1.0f, 1.0f});
    // Gives the current frame a length of 0.05 before the fade starts, because the first step uses
    // that length at once.
    Frame(0.05);
    graphic->FadeColor({0.0f, 0.0f, 0.0f, 0.0f}, 0.1f, true, false);
    // The fade takes 0.1, so its first step of 0.05 is half way and red is 0.5 before another
    // frame runs. The next frame reaches 0, and the one after shows that it stays there.
    for (float red : {0.5f, 0.0f, 0.0f})
    {
        EXPECT_NEAR(red, renderer->GetColor().r, 1e-5f);
        EXPECT_EQ(1.0f, renderer->GetColor().a) << "without alpha the alpha stays";
        Frame(0.05);
    }
    EXPECT_EQ(1.0f, graphic->GetColor().r) << "the colour field is untouched";

    // The last frame was again 0.05 long, so the first step takes alpha from 1 to 0.5 straight
    // away.
    graphic->FadeAlpha(0.0f, 0.1f, true);
    EXPECT_NEAR(0.5f, renderer->GetColor().a, 1e-5f);
    EXPECT_EQ(0.0f, renderer->GetColor().r) << "alpha only";
    // The target is the colour the renderer shows at this moment, so there is nothing to fade, but
    // the alpha fade still under way has to stop.
    graphic->FadeColor(renderer->GetColor(), 1.0f, true, true);
    EXPECT_EQ(nullptr, graphic->m_ColorTweenRunner->m_Routine) << "the running fade stopped, none started";
    Frame(0.05);
    // Had the alpha fade gone on, this frame would have brought it to 0.
    EXPECT_NEAR(0.5f, renderer->GetColor().a, 1e-5f);
    EXPECT_TRUE(Errors().empty());
}
} // namespace
