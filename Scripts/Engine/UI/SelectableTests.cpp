// Selectables over real canvases and canvas renderers: the state precedence, the tint of each
// state with the multiplier and its fade, the registry's lazy compaction and growth, canvas
// groups, the pointer and selection handlers with the event system, and navigation (explicit
// neighbours and the automatic search's score).
#include "Modules/UI/CanvasGroup.h"
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Engine/Core/Sprite.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/UI/EventData.h"
#include "Scripts/Engine/UI/EventSystem.h"
#include "Scripts/Engine/UI/EventTestScripts.h"
#include "Scripts/Engine/UI/GraphicTestFixture.h"
#include "Scripts/Engine/UI/GraphicTestScripts.h"
#include "Scripts/Engine/UI/Image.h"
#include "Scripts/Engine/UI/Selectable.h"
#include "Scripts/Engine/UIModule/Canvas.h"
#include "Scripts/Engine/UIModule/CanvasGroup.h"
#include "Scripts/Engine/UIModule/CanvasRenderer.h"

#include "TestSupport/ScriptKits/ScriptKitTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace CanvasUI;
namespace TE = TrelmEngine;
using CanvasUITest::TestGraphic;

void ExpectColor(TE::Color expected, TE::Color actual, const char* what)
{
    EXPECT_NEAR(expected.r, actual.r, 1e-5f) << what;
    EXPECT_NEAR(expected.g, actual.g, 1e-5f) << what;
    EXPECT_NEAR(expected.b, actual.b, 1e-5f) << what;
    EXPECT_NEAR(expected.a, actual.a, 1e-5f) << what;
}

class SelectableTests : public CanvasUITest::GraphicFixture
{
protected:
    void SetUp() override
    {
        GraphicFixture::SetUp();
        // The registry is process-wide: each test starts with an empty one of the first size.
        Tarnix::Collector::Store(&Selectable::s_Selectables, static_cast<Selectable::SelectableArray*>(nullptr));
        Selectable::s_SelectableCount = 0;
        Selectable::s_IsDirty = false;
    }

    // A selectable over a test graphic (its target) under a canvas.
    Selectable* Tinted()
    {
        TestGraphic* graphic = NewGraphic(NewCanvas()->GetGameObject());
        return graphic->GetGameObject()->AddComponent<Selectable>();
    }
    // A selectable of the size on its own rect-transform object, placed at (x, y).
    Selectable* Placed(float x, float y, float width = 0.0f, float height = 0.0f)
    {
        TE::GameObject* object = RectObject("Placed", nullptr);
        auto* rect = static_cast<TE::RectTransform*>(object->GetTransform());
        rect->SetSizeDelta({width, height});
        rect->SetLocalPosition({x, y, 0.0f});
        return object->AddComponent<Selectable>();
    }
    EventSystem* NewEventSystem() { return NewComponent<EventSystem>("events"); }
    static UIPointerEventData* Pointer(EventSystem* system, PointerButton button)
    {
        UIPointerEventData* data = UIPointerEventData::New(system);
        data->button = button;
        return data;
    }
    static std::vector<Selectable*> Registered()
    {
        Selectable::SelectableArray* all = Selectable::GetAllSelectablesArray();
        return {all->begin(), all->end()};
    }
};

TEST_F(SelectableTests, TheCurrentStateFollowsItsPrecedence)
{
    Selectable* selectable = Placed(0.0f, 0.0f);
    struct Row
    {
        bool interactable, groupsAllow, down, selected, inside;
        SelectableState expected;
    };
    const Row kRows[] = {
        {false, true, true, true, true, SelectableState::Disabled},
        {true, false, true, true, true, SelectableState::Disabled},
        {true, true, true, true, true, SelectableState::Pressed},
        {true, true, false, true, true, SelectableState::Selected},
        {true, true, false, false, true, SelectableState::Highlighted},
        {true, true, false, false, false, SelectableState::Normal},
    };
    for (const Row& row : kRows)
    {
        selectable->m_Interactable = row.interactable;
        selectable->m_GroupsAllowInteraction = row.groupsAllow;
        selectable->isPointerDown = row.down;
        selectable->hasSelection = row.selected;
        selectable->isPointerInside = row.inside;
        EXPECT_EQ(row.expected, selectable->CurrentState()) << static_cast<int>(row.expected);
        EXPECT_EQ(row.expected == SelectableState::Highlighted, selectable->IsHighlighted());
        EXPECT_EQ(row.expected == SelectableState::Pressed, selectable->IsPressed());
    }
}

// Each state tints the target to its colour times the multiplier; a value outside the five
// tints opaque black (times the multiplier too).
TEST_F(SelectableTests, EachStateTintsItsColourTimesTheMultiplier)
{
    Selectable* selectable = Tinted();
    TE::CanvasRenderer* renderer = selectable->GetTargetGraphic()->GetCanvasRenderer();
    ASSERT_NE(nullptr, renderer) << "Awake took the object's graphic as the target";
    SelectionColors colors = SelectionColors::GetDefaultColorBlock();
    colors.m_NormalColor = {0.1f, 0.1f, 0.1f, 0.1f};
    colors.m_HighlightedColor = {0.2f, 0.1f, 0.1f, 0.1f};
    colors.m_PressedColor = {0.1f, 0.2f, 0.1f, 0.1f};
    colors.m_SelectedColor = {0.1f, 0.1f, 0.2f, 0.1f};
    colors.m_DisabledColor = {0.1f, 0.1f, 0.1f, 0.2f};
    colors.m_ColorMultiplier = 2.0f;
    selectable->SetColors(colors);
    const std::pair<SelectableState, TE::Color> kRows[] = {
        {SelectableState::Normal, {0.2f, 0.2f, 0.2f, 0.2f}},
        {SelectableState::Highlighted, {0.4f, 0.2f, 0.2f, 0.2f}},
        {SelectableState::Pressed, {0.2f, 0.4f, 0.2f, 0.2f}},
        {SelectableState::Selected, {0.2f, 0.2f, 0.4f, 0.2f}},
        {SelectableState::Disabled, {0.2f, 0.2f, 0.2f, 0.4f}},
        {static_cast<SelectableState>(7), {0.0f, 0.0f, 0.0f, 2.0f}},
    };
    for (const auto& [state, tint] : kRows)
    {
        selectable->ApplyState(state, true);
        ExpectColor(tint, renderer->GetColor(), "instant tint");
    }
    EXPECT_TRUE(Errors().empty());
}

// Turning interactable off fades to the default disabled grey over 0.1 s of unscaled time; a
// disable clears at once to opaque white, not the normal colour and without the multiplier.
TEST_F(SelectableTests, TheDisabledTintFadesAndAnInstantClearIsWhite)
{
    Selectable* selectable = Tinted();
    TE::CanvasRenderer* renderer = selectable->GetTargetGraphic()->GetCanvasRenderer();
    Frame(0.05);
    selectable->SetInteractable(false);
    const TE::Color grey = TE::ToColor(TE::Color32{200, 200, 200, 128});
    ExpectColor(TE::Color::Lerp({1.0f, 1.0f, 1.0f, 1.0f}, grey, 0.5f), renderer->GetColor(), "half way after the first step");
    Frame(0.05);
    ExpectColor(grey, renderer->GetColor(), "at the target after the fade duration");

    SelectionColors colors = selectable->GetColors();
    colors.m_NormalColor = {0.5f, 0.5f, 0.5f, 1.0f};
    colors.m_ColorMultiplier = 2.0f;
    selectable->SetColors(colors);
    selectable->SetEnabled(false);
    ExpectColor({1.0f, 1.0f, 1.0f, 1.0f}, renderer->GetColor(), "cleared instantly");
    EXPECT_FALSE(selectable->isPointerInside || selectable->isPointerDown || selectable->hasSelection);
}

// The sprite swap sets the image's override sprite for each state (none for normal, so the image
// shows its own sprite); an instant clear takes it away. A target that is not an image has none.
TEST_F(SelectableTests, TheSpriteSwapSetsTheImagesOverrideSpritePerState)
{
    UseTextures();
    const auto sprite = [this] {
        return static_cast<TE::Sprite*>(TrackAsset(TE::Sprite::Create(static_cast<TE::Texture2D*>(TrackAsset(TE::Texture2D::New(4, 4))),
                                                                       TE::Rect{0.0f, 0.0f, 4.0f, 4.0f}, {0.5f, 0.5f}, 100.0f, 0,
                                                                       TE::SpriteMeshType::FullRect)));
    };
    TE::GameObject* object = RectObject("Image", NewCanvas()->GetGameObject(), "CanvasRenderer");
    auto* image = object->AddComponent<Image>();
    TE::Sprite* own = sprite();
    image->SetSprite(own);
    auto* selectable = object->AddComponent<Selectable>();
    ASSERT_EQ(image, selectable->GetImage());
    SpriteState sprites{};
    sprites.SetHighlightedSprite(sprite());
    sprites.SetPressedSprite(sprite());
    sprites.SetSelectedSprite(sprite());
    sprites.SetDisabledSprite(sprite());
    selectable->SetSpriteState(sprites);
    selectable->SetTransition(TransitionKind::SpriteSwap);
    const std::pair<SelectableState, TE::Sprite*> kRows[] = {
        {SelectableState::Highlighted, sprites.m_HighlightedSprite}, {SelectableState::Pressed, sprites.m_PressedSprite},
        {SelectableState::Selected, sprites.m_SelectedSprite},       {SelectableState::Disabled, sprites.m_DisabledSprite},
        {SelectableState::Normal, own},
    };
    for (const auto& [state, shown] : kRows)
    {
        selectable->ApplyState(state, false);
        EXPECT_EQ(shown, image->GetOverrideSprite()) << static_cast<int>(state);
    }
    selectable->ApplyState(SelectableState::Pressed, false);
    selectable->ClearStateInstantly();
    EXPECT_EQ(nullptr, image->m_OverrideSprite);

    Selectable* tinted = Tinted();
    tinted->SetTransition(TransitionKind::SpriteSwap);
    EXPECT_EQ(nullptr, tinted->GetImage()) << "a graphic that is not an image";
    tinted->ApplyState(SelectableState::Pressed, true);
    EXPECT_TRUE(Errors().empty());
}

// Without an animator on the object the animation transition does nothing; the trigger names are
// read for every state, so a control without its trigger object fails with the runtime's
// null-reference error, except for a state outside the five.
TEST_F(SelectableTests, TheAnimationTransitionNeedsAnAnimatorAndItsTriggerNames)
{
    Selectable* selectable = Tinted();
    TE::CanvasRenderer* renderer = selectable->GetTargetGraphic()->GetCanvasRenderer();
    selectable->SetTransition(TransitionKind::Animation);
    EXPECT_EQ(nullptr, selectable->GetAnimator());
    selectable->ApplyState(SelectableState::Pressed, true);
    ExpectColor({1.0f, 1.0f, 1.0f, 1.0f}, renderer->GetColor(), "no tint under the animation transition");
    EXPECT_TRUE(Errors().empty());

    selectable->m_AnimationTriggers = nullptr;
    EXPECT_EQ("", ScriptKitTest::Raised([&] { selectable->ApplyState(static_cast<SelectableState>(9), true); }));
    for (SelectableState state : {SelectableState::Normal, SelectableState::Disabled})
        EXPECT_EQ(0u, ScriptKitTest::Raised([&] { selectable->ApplyState(state, true); }).rfind("System.NullReferenceException", 0))
            << static_cast<int>(state);
    EXPECT_EQ(0u, ScriptKitTest::Raised([&] { selectable->ClearStateInstantly(); }).rfind("System.NullReferenceException", 0));
    Tarnix::Collector::Store(&selectable->m_AnimationTriggers, TransitionTriggers::New());
}

TEST_F(SelectableTests, TheRegistryCompactsOnReadAndGrowsByDoubling)
{
    std::vector<Selectable*> five;
    for (int i = 0; i < 5; ++i)
        five.push_back(Placed(0.0f, 0.0f));
    for (int i : {0, 1, 3})
        five[i]->SetEnabled(false);
    EXPECT_EQ(5, Selectable::GetSelectableCount()) << "a disable only marks its entry";
    std::vector<Selectable*> survivors = Registered();
    EXPECT_EQ(2u, survivors.size());
    EXPECT_EQ(1, std::count(survivors.begin(), survivors.end(), five[2]));
    EXPECT_EQ(1, std::count(survivors.begin(), survivors.end(), five[4]));
    EXPECT_EQ(2, Selectable::GetSelectableCount());

    five[1]->SetEnabled(true);
    EXPECT_EQ(3, Selectable::GetSelectableCount());
    auto* two = Selectable::SelectableArray::New(2);
    for (int i = 0; i < 4; ++i)
        Placed(0.0f, 0.0f);
    EXPECT_EQ(2, Selectable::CopySelectables(two)) << "7 registered, room for 2";
    EXPECT_EQ(Selectable::s_Selectables->Data()[0], two->Data()[0]);
    EXPECT_EQ(Selectable::s_Selectables->Data()[1], two->Data()[1]);

    EXPECT_EQ(10, Selectable::s_Selectables->GetLength());
    for (int i = 0; i < 3; ++i)
        Placed(0.0f, 0.0f);
    EXPECT_EQ(10, Selectable::s_Selectables->GetLength());
    Placed(0.0f, 0.0f);
    EXPECT_EQ(20, Selectable::s_Selectables->GetLength()) << "the eleventh doubles the array";
    EXPECT_EQ(11, static_cast<int>(Registered().size()));
}

// A group whose interactable switch is off disables the controls below it; a nearer group that
// ignores its parents hides the groups above it, though its own switch still counts.
TEST_F(SelectableTests, CanvasGroupsAboveDecideWhetherInteractionIsAllowed)
{
    struct Row
    {
        const char* what;
        bool parentAllows;
        bool ownAllows;
        bool ownIgnoresParents;
        SelectableState expected;
    };
    const Row kRows[] = {
        {"a parent group forbids", false, true, false, SelectableState::Disabled},
        {"an own group ignoring parents hides the parent", false, true, true, SelectableState::Normal},
        {"an own group ignoring parents forbids itself", true, false, true, SelectableState::Disabled},
        {"every group allows", true, true, false, SelectableState::Normal},
    };
    const auto setGroup = [](TE::GameObject* on, bool allows, bool ignoresParents) {
        static_cast<UI::CanvasGroup*>(Group(on, true, ignoresParents)->GetNativePointer())->SetStoredSwitches(allows, true, ignoresParents);
    };
    for (const Row& row : kRows)
    {
        TE::Canvas* canvas = NewCanvas();
        TestGraphic* graphic = NewGraphic(canvas->GetGameObject());
        TE::GameObject* object = graphic->GetGameObject();
        setGroup(canvas->GetGameObject(), row.parentAllows, false);
        setGroup(object, row.ownAllows, row.ownIgnoresParents);
        auto* selectable = object->AddComponent<Selectable>();
        selectable->OnCanvasGroupChanged();
        EXPECT_EQ(row.expected, selectable->CurrentState()) << row.what;
        EXPECT_TRUE(selectable->GetInteractable()) << "the control's own switch stays on";
        Frame(0.2);
        const TE::Color shown = graphic->GetCanvasRenderer()->GetColor();
        ExpectColor(row.expected == SelectableState::Disabled ? TE::ToColor(TE::Color32{200, 200, 200, 128}) : TE::Color{1.0f, 1.0f, 1.0f, 1.0f}, shown,
                    row.what);
    }
}

// The left button selects the control through the event system and presses it; other buttons
// change nothing. Turning interactable off on the selected control clears the selection first.
TEST_F(SelectableTests, PointerAndSelectionHandlersGoThroughTheEventSystem)
{
    EventSystem* system = NewEventSystem();
    Selectable* selectable = Tinted();
    TE::GameObject* object = selectable->GetGameObject();
    for (PointerButton other : {PointerButton::Right, PointerButton::Middle})
    {
        selectable->OnPointerDown(Pointer(system, other));
        EXPECT_FALSE(selectable->isPointerDown);
        EXPECT_EQ(nullptr, system->GetSelection());
    }
    selectable->OnPointerEnter(Pointer(system, PointerButton::Right));
    EXPECT_EQ(SelectableState::Highlighted, selectable->CurrentState()) << "enter takes any button";
    selectable->OnPointerDown(Pointer(system, PointerButton::Left));
    EXPECT_EQ(object, system->GetSelection());
    EXPECT_TRUE(selectable->hasSelection) << "the event system's select reached it";
    EXPECT_EQ(SelectableState::Pressed, selectable->CurrentState());
    selectable->OnPointerUp(Pointer(system, PointerButton::Right));
    EXPECT_TRUE(selectable->isPointerDown);
    selectable->OnPointerUp(Pointer(system, PointerButton::Left));
    EXPECT_EQ(SelectableState::Selected, selectable->CurrentState());

    selectable->SetInteractable(false);
    EXPECT_EQ(nullptr, system->GetSelection());
    EXPECT_FALSE(selectable->hasSelection) << "deselected before it turned disabled";
    EXPECT_EQ(SelectableState::Disabled, selectable->CurrentState());
    EXPECT_TRUE(Errors().empty());
}

// A select receiver beside the control that destroys the object ends the pointer-down quietly.
TEST_F(SelectableTests, APointerDownWhoseSelectDestroysTheControlStops)
{
    EventSystem* system = NewEventSystem();
    Selectable* selectable = Tinted();
    auto* recorder = selectable->GetGameObject()->AddComponent<CanvasUITest::EventRecorder>();
    recorder->destroyOnEvent = true;
    selectable->OnPointerDown(Pointer(system, PointerButton::Left));
    EXPECT_TRUE(selectable->IsDestroyed());
    EXPECT_TRUE(Errors().empty());
    EXPECT_TRUE(Exceptions().empty());
}

TEST_F(SelectableTests, ExplicitNavigationAnswersItsStoredNeighbours)
{
    Selectable* from = Placed(0.0f, 0.0f, 100.0f, 40.0f);
    Selectable* right = Placed(200.0f, 0.0f);
    Selectable* above = Placed(0.0f, 200.0f);
    right->SetEnabled(false);
    above->SetInteractable(false);
    Navigation navigation = Navigation::GetDefaultNavigation();
    navigation.m_Mode = NavigationMode::Explicit;
    navigation.SetSelectOnRight(right);
    navigation.SetSelectOnUp(above);
    from->SetNavigation(navigation);
    EXPECT_EQ(right, from->NeighbourOnRight()) << "disabled, still answered";
    EXPECT_EQ(above, from->NeighbourOnUp()) << "not interactable, still answered";
    EXPECT_EQ(nullptr, from->NeighbourOnLeft());

    navigation.m_Mode = NavigationMode::Horizontal;
    from->SetNavigation(navigation);
    above->SetInteractable(true);
    EXPECT_EQ(nullptr, from->NeighbourOnUp()) << "horizontal mode does not search up or down";
    EXPECT_EQ(nullptr, from->NeighbourOnDown());
    right->SetEnabled(true);
    EXPECT_EQ(right, from->NeighbourOnRight());
}

// The search scores alignment over squared distance from this control's edge: the nearer of two
// in line wins, sideways or behind never does, ties go to the earlier registered, and the start
// lies on the edge (an unrotated 100 x 40 control searches right from +50, up from +20).
TEST_F(SelectableTests, AutomaticNavigationPicksTheBestScoreInTheDirection)
{
    Selectable* from = Placed(0.0f, 0.0f, 100.0f, 40.0f);
    Selectable* inside = Placed(30.0f, 0.0f);
    Selectable* near = Placed(200.0f, 0.0f);
    Selectable* far = Placed(400.0f, 0.0f);
    Selectable* above = Placed(0.0f, 30.0f);
    Selectable* skipped = Placed(0.0f, -60.0f);
    EXPECT_EQ(near, from->NeighbourOnRight()) << "past the edge at +50 the one at +30 lies behind";
    EXPECT_EQ(above, from->NeighbourOnUp()) << "+30 lies past the upper edge at +20";
    EXPECT_EQ(skipped, from->NeighbourOnDown());
    EXPECT_EQ(nullptr, from->NeighbourOnLeft()) << "nothing lies to the left";
    (void)inside;
    (void)far;

    Navigation none = Navigation::GetDefaultNavigation();
    none.m_Mode = NavigationMode::None;
    skipped->SetNavigation(none);
    EXPECT_EQ(nullptr, from->NeighbourOnDown()) << "a candidate that does not navigate is skipped";
    near->SetInteractable(false);
    EXPECT_EQ(far, from->NeighbourOnRight()) << "one that is not interactable is skipped";

    // Scores of 100 / 10000 and 50 / 5000 from a start at the origin: the earlier one wins.
    for (bool diagonalFirst : {true, false})
    {
        for (Selectable* each : Registered())
            each->SetEnabled(false);
        Selectable* origin = Placed(0.0f, 0.0f);
        Selectable* first = diagonalFirst ? Placed(50.0f, 50.0f) : Placed(100.0f, 0.0f);
        Placed(diagonalFirst ? 100.0f : 50.0f, diagonalFirst ? 0.0f : 50.0f);
        EXPECT_EQ(first, origin->NeighbourOnRight()) << (diagonalFirst ? "diagonal registered first" : "straight registered first");
    }
}

// A move event selects the neighbour in its direction through the event system; none moves
// nothing.
TEST_F(SelectableTests, AMoveSelectsTheNeighbourInItsDirection)
{
    EventSystem* system = NewEventSystem();
    Selectable* from = Placed(0.0f, 0.0f, 100.0f, 40.0f);
    Selectable* right = Placed(200.0f, 0.0f);
    system->SetSelection(from->GetGameObject());
    NavigationEventData* move = NavigationEventData::New(system);
    move->SetNavDirection(NavigationDirection::None);
    from->OnMove(move);
    EXPECT_EQ(from->GetGameObject(), system->GetSelection());
    move->SetNavDirection(NavigationDirection::Right);
    from->OnMove(move);
    EXPECT_EQ(right->GetGameObject(), system->GetSelection());
    EXPECT_TRUE(right->hasSelection);
    EXPECT_FALSE(from->hasSelection);
}
} // namespace
