// The progress bar: the value clamped, shown as the bar's x scale, completion latched at 1 and
// released below it, reported by event and named message, and a listener that destroys the bar.
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pennaro/ui/LayoutTestSupport.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIProgressBar.h"

#include <gtest/gtest.h>

namespace PennaroProgressBarTest
{
using namespace Pennaro;
using namespace PennaroTest;
using Tarnix::Collector;
using Strings = std::vector<std::string>;

class pnroUIProgressBarTests : public LayoutFixture
{
protected:
    // A bar reporting to a receiver, its Completed event recorded as "completed".
    pnroUIProgressBar* NewBar(const std::function<void(pnroUIProgressBar*)>& configure = {})
    {
        TE::GameObject* receiver = NewWrapped("receiver");
        receiver->AddComponent<ControlReceiver>();
        TE::GameObject* object = NewWrapped("bar");
        object->SetActive(false);
        auto* bar = object->AddComponent<pnroUIProgressBar>();
        Collector::StoreReference(&bar->completedTarget, receiver);
        if (configure)
            configure(bar);
        object->SetActive(true);
        bar->add_Completed(ListenLayout<pnroUISignal>("completed", "Signal", 0));
        Take();
        return bar;
    }
};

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
    bar->set_Progress(-0.2f);
    EXPECT_EQ(0.0f, bar->get_Progress());

    Tarnix::Collector::StoreReference(&bar->completedMessage, PennaroTest::Text(""));
    bar->set_Progress(1.0f);
    EXPECT_EQ((Strings{"completed"}), Take()) << "an empty name sends nothing; the event still fires";
}

TEST_F(pnroUIProgressBarTests, AStoredValueOfOneReportsAtStart)
{
    pnroUIProgressBar* bar = NewBar([](pnroUIProgressBar* b) { b->progress = 1.0f; });
    bar->add_Completed(ListenLayout<pnroUISignal>("late", "Signal", 0));
    bar->Start();
    EXPECT_EQ((Strings{"completed", "late", "receiver OnUIItemSignal bar"}), Take());
}

TEST_F(pnroUIProgressBarTests, TheScaledBarTakesTheValueAsItsXScale)
{
    TE::GameObject* fill = NewWrapped("fill");
    fill->GetTransform()->SetLocalScale({1, 3, 4});
    pnroUIProgressBar* bar = NewBar([fill](pnroUIProgressBar* b) { Collector::StoreReference(&b->scaledBar, fill->GetTransform()); });
    bar->set_Progress(0.25f);
    EXPECT_EQ("(0.25, 3, 4)", Show(fill->GetTransform()->GetLocalScale()));
}

TEST_F(pnroUIProgressBarTests, NoBarStillCompletesAndAListenerMayDestroyTheBar)
{
    pnroUIProgressBar* bar = NewBar();
    s_UIHook = [bar] { TE::Object::DestroyImmediate(bar); };
    bar->set_Progress(1.0f);
    EXPECT_EQ((Strings{"completed"}), Take()) << "gone before its message";
    EXPECT_FALSE(Alive(bar));
}
} // namespace PennaroProgressBarTest
