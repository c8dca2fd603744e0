// The legacy button under touches replayed from host input files: presses, leaving and coming
// back, clicks with their message and events in order, colliders in front, real-time tweens,
// looks by name, a button disabled mid-press taking the next press, the mouse, set-up, and a
// button destroyed by its own event.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/sprites/ButtonPhysicsCalls.h"
#include "Scripts/Kits/Pennaro/sprites/ButtonTestSupport.h"
#include "Scripts/Kits/Pennaro/sprites/pnroButton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace PennaroButtonTest
{
using namespace Pennaro;
using namespace PennaroTest;
using Log = std::vector<std::string>;

// A script line gives the frame, the finger, the phase and the pixel: "3 touch 0 3 50 50" lifts
// finger 0 at (50, 50) in frame 3. Phase 0 is the touch down, 1 a move and 3 the release. A log
// entry gives the event, the look shown at that moment and the frame, so "message 2 @3" is the
// message sent under look 2 in frame 3.
class pnroButtonTests : public ButtonFixture
{
protected:
    // A 200 x 100 screen at scale 1; the button covers (40..60, 40..60), so (50, 50) is on it and
    // (150, 50) off it.
    static std::string Script(const std::string& lines) { return "trelm-input 1\nscreen 200 100 1 0 0 0 0\n" + lines; }
};

// Each case replays one script on a button of its own and compares the whole log, so an extra
// event fails just as a missing one does.
TEST_F(pnroButtonTests, TheEdgeCasesOfPressesAndClicks)
{
    struct Case
    {
        const char* name;
        std::function<void(pnroButton*)> configure;
        // Run after the button is made (blockers, hooks).
        std::function<void(pnroButton*)> arrange;
        std::string touches;
        Log log;
        int32_t finalLook;
    };
    // Besides switching the tweens off, this names a separate clicked look. That is why these
    // cases show look 2 at the click, while the tween case, which does not use it, shows 0.
    const auto noTween = [](pnroButton* button) {
        button->pressedScale = 1.0f;
        Tarnix::Collector::StoreReference(&button->clickedSpriteName, Text("button_hit"));
    };
    // Frame 2 has no line, so the finger rests there; this gives the second held event.
    const std::string tap = "1 touch 0 0 50 50\n3 touch 0 3 50 50\n";
    // In the tween case, frames of 1/60 s put the tween at 0, 0.017, 0.033 and 0.05 s in frames 1
    // to 4. The last is past 0.04, so the pressed look comes in frame 4. The release in frame 5
    // starts the tween back, which ends three frames later, in frame 8. The two blockers, 0.02 and
    // 0.005 in front, lie on either side of the 0.01 limit.
    const Case cases[] = {
        {"without tweens every step is in the frame of its touch; held on each frame inside; the message, then ended, then clicked",
         noTween, {}, tap,
         {"started 1 @1", "held 1 @1", "held 1 @2", "message 2 @3", "ended 2 @3", "clicked 2 @3"}, 0},
        {"a collider more than 0.01 in front takes the press", noTween,
         [this](pnroButton*) { NewBlocker("wall", 50, 50, -0.02f); }, tap, {}, 0},
        {"a collider within 0.01 in front does not", noTween,
         [this](pnroButton*) { NewBlocker("skin", 50, 50, -0.005f); }, tap,
         {"started 1 @1", "held 1 @1", "held 1 @2", "message 2 @3", "ended 2 @3", "clicked 2 @3"}, 0},
        {"off and back: ended and started again; released outside: no second ended, no click", noTween, {},
         "1 touch 0 0 50 50\n2 touch 0 1 150 50\n3 touch 0 1 50 50\n4 touch 0 1 150 50\n5 touch 0 3 150 50\n",
         {"started 1 @1", "held 1 @1", "ended 0 @2", "started 1 @3", "held 1 @3", "ended 0 @4"}, 0},
        {"with tweens the pressed look waits for the tween (0.04 s: the fourth frame)",
         [](pnroButton* button) { button->scaleTweenTime = 0.04f; }, {}, "1 touch 0 0 50 50\n4 touch 0 1 51 50\n5 touch 0 3 51 50\n",
         {"started 1 @4", "held 1 @4", "message 0 @8", "ended 0 @8", "clicked 0 @8"}, 0},
        {"inactive at the click: the normal look at once", noTween,
         [](pnroButton* button) {
             TE::GameObject* object = button->GetGameObject();
             // Disabling restores the normal look in the middle of the click step, so the message
             // is logged under look 2 and the two events after it under look 0.
             OnNextButtonEvent("message", [object] { object->SetActive(false); });
         },
         tap, {"started 1 @1", "held 1 @1", "held 1 @2", "message 2 @3", "ended 0 @3", "clicked 0 @3"}, 0},
        {"an empty name leaves that look alone",
         [&](pnroButton* button) {
             noTween(button);
             Tarnix::Collector::StoreReference(&button->pressedSpriteName, Tarnix::String::Empty());
         },
         {}, tap, {"started 0 @1", "held 0 @1", "held 0 @2", "message 2 @3", "ended 2 @3", "clicked 2 @3"}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        pnroButton* button = NewButton("button", 50, 50, c.configure);
        if (c.arrange)
            c.arrange(button);
        // The 40 leaves time for the clicked look to run out; the idle checks below would fail
        // while the press still holds it.
        Replay(Script(c.touches), 40);
        EXPECT_EQ(c.log, TakeButtonLog());
        EXPECT_EQ(c.finalLook, button->targetSprite->get_spriteIndex());
        EXPECT_FALSE(button->busy);
        EXPECT_EQ((TE::Vector3{1, 1, 1}), button->GetTransform()->GetLocalScale());
        // Button and blockers must go before the next case, or a leftover wall would take its
        // press. Clearing the lists drops the pointers to the destroyed objects.
        TE::Object::DestroyImmediate(button->GetGameObject());
        buttons.clear();
        for (TE::GameObject* blocker : blockers)
            TE::Object::DestroyImmediate(blocker);
        blockers.clear();
    }
    EXPECT_EQ(std::vector<std::string>(), Errors());
}

TEST_F(pnroButtonTests, PressesTestTheOwnColliderThenEverythingInFront)
{
    NewButton("button", 50, 50, [](pnroButton* button) { button->pressedScale = 1.0f; });
    // Forgets what was cast while the button was made, so the list holds the casts of the replay
    // alone.
    casts.clear();
    Replay(Script("1 touch 0 0 150 50\n2 touch 0 3 150 50\n4 touch 1 0 50 50\n"));
    // As bits, -5 is every layer but the one worth 4. One entry for two touches shows that the
    // first stopped at the button's own collider.
    EXPECT_EQ(Log({"mask -5"}), casts) << "a touch off the button casts nothing more; one on it casts against the default layers";
    EXPECT_EQ(Log({"started 1 @4", "held 1 @4"}), TakeButtonLog());
}

// The base scale is 2 so that base and factor can be told apart: the steps are 2, about 2.83,
// about 3.67 and then 4.
TEST_F(pnroButtonTests, ScaleTweensRunInRealTime)
{
    pnroButton* button = NewButton("button", 50, 50, [](pnroButton* b) {
        b->scaleTweenTime = 0.04f;
        b->pressedScale = 2.0f;
        b->GetTransform()->SetLocalScale({2, 2, 2});
    });
    Replay(Script("1 touch 0 0 50 50\n"));
    EXPECT_EQ((TE::Vector3{2, 2, 2}), button->GetTransform()->GetLocalScale()) << "the tween's first step is its start";
    Frame();
    // One frame is 1/60 s of 0.04 s, about 0.417 of the way from factor 1 to 2, hence 2 * 1.417.
    EXPECT_NEAR(2.0f * (1.0f + 1.0f / 60.0f / 0.04f), button->GetTransform()->GetLocalScale().x, 1e-3f);
    Frame();
    Frame();
    // Exact equality holds because the final step multiplies the base by the end factor instead of
    // interpolating.
    EXPECT_EQ((TE::Vector3{4, 4, 4}), button->GetTransform()->GetLocalScale()) << "base times the pressed scale at the end";
}

// Both ways of disabling must reset the button at once: the checks after it run before another
// frame does.
TEST_F(pnroButtonTests, ADisabledPressLetsTheNextPressIn)
{
    for (bool deactivate : {true, false})
    {
        SCOPED_TRACE(deactivate ? "object deactivated" : "component disabled");
        pnroButton* button = NewButton("button", 50, 50, [](pnroButton* b) { b->scaleTweenTime = 0.02f; });
        Replay(Script("1 touch 0 0 50 50\n"), 3);
        ASSERT_TRUE(button->busy);
        EXPECT_EQ(1, button->targetSprite->get_spriteIndex());
        EXPECT_NEAR(1.1f, button->GetTransform()->GetLocalScale().x, 1e-5f);
        if (deactivate)
            button->GetGameObject()->SetActive(false);
        else
            button->SetEnabled(false);
        EXPECT_FALSE(button->busy);
        EXPECT_EQ(0, button->targetSprite->get_spriteIndex()) << "the normal look";
        EXPECT_EQ((TE::Vector3{1, 1, 1}), button->GetTransform()->GetLocalScale()) << "and scale";
        // Gives the old press a frame in which it could still act while the button is off.
        Frame();
        if (deactivate)
            button->GetGameObject()->SetActive(true);
        else
            button->SetEnabled(true);
        // Drops the old press's entries, so anything it fired later would show up in the next
        // comparison.
        TakeButtonLog();
        Replay(Script("1 touch 1 0 50 50\n2 touch 1 3 50 50\n"), 40);
        // The 0.02 s tween ends in frame 3, by which time the finger is already up. So started is
        // followed by no held event, and the tween back runs from frame 3 to the click in frame 5.
        EXPECT_EQ(Log({"started 1 @3", "message 0 @5", "ended 0 @5", "clicked 0 @5"}), TakeButtonLog())
            << "the next press works, and the old one fires nothing";
        EXPECT_FALSE(button->busy);
        TE::Object::DestroyImmediate(button->GetGameObject());
        buttons.clear();
    }
}

// Three frames give started, held, held, message, ended and clicked. Only the start of an entry is
// compared, which leaves the frame numbers out.
TEST_F(pnroButtonTests, TheMouseDrivesAPressWithoutMultiTouch)
{
    platform.multiTouchEnabled = false;
    pnroButton* button = NewButton("button", 50, 50, [](pnroButton* b) { b->pressedScale = 1.0f; });
    MouseButton(true, 50, 50);
    Frame();
    Frame();
    MouseButton(false, 50, 50);
    Frame();
    const Log log = TakeButtonLog();
    ASSERT_EQ(6u, log.size());
    EXPECT_EQ("started 1", log[0].substr(0, 9));
    EXPECT_EQ("held 1", log[2].substr(0, 6));
    EXPECT_EQ("message 0", log[3].substr(0, 9));
    EXPECT_EQ("clicked 0", log[5].substr(0, 9));
    EXPECT_TRUE(button->busy) << "the clicked look holds for its time";
}

TEST_F(pnroButtonTests, SetUpFindsItsCameraSpriteAndColliderOnce)
{
    // The nearest camera up the hierarchy.
    TE::Camera* parentCamera = NewEngineCamera("parent camera");
    // The camera is taken away and the button put under the parent camera, so set-up has to search
    // upwards.
    pnroButton* child = NewButton("child", 50, 50, [&](pnroButton* b) {
        Tarnix::Collector::StoreReference(&b->viewCamera, static_cast<TE::Camera*>(nullptr));
        b->GetTransform()->SetParent(parentCamera->GetTransform());
        Tarnix::Collector::StoreReference(&b->normalSpriteName, Text("no such look"));
    });
    EXPECT_EQ(parentCamera, child->viewCamera);
    EXPECT_EQ(1, child->pressedSpriteIndex);
    EXPECT_EQ(0, child->normalSpriteIndex) << "a name the collection lacks is entry 0";

    // No collider: a box of the engine's x and y size, 0.2 deep; made once.
    pnroButton* boxed = NewButton("boxed", 150, 50);
    // Without its collider the first SetUp has to add a box, and the second has to find that one
    // instead of adding another.
    TE::Object::DestroyImmediate(boxed->GetComponent<ColliderDouble>());
    boxed->SetUp();
    boxed->SetUp();
    EXPECT_EQ(1u, boxed->GetComponents<ColliderDouble>()->GetLength());
    EXPECT_EQ((TE::Vector3{3, 4, 0.2f}), boxed->GetComponent<ColliderDouble>()->size);

    // A null name raises, unlike an unknown one, which falls back to entry 0.
    Tarnix::Collector::StoreReference(&boxed->pressedSpriteName, static_cast<Tarnix::String*>(nullptr));
    EXPECT_NE(std::string::npos, Raised([&] { boxed->ResolveSpriteIndices(); }).find("NullReferenceException")) << "a name that is none";
}

// With no physics calls there is no hit to report, so a touch on the button starts nothing.
TEST_F(pnroButtonTests, WithoutPhysicsNothingPresses)
{
    NewButton("button", 50, 50);
    SetButtonPhysicsCalls(nullptr);
    Replay(Script("1 touch 0 0 50 50\n"), 2);
    EXPECT_EQ(Log(), TakeButtonLog());
}

// The held event destroys the button inside its own step. The press must end there: the release in
// frame 3 adds no click, and no error is logged.
TEST_F(pnroButtonTests, AButtonDestroyedByItsOwnEventEndsThePress)
{
    pnroButton* button = NewButton("button", 50, 50, [](pnroButton* b) { b->pressedScale = 1.0f; });
    // Fetched beforehand, as the button may not be asked for its object once destroyed.
    TE::GameObject* object = button->GetGameObject();
    OnNextButtonEvent("held", [object] { TE::Object::DestroyImmediate(object); });
    Replay(Script("1 touch 0 0 50 50\n3 touch 0 3 50 50\n"), 2);
    EXPECT_FALSE(Alive(object));
    EXPECT_EQ(Log({"started 1 @1", "held 1 @1"}), TakeButtonLog());
    EXPECT_EQ(std::vector<std::string>(), Errors());
}
} // namespace PennaroButtonTest
