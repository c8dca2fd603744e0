// Scrollbars and sliders over real rect transforms: stepped and whole-number values, the handle
// and fill anchors in every direction (also after a direction change that moves the layout),
// drags that keep their grip, presses that jump or page once per frame while held, arrow keys
// along and across the bar, and a value listener that destroys the bar mid-repeat.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/UI/ControlTestFixture.h"
#include "Scripts/Engine/UI/EventData.h"
#include "Scripts/Engine/UI/Image.h"
#include "Scripts/Engine/UI/Scrollbar.h"
#include "Scripts/Engine/UI/SelectableTestScripts.h"
#include "Scripts/Engine/UI/Slider.h"
#include "TestSupport/ScriptKits/ScriptKitTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace CanvasUI;
namespace TE = TrelmEngine;
using CanvasUITest::ClickCounter;
using Strings = std::vector<std::string>;

class BarFixture : public CanvasUITest::ControlFixture
{
protected:
    void Listen(TE::GameObject* object, BarValueEvent* event) { event->Subscribe(Recorder(object)->FloatAction()); }
    // A slider 200 x 20 with a fill and a 20-wide handle, each in an area filling the slider.
    Slider* NewSlider(float max = 1.0f, bool wholeNumbers = false)
    {
        TE::GameObject* object = Track("Slider", {200.0f, 20.0f});
        TE::GameObject* fill = Stretched("Fill", Stretched("Fill Area", object));
        TE::GameObject* handle = Stretched("Handle", Stretched("Handle Slide Area", object));
        Rect(handle)->SetSizeDelta({20.0f, 0.0f});
        auto* slider = object->AddComponent<Slider>();
        slider->SetFillRect(Rect(fill));
        slider->SetHandleRect(Rect(handle));
        slider->SetMaxValue(max);
        slider->SetWholeNumbers(wholeNumbers);
        Listen(object, slider->GetOnValueChanged());
        return slider;
    }
};

using ScrollbarTests = BarFixture;
using SliderTests = BarFixture;

TEST_F(ScrollbarTests, StepsRoundTheRawValueHalvesToEven)
{
    Scrollbar* bar = NewScrollbar();
    struct Case
    {
        int32_t steps;
        float raw;
        float value;
        float stepSize;
    };
    for (const Case& c : {Case{5, 0.3f, 0.25f, 0.25f}, Case{5, 0.375f, 0.5f, 0.25f}, Case{5, 0.125f, 0.0f, 0.25f}, Case{0, 0.3f, 0.3f, 0.1f},
                          Case{1, 0.3f, 0.3f, 0.1f}, Case{5, 1.4f, 1.5f, 0.25f}})
    {
        bar->SetNumberOfSteps(c.steps);
        bar->SetValueWithoutNotify(c.raw);
        EXPECT_FLOAT_EQ(c.value, bar->GetValue()) << c.steps << " steps, raw " << c.raw;
        EXPECT_FLOAT_EQ(c.stepSize, bar->GetStepSize()) << c.steps << " steps";
    }
    ScriptKitTest::Take();
    // New steps re-apply the raw value: an event when it lies off the new steps, none on one.
    bar->SetNumberOfSteps(0);
    bar->SetValueWithoutNotify(0.3f);
    bar->SetNumberOfSteps(5);
    EXPECT_EQ(Strings{"0.25"}, ScriptKitTest::Take());
    bar->SetNumberOfSteps(0);
    bar->SetValueWithoutNotify(0.5f);
    bar->SetNumberOfSteps(5);
    EXPECT_TRUE(ScriptKitTest::Take().empty());
    // The old raw value is compared with the new stepped one: from off a step, a change within
    // the step still notifies, with the unchanged stepped value; from on a step it does not.
    bar->SetValueWithoutNotify(0.3f);
    bar->SetValue(0.26f);
    EXPECT_EQ(Strings{"0.25"}, ScriptKitTest::Take());
    bar->SetValueWithoutNotify(0.5f);
    bar->SetValue(0.55f);
    EXPECT_TRUE(ScriptKitTest::Take().empty());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ScrollbarTests, TheHandleCoversSizeAtTheClampedValueInEachDirection)
{
    Scrollbar* bar = NewScrollbar();
    TE::RectTransform* handle = bar->GetHandleRect();
    struct Case
    {
        BarDirection direction;
        float value;
        const char* along;
    };
    for (const Case& c : {Case{BarDirection::LeftToRight, 0.9f, "0.72 0.92"}, Case{BarDirection::RightToLeft, 0.9f, "0.08 0.28"},
                          Case{BarDirection::BottomToTop, 0.9f, "0.72 0.92"}, Case{BarDirection::TopToBottom, 0.9f, "0.08 0.28"},
                          Case{BarDirection::LeftToRight, 1.4f, "0.80 1.00"}, Case{BarDirection::RightToLeft, -0.5f, "0.80 1.00"}})
    {
        bar->SetDirection(c.direction);
        bar->SetValue(c.value);
        const int32_t axis = BarAxis(c.direction);
        EXPECT_EQ(c.along, Anchors(handle, axis)) << static_cast<int>(c.direction) << " at " << c.value;
        EXPECT_EQ("0.00 1.00", Anchors(handle, 1 - axis));
    }
    EXPECT_FLOAT_EQ(-0.5f, bar->GetValue()) << "stored unclamped";
    ScriptKitTest::Take();
    bar->SetSize(3.0f);
    EXPECT_FLOAT_EQ(1.0f, bar->GetSize());
}

// A press right of the handle pages up once at once and once per frame's end until the handle
// reaches the pointer; the release ends it, a press left of the handle pages down.
TEST_F(ScrollbarTests, APressOutsideTheHandlePagesOncePerFrameWhileHeld)
{
    Scrollbar* bar = NewScrollbar();
    UIPointerEventData* press = Pointer({90.0f, 10.0f});
    bar->OnPointerDown(press);
    EXPECT_EQ(Strings{"0.20"}, ScriptKitTest::Take());
    for (const char* expected : {"0.40", "0.60", "0.80", "1.00"})
    {
        EndOfFrame();
        EXPECT_EQ(Strings{expected}, ScriptKitTest::Take());
    }
    EndOfFrame();
    EXPECT_TRUE(ScriptKitTest::Take().empty()) << "the handle holds the pointer";
    bar->OnPointerUp(press);
    EndOfFrame();

    UIPointerEventData* left = Pointer({10.0f, 10.0f});
    bar->OnPointerDown(left);
    EndOfFrame();
    EXPECT_EQ((Strings{"0.80", "0.60"}), ScriptKitTest::Take());
    bar->OnPointerUp(left);
    EndOfFrame();
    EndOfFrame();
    EXPECT_TRUE(ScriptKitTest::Take().empty()) << "released";

    // A drag start ends the repeat too; other buttons never start one.
    bar->OnPointerDown(left);
    bar->OnBeginDrag(left);
    EndOfFrame();
    EXPECT_EQ(Strings{"0.40"}, ScriptKitTest::Take());
    left->button = PointerButton::Right;
    bar->OnPointerDown(left);
    EndOfFrame();
    EXPECT_TRUE(ScriptKitTest::Take().empty());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ScrollbarTests, AListenerThatDestroysTheBarEndsTheRepeat)
{
    Scrollbar* bar = NewScrollbar();
    TE::GameObject* object = bar->GetGameObject();
    Tarnix::Collector::StoreReference(&object->GetComponent<ClickCounter>()->destroyOnValue, object);
    bar->OnPointerDown(Pointer({90.0f, 10.0f}));
    EXPECT_EQ(Strings{"0.20"}, ScriptKitTest::Take());
    EXPECT_FALSE(IsAlive(bar));
    EndOfFrame();
    EXPECT_TRUE(ScriptKitTest::Take().empty());
    EXPECT_TRUE(Errors().empty());
}

// The handle keeps the point it was gripped at: a drag moves its corner with the pointer over
// the track's free length; a full-length handle cannot be dragged.
TEST_F(ScrollbarTests, ADragMovesTheHandleFromItsGrip)
{
    Scrollbar* bar = NewScrollbar();
    UIPointerEventData* drag = Pointer({14.0f, 10.0f});
    bar->OnPotentialDrag(drag);
    EXPECT_FALSE(drag->applyDragThreshold);
    bar->OnBeginDrag(drag);
    drag->position = {54.0f, 10.0f};
    bar->OnDrag(drag);
    EXPECT_EQ(Strings{"0.50"}, ScriptKitTest::Take());
    EXPECT_EQ("0.40 0.60", Anchors(bar->GetHandleRect(), 0));
    drag->position = {500.0f, 10.0f};
    bar->OnDrag(drag);
    EXPECT_FLOAT_EQ(1.0f, bar->GetValue());
    bar->SetDirection(BarDirection::RightToLeft);
    drag->position = {24.0f, 10.0f};
    bar->OnDrag(drag);
    EXPECT_FLOAT_EQ(0.875f, bar->GetValue()) << "the corner at 10 of 80 from the right end";
    ScriptKitTest::Take();
    bar->SetSize(1.0f);
    drag->position = {60.0f, 10.0f};
    bar->OnDrag(drag);
    EXPECT_TRUE(ScriptKitTest::Take().empty());
}

TEST_F(SliderTests, WholeNumbersRoundSetsAndDrags)
{
    Slider* slider = NewSlider(10.0f, true);
    struct Case
    {
        float input;
        float stored;
    };
    for (const Case& c : {Case{2.5f, 2.0f}, Case{3.5f, 4.0f}, Case{-3.0f, 0.0f}, Case{12.0f, 10.0f}, Case{6.49f, 6.0f}})
    {
        slider->SetValue(c.input);
        EXPECT_EQ(c.stored, slider->GetValue()) << c.input;
    }
    ScriptKitTest::Take();
    // A press on the track jumps to it; a drag rounds to whole numbers on the way.
    UIPointerEventData* press = Pointer({143.0f, 10.0f});
    slider->OnPointerDown(press);
    EXPECT_EQ(7.0f, slider->GetValue());
    press->position = {150.0f, 10.0f};
    slider->OnDrag(press);
    EXPECT_EQ(8.0f, slider->GetValue()) << "7.5 to the even 8";
    press->position = {155.0f, 10.0f};
    slider->OnDrag(press);
    EXPECT_EQ((Strings{"7.00", "8.00"}), ScriptKitTest::Take()) << "the same whole number again raises nothing";
    EXPECT_EQ("0.00 0.80", Anchors(slider->GetFillRect(), 0));
    EXPECT_EQ("0.80 0.80", Anchors(slider->GetHandleRect(), 0));
}

TEST_F(SliderTests, APressOnTheHandleKeepsItsGrip)
{
    Slider* slider = NewSlider(10.0f);
    slider->SetValue(5.0f);
    ScriptKitTest::Take();
    UIPointerEventData* press = Pointer({105.0f, 10.0f});
    slider->OnPointerDown(press);
    EXPECT_TRUE(ScriptKitTest::Take().empty());
    press->position = {125.0f, 10.0f};
    slider->OnDrag(press);
    EXPECT_FLOAT_EQ(6.0f, slider->GetValue());
    // An empty range reads 0 normalized and keeps its one value.
    slider->SetMinValue(10.0f);
    EXPECT_EQ(0.0f, slider->GetNormalizedValue());
    EXPECT_EQ(10.0f, slider->GetValue());
}

// Each direction puts the fill and the handle on its axis from its own end, whether set alone or
// with the layout swapped and mirrored to match (the slider's own size follows the axis): the
// mirror of the children must not undo the visuals the new direction drew.
TEST_F(SliderTests, DirectionsMirrorTheFillAndTheHandle)
{
    struct Case
    {
        BarDirection direction;
        const char* fill;
        const char* handle;
    };
    for (const Case& c : {Case{BarDirection::LeftToRight, "0.00 0.25", "0.25 0.25"}, Case{BarDirection::RightToLeft, "0.75 1.00", "0.75 0.75"},
                          Case{BarDirection::BottomToTop, "0.00 0.25", "0.25 0.25"}, Case{BarDirection::TopToBottom, "0.75 1.00", "0.75 0.75"}})
    {
        for (bool withLayout : {false, true})
        {
            Slider* slider = NewSlider();
            slider->SetValue(0.25f);
            slider->SetDirection(c.direction, withLayout);
            const int32_t axis = BarAxis(c.direction);
            const std::string label = std::to_string(static_cast<int>(c.direction)) + (withLayout ? " with layout" : "");
            EXPECT_EQ(c.fill, Anchors(slider->GetFillRect(), axis)) << label;
            EXPECT_EQ("0.00 1.00", Anchors(slider->GetFillRect(), 1 - axis)) << label;
            EXPECT_EQ(c.handle, Anchors(slider->GetHandleRect(), axis)) << label;
            EXPECT_EQ("0.00 1.00", Anchors(slider->GetHandleRect(), 1 - axis)) << label;
            if (withLayout)
                EXPECT_EQ(axis == 0 ? 200.0f : 20.0f, Rect(slider)->GetSizeDelta().x) << label;
            TE::Object::DestroyImmediate(slider->GetGameObject());
        }
    }
    // A filled image shows the value by its amount and keeps the full anchors.
    Slider* slider = NewSlider();
    auto* image = slider->GetFillRect()->GetGameObject()->AddComponent<Image>();
    image->SetType(ImageType::Filled);
    slider->SetFillRect(nullptr);
    slider->SetFillRect(Rect(image));
    slider->SetValue(0.4f);
    EXPECT_FLOAT_EQ(0.4f, image->GetFillAmount());
    EXPECT_EQ("0.00 1.00", Anchors(slider->GetFillRect(), 0));
    // The slider's own rect is refused as fill or handle.
    slider->SetHandleRect(Rect(slider));
    EXPECT_EQ(nullptr, slider->GetHandleRect());
}

// Keys along the bar step the value by the step size (a tenth of the range, 1 with whole
// numbers; a scrollbar's step or a tenth) towards the way it grows; keys across it, and every key
// on a control that is not interactable, navigate instead.
TEST_F(SliderTests, KeysAlongTheBarStepTheValue)
{
    Slider* slider = NewSlider(10.0f);
    Slider* whole = NewSlider(10.0f, true);
    Scrollbar* bar = NewScrollbar();
    Scrollbar* stepped = NewScrollbar();
    stepped->SetNumberOfSteps(5);
    whole->SetDirection(BarDirection::RightToLeft);
    bar->SetDirection(BarDirection::TopToBottom);
    stepped->SetDirection(BarDirection::BottomToTop);
    ScriptKitTest::Take();
    struct Case
    {
        Selectable* control;
        NavigationDirection key;
        const char* event;
    };
    const Case cases[] = {
        {slider, NavigationDirection::Right, "1.00"}, {slider, NavigationDirection::Right, "2.00"}, {slider, NavigationDirection::Left, "1.00"},
        {slider, NavigationDirection::Up, nullptr},   {whole, NavigationDirection::Left, "1.00"},   {whole, NavigationDirection::Right, "0.00"},
        {bar, NavigationDirection::Down, "0.10"},     {bar, NavigationDirection::Left, nullptr},    {stepped, NavigationDirection::Up, "0.25"},
        {stepped, NavigationDirection::Down, "0.00"}, {stepped, NavigationDirection::Down, nullptr}, {stepped, NavigationDirection::None, nullptr},
    };
    for (const Case& c : cases)
    {
        c.control->OnMove(Key(c.key));
        EXPECT_EQ(c.event != nullptr ? Strings{c.event} : Strings{}, ScriptKitTest::Take())
            << Tarnix::Utf8Of(c.control->GetName()) << " key " << static_cast<int>(c.key);
    }
    slider->SetInteractable(false);
    slider->OnMove(Key(NavigationDirection::Right));
    EXPECT_EQ(1.0f, slider->GetValue());
    EXPECT_TRUE(ScriptKitTest::Take().empty());
    EXPECT_TRUE(Errors().empty());
}

// An animation writes the value unclamped and without the visuals: the slider clamps it,
// redraws and reports the change it sees.
TEST_F(SliderTests, AnAnimatedValueIsClampedShownAndReported)
{
    Slider* slider = NewSlider(10.0f);
    slider->m_RawValue = 14.0f;
    slider->OnDidApplyAnimationProperties();
    EXPECT_EQ(10.0f, slider->GetValue());
    EXPECT_EQ("0.00 1.00", Anchors(slider->GetFillRect(), 0));
    EXPECT_EQ(Strings{"10.00"}, ScriptKitTest::Take());
    slider->OnDidApplyAnimationProperties();
    EXPECT_TRUE(ScriptKitTest::Take().empty()) << "nothing changed since";
}
} // namespace
