// Key navigation over quad stops with 2-D boxes (no event camera: centres in world space): the
// weighted nearest search (the later of equal scores, the 45-degree cone, the cross axis counted
// twice), explicit targets and the Explicit constraint, one step a frame, Tab with and without
// shift, cycles of inactive targets, the legacy form's upgrade, and the scheme switch.
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"
#include "Scripts/Kits/Oxbel/events/EventTestScripts.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/interaction/UIControlSchemeSwitch.h"
#include "Scripts/Kits/Oxbel/interaction/UIKeyNavigation.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestScripts.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestSupport.h"

#include <cmath>
#include <string>
#include <vector>

namespace KeyNavigationTest
{
using namespace Oxbel;
using Tarnix::Collector;

constexpr TE::KeyCode kUp = TE::KeyCode(273), kDown = TE::KeyCode(274), kRight = TE::KeyCode(275), kLeft = TE::KeyCode(276), kTab = TE::KeyCode(9);

class KeyNavigationTests : public OxbelTest::WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        ResetUICameraState();
        OxbelTest::Input() = {};
        OxbelTest::InstallInputHooks();
        panel = NewPanel("panel");
        material = NewMaterial("M");
        UIKeyNavigation::lastFrame = -1;
    }
    void TearDown() override
    {
        ResetUICameraState();
        WidgetFixture::TearDown();
    }
    UIKeyNavigation* Stop(const char* name, float x, float y)
    {
        OxbelTest::QuadTestWidget* quad = NewQuad(name, panel->GetGameObject(), 0, material);
        quad->GetTransform()->SetLocalPosition(TE::Vector3{x, y, 0});
        quad->GetGameObject()->AddComponent<TE::BoxCollider2D>();
        return quad->GetGameObject()->AddComponent<UIKeyNavigation>();
    }
    static std::string Name(TE::GameObject* go) { return IsLive(go) ? OxbelTest::Utf8(go->GetName()) : "none"; }
    static std::string Hovered() { return Name(UICamera::GetHoveredObject()); }
    // A step in a new frame.
    static void Navigate(UIKeyNavigation* stop, TE::KeyCode key)
    {
        UIKeyNavigation::lastFrame = -1;
        stop->OnNavigate(key);
    }

    UIPanel* panel = nullptr;
    TE::Material* material = nullptr;
};

TEST_F(KeyNavigationTests, TheSearchWeighsTheCrossAxisTwiceAndKeepsToTheCone)
{
    struct Case
    {
        const char* what;
        std::vector<TE::Vector2> candidates;
        TE::KeyCode key;
        const char* chosen;
    };
    const float d44 = 44.0f * 3.14159265f / 180.0f, d46 = 46.0f * 3.14159265f / 180.0f;
    const std::vector<Case> cases = {
        {"equal scores: the later", {{100, 10}, {100, -10}}, kRight, "c1"},
        {"46 degrees off is never chosen", {{100 * std::cos(d46), 100 * std::sin(d46)}}, kRight, "none"},
        {"44 degrees off can be", {{100 * std::cos(d44), 100 * std::sin(d44)}}, kRight, "c0"},
        {"left: the straight one over a nearer diagonal", {{-60, 45}, {-100, 0}}, kLeft, "c1"},
        {"up: the straight one over a nearer diagonal", {{45, 60}, {0, 100}}, kUp, "c1"},
        {"down: nothing above counts", {{0, 100}}, kDown, "none"},
    };
    for (const Case& c : cases)
    {
        UIKeyNavigation* origin = Stop("origin", 0, 0);
        std::vector<TE::GameObject*> made{origin->GetGameObject()};
        for (size_t i = 0; i < c.candidates.size(); ++i)
            made.push_back(Stop(("c" + std::to_string(i)).c_str(), c.candidates[i].x, c.candidates[i].y)->GetGameObject());
        Frame();
        UICamera::SetHoveredObject(nullptr);
        Navigate(origin, c.key);
        EXPECT_EQ(c.chosen, Hovered()) << c.what;
        for (TE::GameObject* go : made)
            TE::Object::DestroyImmediate(go);
    }
}

TEST_F(KeyNavigationTests, ExplicitTargetsAndConstraints)
{
    UIKeyNavigation* origin = Stop("origin", 0, 0);
    UIKeyNavigation* explicitStop = Stop("explicit", 100, 0);
    UIKeyNavigation* above = Stop("above", 0, 100);
    explicitStop->constraint = int32_t(UIKeyNavigation::Constraint::Explicit);
    Frame();
    EXPECT_EQ("none", Name(origin->GetRight())) << "an Explicit stop is never found by a search";
    Collector::StoreReference(&origin->onRight, explicitStop->GetGameObject());
    EXPECT_EQ("explicit", Name(origin->GetRight())) << "but is reached through a target";
    EXPECT_EQ("none", Name(explicitStop->GetUp())) << "and searches nothing itself";
    origin->constraint = int32_t(UIKeyNavigation::Constraint::Horizontal);
    EXPECT_EQ("none", Name(origin->GetUp()));
    origin->constraint = int32_t(UIKeyNavigation::Constraint::Vertical);
    EXPECT_EQ("above", Name(origin->GetUp()));
    // A target that is not navigable falls back to the search.
    explicitStop->GetGameObject()->SetActive(false);
    origin->constraint = int32_t(UIKeyNavigation::Constraint::None);
    EXPECT_EQ("none", Name(origin->GetRight()));
    (void)above;
}

TEST_F(KeyNavigationTests, OneStepAFrameForAllStops)
{
    UIKeyNavigation* a = Stop("a", 0, 100);
    UIKeyNavigation* b = Stop("b", 0, 0);
    Stop("c", 0, -100);
    Frame();
    UICamera::SetHoveredObject(a->GetGameObject());
    a->OnNavigate(kDown);
    b->OnNavigate(kDown);
    EXPECT_EQ("b", Hovered()) << "the second stop's step in the same frame is dropped";
    Navigate(b, kDown);
    EXPECT_EQ("c", Hovered());
}

TEST_F(KeyNavigationTests, TabPrefersTheRightWithoutShiftAndTheLeftWithIt)
{
    UIKeyNavigation* middle = Stop("middle", 0, 0);
    Stop("left", -100, 0);
    Stop("right", 100, 0);
    Frame();
    UIKeyNavigation::lastFrame = -1;
    middle->OnKey(kTab);
    EXPECT_EQ("right", Hovered());
    EXPECT_EQ(InputScheme::Controller, UICamera::GetCurrentScheme());
    OxbelTest::Input().held = {304};
    UIKeyNavigation::lastFrame = -1;
    middle->OnKey(kTab);
    EXPECT_EQ("left", Hovered());
    UIKeyNavigation::lastFrame = -1;
    middle->OnKey(kUp);
    EXPECT_EQ("left", Hovered()) << "only Tab";
}

TEST_F(KeyNavigationTests, CyclesOfInactiveTargetsEndInTheSearch)
{
    UIKeyNavigation* a = Stop("a", 0, 0);
    UIKeyNavigation* b = Stop("b", 0, -100);
    Stop("c", 0, -200);
    Collector::StoreReference(&a->onDown, b->GetGameObject());
    Collector::StoreReference(&b->onDown, a->GetGameObject());
    Frame();
    a->GetGameObject()->SetActive(false);
    b->GetGameObject()->SetActive(false);
    EXPECT_EQ("c", Name(a->GetDown()));
    EXPECT_EQ("c", Name(b->GetDown()));
}

TEST_F(KeyNavigationTests, TheLegacyFormMovesItsReferencesIntoTheTargets)
{
    TE::GameObject* go = NewWrapped("legacy");
    go->SetActive(false);
    auto* keys = go->AddComponent<UIButtonKeys>();
    auto* other = NewComponent<UIButtonKeys>("other");
    Collector::StoreReference(&keys->legacyOnDown, other);
    Collector::StoreReference(&keys->legacyOnUp, other);
    Collector::StoreReference(&keys->onUp, go);
    go->SetActive(true);
    EXPECT_EQ(other->GetGameObject(), keys->onDown);
    EXPECT_EQ(nullptr, keys->legacyOnDown);
    EXPECT_EQ(go, keys->onUp) << "a set target stays";
    EXPECT_EQ(other, keys->legacyOnUp);
}

TEST_F(KeyNavigationTests, TheSchemeSwitchShowsItsObjectForItsSchemes)
{
    TE::GameObject* hint = NewWrapped("hint");
    auto* toggle = NewComponent<UIControlSchemeSwitch>("switch");
    Collector::StoreReference(&toggle->switchedObject, hint);
    toggle->SetEnabled(false);
    toggle->SetEnabled(true);
    EXPECT_FALSE(hint->GetActiveSelf()) << "hidden for the mouse by default";
    UICamera::SetCurrentScheme(InputScheme::Controller);
    EXPECT_TRUE(hint->GetActiveSelf());
    UICamera::SetCurrentScheme(InputScheme::Touch);
    EXPECT_FALSE(hint->GetActiveSelf());
    toggle->SetEnabled(false);
    UICamera::SetCurrentScheme(InputScheme::Controller);
    EXPECT_FALSE(hint->GetActiveSelf()) << "not listening while disabled";
    toggle->SetEnabled(true);
    EXPECT_TRUE(hint->GetActiveSelf());
    TE::Object::DestroyImmediate(hint);
    UICamera::SetCurrentScheme(InputScheme::Mouse);
    EXPECT_TRUE(Errors().empty());
    EXPECT_TRUE(Exceptions().empty());
}
} // namespace KeyNavigationTest
