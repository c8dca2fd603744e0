// The canvas rebuild: the phases in their order around the clipping cull, the layout queue
// sorted parents first, one run per queued element, refusals while a pass runs, a raising
// element logged with its transform, destroyed elements dropped with their completion call; the
// clipping registry's providers and its intersection of mask rectangles.
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/UI/CanvasRebuildRegistry.h"
#include "Scripts/Engine/UI/ClippingRegistry.h"
#include "Scripts/Engine/UI/RebuildTestScripts.h"
#include "TestSupport/ScriptKits/ScriptKitFixture.h"
#include "TestSupport/ScriptKits/ScriptKitTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using namespace CanvasUI;
namespace TE = TrelmEngine;
using CanvasUITest::ClipRecorder;
using CanvasUITest::RebuildRecorder;
using Strings = std::vector<std::string>;

// Fixture whose elements write to the shared call log. The rebuild queues and the provider list
// are static and outlive a test, so both ends of a test clean up: the log before it, the
// registries after it.
class RebuildTests : public ScriptKitTest::ScriptKitFixture
{
protected:
    void SetUp() override
    {
        ScriptKitFixture::SetUp();
        // Throws away calls recorded before this test.
        ScriptKitTest::Take();
    }
    void TearDown() override
    {
        // An entry left here would run in the next test's rebuild. The registries are emptied
        // before the base fixture is torn down.
        ClippingRegistry::Providers()->Clear();
        CanvasRebuildRegistry::LayoutQueue()->Clear();
        CanvasRebuildRegistry::GraphicQueue()->Clear();
        ScriptKitFixture::TearDown();
    }
    // A recorder labelled as its object, under the parent when one is given.
    RebuildRecorder* Element(const char* name, RebuildRecorder* parent = nullptr)
    {
        RebuildRecorder* element = NewComponent<RebuildRecorder>(name);
        // The label is a string of its own, so completion lines can still be written after the
        // game object is destroyed.
        Tarnix::Collector::StoreReference(&element->label, Tarnix::String::New(name));
        if (parent != nullptr)
            element->GetTransform()->SetParent(parent->GetTransform(), false);
        return element;
    }
    // Taking also empties the log, so each check covers only the calls since the last one.
    Strings TakeLog() { return ScriptKitTest::Take(); }
};

TEST_F(RebuildTests, LayoutPhasesThenTheCullThenRenderPhasesEachEndedByItsCompletion)
{
    RebuildRecorder* a = Element("a");
    auto* clip = static_cast<ClipRecorder*>(ClipRecorder::StaticClass()->NewObject());
    ClippingRegistry::Register(clip);
    // Neither the repeated registration nor the null one below may add a provider: the expected
    // log has a single "clip".
    ClippingRegistry::Register(clip);
    ClippingRegistry::Register(nullptr);
    EXPECT_TRUE(CanvasRebuildRegistry::RegisterForLayoutRebuild(a));
    // A repeated layout registration returns false and the element still runs once. The graphic
    // queue is tested the same way below.
    EXPECT_FALSE(CanvasRebuildRegistry::TryRegisterForLayoutRebuild(a));
    EXPECT_TRUE(CanvasRebuildRegistry::RegisterForGraphicRebuild(a));
    EXPECT_FALSE(CanvasRebuildRegistry::RegisterForGraphicRebuild(a));
    CanvasRebuildRegistry::RunRebuilds();
    EXPECT_EQ((Strings{"a pre-layout", "a layout", "a post-layout", "a layout-complete", "clip", "a pre-render", "a pre-render-late",
                       "a graphic-complete"}),
              TakeLog());
    // Both queues are empty after the frame; an empty frame still culls.
    CanvasRebuildRegistry::RunRebuilds();
    EXPECT_EQ((Strings{"clip"}), TakeLog());
    // With its only provider gone and both queues empty, a rebuild calls nothing.
    ClippingRegistry::Unregister(clip);
    CanvasRebuildRegistry::RunRebuilds();
    EXPECT_TRUE(TakeLog().empty());
    // The running flags must be down after a rebuild, or later registrations would be refused.
    EXPECT_FALSE(CanvasRebuildRegistry::LayoutPassRunning());
    EXPECT_FALSE(CanvasRebuildRegistry::GraphicPassRunning());
}

TEST_F(RebuildTests, ParentsLayOutBeforeTheirChildrenAndWhatALayoutQueuesRunsInTheSamePass)
{
    RebuildRecorder* root = Element("root");
    RebuildRecorder* child = Element("child", root);
    RebuildRecorder* grandchild = Element("grandchild", child);
    RebuildRecorder* late = Element("late");
    // Late is queued only when the grandchild's layout runs, in the middle of the pass.
    grandchild->queueInLayout = late;
    // Registered deepest first, the reverse of the order expected below, so only sorting by depth
    // can give root, child, grandchild.
    CanvasRebuildRegistry::RegisterForLayoutRebuild(grandchild);
    CanvasRebuildRegistry::RegisterForLayoutRebuild(child);
    CanvasRebuildRegistry::RegisterForLayoutRebuild(root);
    CanvasRebuildRegistry::RunRebuilds();
    // The late element missed the pre-layout phase only.
    EXPECT_EQ((Strings{"root pre-layout", "child pre-layout", "grandchild pre-layout", "root layout", "child layout", "grandchild layout",
                       "late layout", "root post-layout", "child post-layout", "grandchild post-layout", "late post-layout",
                       "root layout-complete", "child layout-complete", "grandchild layout-complete", "late layout-complete"}),
              TakeLog());
}

TEST_F(RebuildTests, RefusalsWhileAPassRunsAreLoggedAndChangeNoQueue)
{
    RebuildRecorder* a = Element("a");
    // Both refusals are prepared at once, but only the first shows in the first run: unregistering
    // in layout removes the element from the graphic queue, so its PreRender phase never comes.
    a->unregisterInLayout = true;
    a->registerInRender = true;
    CanvasRebuildRegistry::RegisterForLayoutRebuild(a);
    CanvasRebuildRegistry::RegisterForGraphicRebuild(a);
    CanvasRebuildRegistry::RunRebuilds();
    // The unregistration inside the layout pass left the layout queue and removed the element
    // from the graphic queue (with its completion call) before the render pass.
    EXPECT_EQ((Strings{"a pre-layout", "a layout", "a graphic-complete", "a post-layout", "a layout-complete"}), TakeLog());
    // One error, for the refused removal from the layout queue.
    ASSERT_EQ(1u, Errors().size());
    // Clears the engine's messages, which are separate from the recorded calls, so that the next
    // count of one belongs to the second run alone.
    ClearLog();
    // Without the unregistration the element stays queued and gets to PreRender, where it asks for
    // another graphic rebuild and is refused.
    a->unregisterInLayout = false;
    CanvasRebuildRegistry::RegisterForGraphicRebuild(a);
    CanvasRebuildRegistry::RunRebuilds();
    EXPECT_EQ((Strings{"a pre-render", "refused", "a pre-render-late", "a graphic-complete"}), TakeLog());
    ASSERT_EQ(1u, Errors().size());
    // The message must name the element by object and class.
    EXPECT_NE(std::string::npos, Errors()[0].find("a (CanvasUITests.RebuildRecorder)")) << Errors()[0];
    // Outside a pass, unregistering an element queued nowhere still completes both sides.
    CanvasRebuildRegistry::UnregisterFromRebuild(a);
    EXPECT_EQ((Strings{"a layout-complete", "a graphic-complete"}), TakeLog());
}

TEST_F(RebuildTests, ARaisingElementIsLoggedAndTheNextOneRuns)
{
    // The failing element is queued first, so a pass that stopped at the exception would never
    // reach the good one.
    RebuildRecorder* bad = Element("bad");
    RebuildRecorder* good = Element("good");
    bad->raiseInLayout = true;
    CanvasRebuildRegistry::RegisterForLayoutRebuild(bad);
    CanvasRebuildRegistry::RegisterForLayoutRebuild(good);
    CanvasRebuildRegistry::RunRebuilds();
    // The checks look for single entries because the order of two unrelated roots is not what is
    // tested here.
    const Strings log = TakeLog();
    EXPECT_NE(log.end(), std::find(log.begin(), log.end(), "good layout"));
    EXPECT_NE(log.end(), std::find(log.begin(), log.end(), "good post-layout"));
    // The exception ends one call only: the failing element stays in the pass and gets its next
    // phase.
    EXPECT_NE(log.end(), std::find(log.begin(), log.end(), "bad post-layout"));
    // The raise is logged once, as an exception and not as an error.
    ASSERT_EQ(1u, Exceptions().size());
    EXPECT_NE(std::string::npos, Exceptions()[0].find("rebuild failed"));
}

TEST_F(RebuildTests, DestroyedElementsAreDroppedWithTheirCompletionCall)
{
    RebuildRecorder* gone = Element("gone");
    RebuildRecorder* kept = Element("kept");
    CanvasRebuildRegistry::RegisterForLayoutRebuild(gone);
    // Queued on both sides, so destroying it has to be handled by both queues.
    CanvasRebuildRegistry::RegisterForGraphicRebuild(gone);
    CanvasRebuildRegistry::RegisterForGraphicRebuild(kept);
    // Destroyed at once, before the rebuild, while both queues still hold the element. It gets no
    // phase, only its two completion calls, and the element kept on the graphic queue runs as
    // usual.
    TE::Object::DestroyImmediate(gone->GetGameObject());
    CanvasRebuildRegistry::RunRebuilds();
    EXPECT_EQ((Strings{"gone layout-complete", "gone graphic-complete", "kept pre-render", "kept pre-render-late", "kept graphic-complete"}),
              TakeLog());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(RebuildTests, MaskRectsIntersectToTheirCommonAreaOrNone)
{
    struct Case
    {
        std::vector<TE::Rect> rects;
        bool valid;
        TE::Rect expected;
    };
    // In the overlapping row x is shared from 50 to 100 and y from 25 to 100, which gives {50, 25,
    // 50, 75}. No rectangles at all counts as no valid area, not as unlimited.
    const Case kCases[] = {
        {{}, false, {0, 0, 0, 0}},
        {{{0, 0, 100, 50}}, true, {0, 0, 100, 50}},
        {{{0, 0, 100, 100}, {50, 25, 100, 100}}, true, {50, 25, 50, 75}},
        // Touching at an edge: no area.
        {{{0, 0, 10, 10}, {10, 0, 10, 10}}, false, {0, 0, 0, 0}},
        {{{0, 0, 10, 10}, {20, 20, 5, 5}}, false, {0, 0, 0, 0}},
    };
    for (const Case& c : kCases)
    {
        auto* rects = Tarnix::List<TE::Rect>::New();
        for (const TE::Rect& r : c.rects)
            rects->Add(r);
        // Starts as the opposite of the expected answer, so the check fails if the function leaves
        // it unwritten.
        bool valid = !c.valid;
        const TE::Rect got = ClippingRegistry::IntersectMaskRects(rects, valid);
        // Failure messages show the number of rectangles, which helps to tell the rows apart.
        SCOPED_TRACE(c.rects.size());
        EXPECT_EQ(c.valid, valid);
        EXPECT_EQ(c.expected.x, got.x);
        EXPECT_EQ(c.expected.y, got.y);
        EXPECT_EQ(c.expected.width, got.width);
        EXPECT_EQ(c.expected.height, got.height);
    }
}
} // namespace
