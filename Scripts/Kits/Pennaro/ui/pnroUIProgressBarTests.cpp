// The progress bar: the value clamped, shown on the first live bar (clipped, scaled, sliced from
// its margins to its full width), completion latched at 1 and released below it, reported by
// event and named message, and a listener that destroys the bar.
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pennaro/sprites/pnroClippedSprite.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSlicedSprite.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"
#include "Scripts/Kits/Pennaro/ui/LayoutTestSupport.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIProgressBar.h"

#include <gtest/gtest.h>

namespace PennaroProgressBarTest
{
using namespace Pennaro;
using namespace PennaroTest;
using Tarnix::Collector;
using Strings = std::vector<std::string>;

// Supplies bars wired to a message receiver and to a recording listener, so the tests can check
// reports and their order through Take.
class pnroUIProgressBarTests : public LayoutFixture
{
protected:
    // A bar reporting to a receiver, its Completed event recorded as "completed".
    pnroUIProgressBar* NewBar(const std::function<void(pnroUIProgressBar*)>& configure = {})
    {
        TE::GameObject* receiver = NewWrapped("receiver");
        receiver->AddComponent<ControlReceiver>();
        TE::GameObject* object = NewWrapped("bar");
        // Kept inactive while the component is added and configured, so the fields are in place
        // before the object becomes active.
        object->SetActive(false);
        auto* bar = object->AddComponent<pnroUIProgressBar>();
        Collector::StoreReference(&bar->completedTarget, receiver);
        if (configure)
            configure(bar);
        object->SetActive(true);
        bar->add_Completed(ListenLayout<pnroUISignal>("completed", "Signal", 0));
        // Empties the record, so a test sees just what its own steps cause.
        Take();
        return bar;
    }

    // A panel 200 x 20 of a 100-unit entry whose side margins are a fifth of it each.
    pnroSlicedSprite* NewPanel()
    {
        return NewSprite<pnroSlicedSprite>("panel", Collection("panel", {QuadEntry("panel", 100, 10)}), 0, [](pnroSlicedSprite* s) {
            s->areaSize = {200, 20};
            s->marginLeft = s->marginRight = 0.2f;
        });
    }
};

// 1.5 is clamped to 1 and reported, a second 1 is held back by the latch, and 0.99 releases it
// without a report of its own.
TEST_F(pnroUIProgressBarTests, CompletionIsReportedOncePerRiseToOne)
{
    pnroUIProgressBar* bar = NewBar();
    bar->set_Progress(1.5f);
    EXPECT_EQ(1.0f, bar->get_Progress());
    EXPECT_EQ((Strings{"completed", "receiver OnUIItemSignal bar"}), Take());
    bar->set_Progress(1.0f);
    EXPECT_TRUE(Take().empty()) << "latched";
    bar->set_Progress(0.99f);
    EXPECT_TRUE(Take().empty());
    bar->set_Progress(1.0f);
    EXPECT_EQ((Strings{"completed", "receiver OnUIItemSignal bar"}), Take()) << "released below 1, reported again";
    // Checks the lower clamp and also releases the latch, which the last write of 1 depends on for
    // its event.
    bar->set_Progress(-0.2f);
    EXPECT_EQ(0.0f, bar->get_Progress());

    Tarnix::Collector::StoreReference(&bar->completedMessage, PennaroTest::Text(""));
    bar->set_Progress(1.0f);
    EXPECT_EQ((Strings{"completed"}), Take()) << "an empty name sends nothing; the event still fires";
}

// The value is put straight into the field, so nothing has been shown or reported before Start
// pushes it through set_Progress.
TEST_F(pnroUIProgressBarTests, AStoredValueOfOneReportsAtStart)
{
    pnroUIProgressBar* bar = NewBar([](pnroUIProgressBar* b) { b->progress = 1.0f; });
    bar->add_Completed(ListenLayout<pnroUISignal>("late", "Signal", 0));
    bar->Start();
    // Listeners run in the order they were added, and the named message comes after them.
    EXPECT_EQ((Strings{"completed", "late", "receiver OnUIItemSignal bar"}), Take());
}

// The y and z scales of 3 and 4 differ from 1 so that the test would notice if they were
// overwritten.
TEST_F(pnroUIProgressBarTests, TheScaledBarTakesTheValueAsItsXScale)
{
    TE::GameObject* fill = NewWrapped("fill");
    fill->GetTransform()->SetLocalScale({1, 3, 4});
    pnroUIProgressBar* bar = NewBar([fill](pnroUIProgressBar* b) { Collector::StoreReference(&b->scaledBar, fill->GetTransform()); });
    bar->set_Progress(0.25f);
    EXPECT_EQ("(0.25, 3, 4)", Show(fill->GetTransform()->GetLocalScale()));
}

// Both bars are live; the clipped one is tried first, and the fill's untouched scale shows that
// the scaled one was not written as well.
TEST_F(pnroUIProgressBarTests, TheClippedBarWinsOverTheScaledOne)
{
    TE::GameObject* fill = NewWrapped("fill");
    auto* clipped = NewSprite<pnroClippedSprite>("clipped", Quads("clipped", 1));
    pnroUIProgressBar* bar = NewBar([&](pnroUIProgressBar* b) {
        Collector::StoreReference(&b->scaledBar, fill->GetTransform());
        Collector::StoreReference(&b->clippedBar, clipped);
    });
    bar->set_Progress(0.5f);
    EXPECT_EQ(0.5f, clipped->get_clipMax().x);
    EXPECT_EQ(1.0f, clipped->get_clipMax().y);
    EXPECT_EQ("(1, 1, 1)", Show(fill->GetTransform()->GetLocalScale()));
}

// The empty width is 100 * (0.2 + 0.2) = 40 and the full width 200, so 0.5 gives 40 + 160 * 0.5 =
// 120.
TEST_F(pnroUIProgressBarTests, TheSlicedBarGrowsFromItsMarginsToItsFullWidth)
{
    pnroSlicedSprite* panel = NewPanel();
    pnroUIProgressBar* bar = NewBar([panel](pnroUIProgressBar* b) { Collector::StoreReference(&b->slicedBar, panel); });
    // Measures the panel at 200 first and then applies the stored 0, which shrinks it to 40. In
    // the other order 40 would be taken as the full width.
    bar->Start();
    EXPECT_TRUE(bar->slicedSizesReady);
    EXPECT_EQ(40.0f, bar->emptySize.x) << "the two margins of the 100-texel entry";
    EXPECT_EQ(40.0f, panel->get_areaSize().x) << "the stored 0";
    bar->set_Progress(0.5f);
    EXPECT_FLOAT_EQ(120.0f, panel->get_areaSize().x);
    EXPECT_FLOAT_EQ(20.0f, panel->get_areaSize().y);
    EXPECT_FLOAT_EQ(120.0f, bar->barSize.x);
    // The panel is 120 wide when this runs; reaching 200 shows that the size measured at Start is
    // still in use.
    bar->set_Progress(1.0f);
    EXPECT_FLOAT_EQ(200.0f, panel->get_areaSize().x) << "measured once: the full size is the first one";
}

// With no bar assigned ShowOnBar does nothing, yet completion is still reported.
TEST_F(pnroUIProgressBarTests, NoBarStillCompletesAndAListenerMayDestroyTheBar)
{
    pnroUIProgressBar* bar = NewBar();
    // Destroys the bar while set_Progress is still running, so the liveness test after the event
    // is what holds back the named message.
    s_UIHook = [bar] { TE::Object::DestroyImmediate(bar); };
    bar->set_Progress(1.0f);
    EXPECT_EQ((Strings{"completed"}), Take()) << "gone before its message";
    EXPECT_FALSE(Alive(bar));
}
} // namespace PennaroProgressBarTest
