// Springs: a panel's content moving in whole units with the time of frames too short to move
// gathered, the clip offset shifted the opposite way, the last step under 0.1 and onFinished
// once; Stop on a disabled spring; a position spring's stop distance fixed at its first update,
// and Begin clearing onFinished.
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/Reflection.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/Input/TimeManager.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/core/OxbelTestScripts.h"
#include "Scripts/Kits/Oxbel/tweens/SpringPanel.h"
#include "Scripts/Kits/Oxbel/tweens/SpringPosition.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestSupport.h"

#include <cmath>
#include <string>
#include <vector>

namespace SpringTest
{
using namespace Oxbel;
using OxbelTest::CallRecorder;
using Records = std::vector<std::string>;

// Drives the springs by hand: a test moves the clock with Step and then calls Update itself, so
// each frame has a known length.
class SpringTests : public OxbelTest::WidgetFixture
{
protected:
    // One frame of the clock, dt seconds.
    void Step(double dt)
    {
        *platform.clock += dt;
        // The springs read their delta from the time manager, so it has to take in the new clock
        // before a spring is updated.
        time->Update();
    }
    template<class Callback>
    Callback* OnPlayOf(CallRecorder* recorder)
    {
        // Binds the recorder's OnPlay method without parameters, which logs the recorder's name
        // followed by "play".
        return static_cast<Callback*>(Tarnix::CreateDelegate(Callback::StaticClass(), recorder, recorder->GetClass()->FindOwnMethod("OnPlay", 0)));
    }
};

TEST_F(SpringTests, APanelMovesInWholeUnitsAndShiftsItsClipTheOtherWay)
{
    UIPanel* panel = NewPanel("Panel");
    panel->SetClipping(int32_t(UIPanel::ClipMode::SoftEdges));
    SpringPanel* spring = SpringPanel::Begin(panel->GetGameObject(), {0, 10, 0}, 1.0f);
    // Called directly because the test calls Update itself, and the step needs the transform
    // cached here.
    spring->Start();
    auto* recorder = NewComponent<CallRecorder>("finished");
    // Attached after Begin, which would have cleared it.
    Tarnix::Collector::StoreReference(&spring->onFinished, OnPlayOf<SpringFinished>(recorder));
    // Empties the log, so the later checks see only what the spring causes.
    ScriptKitTest::Take();

    Step(0.016);
    spring->Update();
    EXPECT_EQ(0.0f, panel->GetTransform()->GetLocalPosition().y) << "a step of 0.16 rounds to nothing";
    EXPECT_GT(spring->accumulatedDelta, 0.0f) << "its time is kept";
    int32_t frames = 1;
    // The limit on frames makes a spring that never moves fail the checks below and not hang the
    // test.
    while (panel->GetTransform()->GetLocalPosition().y == 0.0f && frames < 100)
    {
        Step(0.016);
        spring->Update();
        ++frames;
    }
    EXPECT_EQ(1.0f, panel->GetTransform()->GetLocalPosition().y) << "after " << frames << " frames, one whole unit";
    EXPECT_EQ(-1.0f, panel->GetClipOffset().y) << "the clip stays where it was on screen";
    EXPECT_EQ(0.0f, spring->accumulatedDelta);

    // The last stretch: under 0.1 from the target it lands exactly and reports once.
    panel->GetTransform()->SetLocalPosition({0, 9.95f, 0});
    // The offset mirrors the position, as it would after a real scroll, so the last 0.05 should
    // bring it to -10.
    panel->SetClipOffset({0, -9.95f});
    Step(0.016);
    spring->Update();
    EXPECT_EQ(10.0f, panel->GetTransform()->GetLocalPosition().y);
    // Compared with a tolerance because 9.95 has no exact float value, while the position is
    // assigned from the target and can be compared exactly.
    EXPECT_NEAR(-10.0f, panel->GetClipOffset().y, 1e-5f);
    EXPECT_FALSE(spring->GetEnabled());
    EXPECT_EQ((Records{"finished play"}), ScriptKitTest::Take());

    // Stop still returns the component when it is disabled; null is for an object without one.
    EXPECT_EQ(spring, SpringPanel::Stop(panel->GetGameObject()));
    EXPECT_TRUE(ScriptKitTest::Take().empty()) << "Stop on a disabled spring runs nothing";
}

TEST_F(SpringTests, APositionSpringKeepsTheStopDistanceOfItsFirstUpdate)
{
    TE::GameObject* object = NewWrapped("Moved");
    SpringPosition* spring = SpringPosition::Begin(object, {100, 0, 0}, 20.0f);
    spring->useUnscaledTime = true;
    spring->Start();
    auto* recorder = NewComponent<CallRecorder>("receiver");
    // The message and the delegate lead to the same recorder, so a finish that used only one of
    // them would leave one record and not two.
    Tarnix::Collector::StoreReference(&spring->finishReceiver, recorder->GetGameObject());
    Tarnix::Collector::StoreReference(&spring->finishMessage, OxbelTest::Text("OnPlay"));
    Tarnix::Collector::StoreReference(&spring->onFinished, OnPlayOf<SpringPositionFinished>(recorder));
    ScriptKitTest::Take();
    Step(0.02);
    spring->Update();
    // The object starts at 0 with the target at 100, so the expected value is 10000 * 0.00001 =
    // 0.1.
    EXPECT_FLOAT_EQ(100.0f * 100.0f * 0.00001f, spring->threshold) << "local space: 0.00001 of the squared distance";
    int32_t frames = 1;
    while (spring->GetEnabled() && frames < 1000)
    {
        Step(0.02);
        spring->Update();
        ++frames;
    }
    // Exact equality holds because the last update writes the target itself.
    EXPECT_EQ(100.0f, object->GetTransform()->GetLocalPosition().x);
    EXPECT_EQ((Records{"receiver play", "receiver play"}), ScriptKitTest::Take()) << "onFinished, then the message";

    // The new target is 1100 units away, for which a freshly chosen stop distance would be 1210000
    // * 0.00001 = 12.1; finding 0.1 shows that the old one was kept.
    SpringPosition* again = SpringPosition::Begin(object, {-1000, 0, 0}, 20.0f);
    EXPECT_EQ(spring, again);
    EXPECT_EQ(nullptr, again->onFinished) << "Begin clears it";
    EXPECT_FLOAT_EQ(0.1f, again->threshold) << "the first move's stop distance stays";
    // The finished move had disabled the component, so Begin must have enabled it again.
    EXPECT_TRUE(again->GetEnabled());
}
} // namespace SpringTest
