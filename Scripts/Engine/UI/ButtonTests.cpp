// The button: a click through the event system, clicks of other buttons, the submit's pressed
// look returning after the fade on unscaled time and what a listener that turns the button off
// leaves; and the transition values (selection colours' equality, the colour and float tweens).
#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/Collector.h"
#include "Runtime/Input/TimeManager.h"
#include "Scripts/Engine/UI/Button.h"
#include "Scripts/Engine/UI/EventData.h"
#include "Scripts/Engine/UI/EventTestFixture.h"
#include "Scripts/Engine/UI/GraphicTestFixture.h"
#include "Scripts/Engine/UI/GraphicTestScripts.h"
#include "Scripts/Engine/UI/SelectableTestScripts.h"
#include "Scripts/Engine/UI/TweenedColor.h"
#include "Scripts/Engine/UI/TweenedFloat.h"
#include "Scripts/Engine/UIModule/Canvas.h"
#include "Scripts/Engine/UIModule/CanvasRenderer.h"
#include "TestSupport/ScriptKits/ScriptKitTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace CanvasUI;
namespace TE = TrelmEngine;
using CanvasUITest::ClickCounter;
using Strings = std::vector<std::string>;

// The normal tint: the start of the fade to pressed and the colour the button must settle on.
const TE::Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

// The tolerance absorbs rounding in the fades but is far below one step of an 8-bit channel, 1/255
// or about 0.0039, so neighbouring Color32 values still differ.
bool Same(TE::Color a, TE::Color b)
{
    return std::fabs(a.r - b.r) < 1e-5f && std::fabs(a.g - b.g) < 1e-5f && std::fabs(a.b - b.b) < 1e-5f && std::fabs(a.a - b.a) < 1e-5f;
}

// The counter sits on the button's own object and writes "click" to the log that
// ScriptKitTest::Take returns and empties.
ClickCounter* ListenTo(Button* button)
{
    auto* counter = button->GetGameObject()->AddComponent<ClickCounter>();
    button->GetOnClick()->Subscribe(counter->CountAction());
    return counter;
}

class ButtonClickTests : public CanvasUITest::EventTestFixture
{
};

// A press and release over the button through the standalone module clicks it once.
TEST_F(ButtonClickTests, AClickThroughTheEventSystemInvokesOnClickOnce)
{
    StartSystem();
    Frame();
    auto* button = NewComponent<Button>("button");
    ListenTo(button);
    Hits({button->GetGameObject()});
    input->mousePosition = {20.0f, 20.0f};
    // Press and release go in separate frames so that the log can be read between them: the click
    // belongs to the release.
    input->mouseDown = input->mouseHeld = true;
    Frame();
    EXPECT_TRUE(ScriptKitTest::Take().empty()) << "nothing on the press";
    EXPECT_TRUE(button->isPointerDown);
    input->mouseUp = true;
    input->mouseHeld = false;
    Frame();
    EXPECT_EQ(Strings{"click"}, ScriptKitTest::Take());
    // The pointer has not moved off the button, so this also expects the selected state to win
    // over the highlighted one.
    EXPECT_EQ(SelectableState::Selected, button->CurrentState()) << "the press selected it";

    // These events go straight to the handler, which tests its button filter without the input
    // module.
    for (PointerButton other : {PointerButton::Right, PointerButton::Middle})
    {
        UIPointerEventData* data = UIPointerEventData::New(system);
        data->button = other;
        button->OnPointerClick(data);
    }
    EXPECT_TRUE(ScriptKitTest::Take().empty()) << "only the left button clicks";
    EXPECT_TRUE(Errors().empty());
}

class ButtonSubmitTests : public CanvasUITest::GraphicFixture
{
protected:
    Button* TintedButton(float fadeDuration)
    {
        TE::GameObject* object = NewGraphic(NewCanvas()->GetGameObject())->GetGameObject();
        auto* button = object->AddComponent<Button>();
        // The colours are edited in a local value and handed back through SetColors, leaving the
        // other fields at their defaults.
        SelectionColors colors = button->GetColors();
        colors.m_FadeDuration = fadeDuration;
        button->SetColors(colors);
        return button;
    }
    // The tint is read from the canvas renderer, where the transition shows it.
    static TE::Color Shown(Button* button) { return button->GetTargetGraphic()->GetCanvasRenderer()->GetColor(); }
    // The default pressed tint, 200/255 or about 0.784 in red, green and blue.
    const TE::Color pressed = TE::ToColor(TE::Color32{200, 200, 200, 255});
};

// The pressed look is reached within the fade and the normal one comes back once the fade
// duration has passed on the unscaled clock, with the time scale at 0.
TEST_F(ButtonSubmitTests, ASubmitShowsThePressedColourAndReturnsAfterTheFade)
{
    Button* button = TintedButton(0.1f);
    ListenTo(button);
    // With scaled time stopped, a fade or a wait that used the scaled clock would never advance
    // and the later checks would fail.
    time->SetTimeScale(0.0f);
    // Gives the clock a delta of 0.05 before the submit, because the fade takes its first step
    // inside OnSubmit.
    Frame(0.05);
    button->OnSubmit(nullptr);
    EXPECT_EQ(Strings{"click"}, ScriptKitTest::Take());
    // 0.05 of 0.1 is half the fade: about 0.892 between white at 1 and pressed at 0.784.
    EXPECT_TRUE(Same(TE::Color::Lerp(kWhite, pressed, 0.5f), Shown(button))) << "the fade's first step";
    Frame(0.05);
    EXPECT_TRUE(Same(pressed, Shown(button)));
    // The routine has counted 0.10 by now, so this frame ends the wait and the fade back has
    // already taken a step. The next frame completes it.
    Frame(0.05);
    EXPECT_FALSE(Same(pressed, Shown(button))) << "the fade duration passed: back towards normal";
    Frame(0.05);
    EXPECT_TRUE(Same(kWhite, Shown(button)));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ButtonSubmitTests, ASubmitWithoutFadeRestoresTheStateAtOnce)
{
    Button* button = TintedButton(0.0f);
    ListenTo(button);
    // Makes the state to return to the highlighted one, so the test can tell the button's current
    // state from a fixed return to normal.
    button->isPointerInside = true;
    button->OnSubmit(nullptr);
    EXPECT_EQ(Strings{"click"}, ScriptKitTest::Take());
    EXPECT_TRUE(Same(TE::ToColor(TE::Color32{245, 245, 245, 255}), Shown(button))) << "the highlighted state, in the same call";
}

// A listener that disables, locks or destroys the button still got its click; the pressed look
// and its routine are skipped.
TEST_F(ButtonSubmitTests, AListenerThatTurnsTheButtonOffSkipsThePressedLook)
{
    // The ways are 0 for disable, 1 for lock (not interactable) and 2 for destroy; a new button is
    // used for each.
    for (int way = 0; way < 3; ++way)
    {
        Button* button = TintedButton(0.1f);
        ClickCounter* counter = ListenTo(button);
        // The counter acts on the button stored in the chosen field when the click reaches it.
        Tarnix::Collector::Store(way == 0 ? &counter->disable : way == 1 ? &counter->lock : &counter->destroy, button);
        Frame(0.05);
        button->OnSubmit(nullptr);
        EXPECT_EQ(Strings{"click"}, ScriptKitTest::Take()) << way;
        // A destroyed button has no renderer left to read a colour from.
        if (way == 2)
        {
            EXPECT_TRUE(button->IsDestroyed());
            continue;
        }
        // Four frames of 0.05 cover twice the fade. If the pressed look did start, the check at
        // frame 0 would see it half way and the one at frame 1 would see it complete and fail.
        for (int frame = 0; frame < 4; ++frame)
        {
            EXPECT_FALSE(Same(pressed, Shown(button))) << way << " frame " << frame;
            Frame(0.05);
        }
    }
    EXPECT_TRUE(Errors().empty());
    EXPECT_TRUE(Exceptions().empty());
}

TEST_F(ButtonSubmitTests, ASubmitOnAnInactiveButtonDoesNothing)
{
    Button* button = TintedButton(0.1f);
    ListenTo(button);
    button->SetInteractable(false);
    button->OnSubmit(nullptr);
    // Interactable again, so that the second submit is stopped by the disabled component alone.
    button->SetInteractable(true);
    button->SetEnabled(false);
    button->OnSubmit(nullptr);
    EXPECT_TRUE(ScriptKitTest::Take().empty());
}

class TransitionValueTests : public ScriptKitTest::ScriptKitFixture
{
protected:
    void SetUp() override
    {
        ScriptKitFixture::SetUp();
        counter = NewComponent<ClickCounter>("listener");
        // Discards anything logged while the listener was created, so a test's expected list
        // starts empty.
        ScriptKitTest::Take();
    }
    ClickCounter* counter = nullptr;
};

TEST_F(TransitionValueTests, SelectionColorsCompareByTheirSevenFields)
{
    const SelectionColors a = SelectionColors::GetDefaultColorBlock();
    SelectionColors b = SelectionColors::GetDefaultColorBlock();
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a.Equals(Tarnix::Box(SelectionColors::StaticClass(), &b)));
    // One field is changed at a time and b is reset from a in between, so each inequality rests on
    // a single field.
    b.m_FadeDuration = 0.2f;
    EXPECT_TRUE(a != b) << "the fade duration alone differs";
    b = a;
    b.m_ColorMultiplier = 1.5f;
    EXPECT_FALSE(a == b);
    b = a;
    b.m_DisabledColor.a = 0.5f;
    EXPECT_FALSE(a == b);
    // Equals must check the boxed type before it reads the fields, and must answer false for null
    // instead of raising.
    TE::Color white = kWhite;
    EXPECT_FALSE(a.Equals(Tarnix::Box(TE::Color::StaticClass(), &white))) << "a box of another type";
    EXPECT_FALSE(a.Equals(static_cast<Tarnix::Object*>(nullptr)));
    EXPECT_TRUE(Same(TE::ToColor(TE::Color32{200, 200, 200, 128}), a.m_DisabledColor));
    EXPECT_FLOAT_EQ(0.1f, a.m_FadeDuration);
}

// Fractions are clamped; AlphaOnly keeps the start's red, green and blue, RgbOnly its alpha;
// without a listener there is no target and nothing runs.
TEST_F(TransitionValueTests, TweensLerpTheirValuesByMode)
{
    TweenedColor color{};
    color.m_StartColor = {1.0f, 0.0f, 0.0f, 0.0f};
    color.m_TargetColor = {0.0f, 0.0f, 1.0f, 1.0f};
    EXPECT_FALSE(color.HasTarget());
    // No listener yet: the expected list below has no entry for this call.
    color.AdvanceTween(0.5f);
    color.AddChangedListener(counter->ColorAction());
    ASSERT_TRUE(color.HasTarget());
    for (ColorFadeMode mode : {ColorFadeMode::All, ColorFadeMode::RgbOnly, ColorFadeMode::AlphaOnly})
    {
        // Half way from (1, 0, 0, 0) to (0, 0, 1, 1): All gives (0.5, 0, 0.5, 0.5), RgbOnly keeps
        // alpha at 0, and AlphaOnly keeps (1, 0, 0) with alpha 0.5.
        color.m_TweenMode = mode;
        color.AdvanceTween(0.5f);
    }
    color.m_TweenMode = ColorFadeMode::All;
    // 2 is clamped to 1 and gives the target colour; -1 is clamped to 0 and gives the start
    // colour.
    color.AdvanceTween(2.0f);
    color.AdvanceTween(-1.0f);
    EXPECT_EQ((Strings{"0.50 0.00 0.50 0.50", "0.50 0.00 0.50 0.00", "1.00 0.00 0.00 0.50", "0.00 0.00 1.00 1.00", "1.00 0.00 0.00 0.00"}),
              ScriptKitTest::Take());

    TweenedFloat value{};
    value.m_StartValue = 2.0f;
    value.m_TargetValue = 4.0f;
    value.AdvanceTween(0.5f);
    value.AddChangedListener(counter->FloatAction());
    // From 2 to 4, a fraction of 0.25 gives 2 + 2 * 0.25 = 2.5, while 1.5 and -0.5 stop at the
    // ends, 4 and 2.
    for (float fraction : {0.25f, 1.5f, -0.5f})
        value.AdvanceTween(fraction);
    EXPECT_EQ((Strings{"2.50", "4.00", "2.00"}), ScriptKitTest::Take());
}
} // namespace
