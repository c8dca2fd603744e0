// Depths and interface roots: the next free depth (with and without children's colliders), the
// depth hit tests order by, moving a widget or a panel to the front with the renumbering after
// it, widgets made in code, and CreateUI in an empty scene, again, beside a root of the other
// kind and for a hierarchy that already holds the panel, and a panel looked up for a transform
// (FindFor), made on request.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Audio/AudioSource.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/UIRoot.h"
#include "Scripts/Kits/Oxbel/widgets/UISprite.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestScripts.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestSupport.h"

#include <climits>
#include <vector>

namespace OxbelToolsDepthsTest
{
using namespace Oxbel;
using OxbelTest::QuadTestWidget;

// Checks the depth functions and CreateUI on a small scene with one panel and one shared material.
// Tests place widgets with Quad, call OxbelTools and read the depths back with Depths. What
// CreateUI makes must be handed to Keep, because a root left behind could be found again by a
// later CreateUI. TearDown destroys the kept objects before the base fixture cleans up its own.
class OxbelToolsDepthsTests : public OxbelTest::WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        // Done here and again in TearDown, so that a test neither inherits UICamera state nor
        // passes it on.
        ResetUICameraState();
        material = NewMaterial("M");
        panel = NewPanel("panel");
    }
    void TearDown() override
    {
        // What CreateUI made has no wrapper of the fixture's: it goes here.
        for (TE::GameObject* go : made)
            if (TE::Object::op_Implicit(go))
                TE::Object::DestroyImmediate(go);
        ResetUICameraState();
        WidgetFixture::TearDown();
    }
    // All quads share one material, so in sorting only their depths tell them apart.
    QuadTestWidget* Quad(const char* name, TE::GameObject* parent, int32_t depth) { return NewQuad(name, parent, depth, material); }
    // Gives the depths in the order of the arguments, not in sorted order, so each position in an
    // expected list belongs to a fixed widget.
    static std::vector<int32_t> Depths(std::initializer_list<UIWidget*> widgets)
    {
        std::vector<int32_t> depths;
        for (UIWidget* widget : widgets)
            depths.push_back(widget->GetDepth());
        return depths;
    }
    // Returns its argument, so that it can wrap the expression that yields the object.
    TE::GameObject* Keep(TE::GameObject* go)
    {
        made.push_back(go);
        return go;
    }

    TE::Material* material = nullptr;
    UIPanel* panel = nullptr;
    std::vector<TE::GameObject*> made;
};

TEST_F(OxbelToolsDepthsTests, TheNextDepthIsOneAboveTheDeepestAndCanLeaveOutChildrenWithColliders)
{
    // Asked before it is put under the panel, to show that neither widgets nor a panel are needed
    // for an answer.
    TE::GameObject* holder = NewWrapped("holder");
    EXPECT_EQ(0, OxbelTools::CalculateNextDepth(holder)) << "no widgets";
    EXPECT_EQ(0, OxbelTools::CalculateNextDepth(nullptr));
    holder->GetTransform()->SetParent(panel->GetTransform(), false);
    Quad("a", holder, 3);
    QuadTestWidget* b = Quad("b", holder, 7);
    // The deepest is b at 7, so 8 is the next.
    EXPECT_EQ(8, OxbelTools::CalculateNextDepth(holder));
    b->GetGameObject()->AddComponent<TE::BoxCollider2D>();
    // With b left out, a at 3 is the deepest.
    EXPECT_EQ(4, OxbelTools::CalculateNextDepth(holder, true)) << "the child with a 2-D collider does not count";
    // Here b is the object asked about and not a child, so its collider does not exclude it.
    EXPECT_EQ(8, OxbelTools::CalculateNextDepth(b->GetGameObject(), true)) << "the object's own widget always counts";
    b->GetGameObject()->SetActive(false);
    // This call ignores no colliders, so b drops out only because it is inactive.
    EXPECT_EQ(4, OxbelTools::CalculateNextDepth(holder)) << "inactive descendants are left out";
}

TEST_F(OxbelToolsDepthsTests, TheRaycastDepthOfDisabledWidgetsAloneIsTheLargestInt)
{
    TE::GameObject* holder = NewWrapped("holder");
    holder->GetTransform()->SetParent(panel->GetTransform(), false);
    // No widget at all gives 0, to be told apart from the case below, where one exists but is
    // disabled.
    EXPECT_EQ(0, OxbelTools::CalculateRaycastDepth(holder));
    QuadTestWidget* off = Quad("off", holder, 2);
    off->SetEnabled(false);
    EXPECT_EQ(INT_MAX, OxbelTools::CalculateRaycastDepth(holder));
    Quad("on", holder, 6);
    // The disabled quad at depth 2 would be the smaller one but is skipped.
    EXPECT_EQ(6, OxbelTools::CalculateRaycastDepth(holder));
    panel->SetDepth(2);
    // 2 * 1000 + 6.
    EXPECT_EQ(2006, OxbelTools::CalculateRaycastDepth(holder)) << "the panel's depth a thousand times";
}

TEST_F(OxbelToolsDepthsTests, BringingAWidgetOrAPanelForwardRenumbersTheirKind)
{
    // a and b start at the same depth to show that equals keep a common number.
    QuadTestWidget* a = Quad("a", panel->GetGameObject(), 5);
    QuadTestWidget* b = Quad("b", panel->GetGameObject(), 5);
    QuadTestWidget* c = Quad("c", panel->GetGameObject(), 9);
    QuadTestWidget* d = Quad("d", panel->GetGameObject(), 12);
    OxbelTools::NormalizeWidgetDepths();
    EXPECT_EQ((std::vector<int32_t>{0, 0, 1, 2}), Depths({a, b, c, d})) << "5, 5, 9, 12";
    OxbelTools::BringForward(a->GetGameObject());
    // a goes from 0 to 1000 and sorts last; b, c and d already stand at 0, 1 and 2, so a becomes
    // 3.
    EXPECT_EQ((std::vector<int32_t>{3, 0, 1, 2}), Depths({a, b, c, d}));
    OxbelTools::PushBack(d->GetGameObject());
    // d goes from 2 to -998 and sorts first as 0; b and c each move up by one, and a stays at 3.
    EXPECT_EQ((std::vector<int32_t>{3, 1, 2, 0}), Depths({a, b, c, d}));
    // The object has no panel of its own either, so nothing is moved and the result is 0.
    EXPECT_EQ(0, OxbelTools::AdjustDepth(NewWrapped("outside"), 10)) << "no panel above";

    UIPanel* second = NewPanel("second", 4);
    UIPanel* inner = NewPanel("inner", 6);
    // Nested under second, so that moving the outer panel has to take this one along.
    inner->GetTransform()->SetParent(second->GetTransform(), false);
    EXPECT_EQ(1, OxbelTools::AdjustDepth(second->GetGameObject(), 1000));
    EXPECT_EQ(1004, second->GetDepth());
    EXPECT_EQ(1006, inner->GetDepth()) << "the panels below move with it";
    OxbelTools::NormalizePanelDepths();
    // The depths were 0, 1004 and 1006; the order stays and the gaps go.
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2}), (std::vector<int32_t>{panel->GetDepth(), second->GetDepth(), inner->GetDepth()}));
}

TEST_F(OxbelToolsDepthsTests, AddedWidgetsAreAHundredSquareAtTheNextOrTheGivenDepth)
{
    Quad("deepest", panel->GetGameObject(), 4);
    auto* next = OxbelTools::AddWidget<QuadTestWidget>(panel->GetGameObject());
    ASSERT_NE(nullptr, next);
    // The deepest widget under the panel is at 4. The new one is not counted, or the answer would
    // differ.
    EXPECT_EQ(5, next->GetDepth());
    EXPECT_EQ(100, next->GetWidth());
    EXPECT_EQ(100, next->GetHeight());
    EXPECT_EQ(panel->GetTransform(), next->GetTransform()->GetParent());
    // A depth other than INT_MAX is used as it is, whatever is already there.
    auto* given = OxbelTools::AddWidget<QuadTestWidget>(panel->GetGameObject(), 42);
    EXPECT_EQ(42, given->GetDepth());
    EXPECT_EQ(100, given->GetWidth());
    // Without a live parent nothing is made.
    EXPECT_EQ(nullptr, OxbelTools::AddWidget<QuadTestWidget>(nullptr));
    UISprite* plain = OxbelTools::AddSprite(panel->GetGameObject(), nullptr, Tarnix::String::New("none"), 1);
    ASSERT_NE(nullptr, plain);
    // With no atlas there is no sprite data to ask for a border, so the type falls back to 0.
    EXPECT_EQ(0, plain->GetType()) << "no atlas: simple";
}

TEST_F(OxbelToolsDepthsTests, CreateUIMakesARootCameraAndPanelOnceAndKeepsTheKindsApart)
{
    UIPanel* first = OxbelTools::CreateUI(false);
    ASSERT_NE(nullptr, first);
    // Kept at once, so that the object is destroyed even if a later assertion ends the test.
    TE::GameObject* rootObject = Keep(first->GetGameObject());
    auto* root = rootObject->GetComponent<UIRoot>();
    ASSERT_TRUE(TE::Object::op_Implicit(root));
    EXPECT_EQ(5, rootObject->GetLayer()) << "the \"UI\" layer";
    EXPECT_EQ(int32_t(UIRoot::Scaling::ScreenHeight), root->scaling);
    auto* camera = rootObject->GetTransform()->GetComponentInChildren<TE::Camera>();
    ASSERT_TRUE(TE::Object::op_Implicit(camera));
    EXPECT_TRUE(camera->GetOrthographic());
    EXPECT_EQ(1.0f, camera->GetOrthographicSize());
    EXPECT_EQ(-10.0f, camera->GetNearClipPlane());
    EXPECT_EQ(10.0f, camera->GetFarClipPlane());
    // No other camera exists, so the starting depth of -1 plus one gives 0.
    EXPECT_EQ(0.0f, camera->GetDepth());
    // The camera draws the layer of its root and nothing else.
    EXPECT_EQ(1 << 5, camera->GetCullingMask());
    // With no other camera to clear the screen, this one does it itself.
    EXPECT_EQ(TE::CameraClearFlags(2), camera->GetClearFlags());
    EXPECT_EQ(0.5f, camera->GetBackgroundColor().r);
    EXPECT_TRUE(TE::Object::op_Implicit(camera->GetComponent<UICamera>()));
    EXPECT_TRUE(TE::Object::op_Implicit(camera->GetComponent<TE::AudioListener>())) << "no listener was active";

    // The root is orthographic and a 2-D UI is asked for, so it is kept, and the panel it already
    // holds is returned.
    EXPECT_EQ(first, OxbelTools::CreateUI(false)) << "the root of the layer is found again";

    // The same layer on purpose: the existing root is found first and then turned down because its
    // camera is orthographic.
    UIPanel* deep = OxbelTools::CreateUI(true, 5);
    ASSERT_NE(nullptr, deep);
    Keep(deep->GetGameObject());
    EXPECT_NE(first, deep) << "an orthographic root is not the 3-D kind";
    EXPECT_EQ(int32_t(UIRoot::Scaling::DesignSize), deep->GetComponent<UIRoot>()->scaling);
    auto* perspective = deep->GetTransform()->GetComponentInChildren<TE::Camera>();
    EXPECT_FALSE(perspective->GetOrthographic());
    EXPECT_EQ(-700.0f, perspective->GetTransform()->GetLocalPosition().z);
    // The first UI's camera has clear flags 2, which counts as clearing.
    EXPECT_EQ(TE::CameraClearFlags(3), perspective->GetClearFlags()) << "another camera clears the screen";
    // One above the first UI's camera at 0.
    EXPECT_EQ(1.0f, perspective->GetDepth());
}

TEST_F(OxbelToolsDepthsTests, AHierarchyIsMovedUnderThePanelOrGetsItsOwnWhenItHoldsIt)
{
    UIPanel* ui = OxbelTools::CreateUI(false);
    Keep(ui->GetGameObject());
    TE::GameObject* top = NewWrapped("top");
    TE::GameObject* child = NewWrapped("child");
    child->GetTransform()->SetParent(top->GetTransform(), false);
    // Away from the origin, so that the reset of the local position shows.
    top->GetTransform()->SetLocalPosition(TE::Vector3{3, 4, 5});
    // The child is passed, yet it is its top-most ancestor that has to move.
    EXPECT_EQ(ui, OxbelTools::CreateUI(child->GetTransform(), false, -1));
    EXPECT_EQ(ui->GetTransform(), top->GetTransform()->GetParent());
    EXPECT_EQ(0.0f, top->GetTransform()->GetLocalPosition().x);
    // The layer was set on the panel's whole hierarchy, so it reaches an object two levels down.
    EXPECT_EQ(5, child->GetLayer()) << "the panel's layer reaches below";

    // The panel already inside the hierarchy: a new panel on its top object.
    UIPanel* again = OxbelTools::CreateUI(ui->GetTransform(), false, -1);
    ASSERT_NE(nullptr, again);
    // The panel sits on the top object itself, which cannot become its own child, so a second
    // panel component is added there.
    EXPECT_NE(ui, again);
    EXPECT_EQ(ui->GetGameObject(), again->GetGameObject()) << "the root object is the top";
}

TEST_F(OxbelToolsDepthsTests, FindForGivesTheNearestPanelAndMakesAUIForTheTopOnlyWhenAsked)
{
    TE::GameObject* under = NewWrapped("under");
    under->GetTransform()->SetParent(panel->GetTransform(), false);
    // A panel above wins even though making one is allowed, so nothing new is created.
    EXPECT_EQ(panel, UIPanel::FindFor(under->GetTransform(), true, 5));
    // Without a transform there is nothing to look up, and none is made despite the request.
    EXPECT_EQ(nullptr, UIPanel::FindFor(nullptr, true, 5));

    TE::GameObject* top = NewWrapped("top");
    TE::GameObject* middle = NewWrapped("middle");
    TE::GameObject* leaf = NewWrapped("leaf");
    middle->GetTransform()->SetParent(top->GetTransform(), false);
    leaf->GetTransform()->SetParent(middle->GetTransform(), false);
    // No panel lies above the leaf, and the fixture's panel elsewhere in the scene is not offered
    // instead.
    EXPECT_EQ(nullptr, UIPanel::FindFor(leaf->GetTransform(), false, 5));
    EXPECT_EQ(nullptr, top->GetTransform()->GetParent()) << "nothing made unasked";

    UIPanel* made = UIPanel::FindFor(leaf->GetTransform(), true, 5);
    ASSERT_NE(nullptr, made);
    // The local name hides the fixture's list, but Keep still adds to the list.
    Keep(made->GetGameObject());
    EXPECT_NE(panel, made);
    EXPECT_TRUE(TE::Object::op_Implicit(made->GetComponent<UIRoot>()));
    EXPECT_EQ(5, made->GetGameObject()->GetLayer());
    // The leaf was passed, two levels below the object that moved.
    EXPECT_EQ(made->GetTransform(), top->GetTransform()->GetParent()) << "the top-most ancestor goes under it";
    EXPECT_EQ(5, leaf->GetLayer());
    // Making is not allowed this time, so the panel must be found above the leaf, which shows that
    // the hierarchy was attached.
    EXPECT_EQ(made, UIPanel::FindFor(leaf->GetTransform(), false, 5));
}
} // namespace OxbelToolsDepthsTest
