// The kit's operations by class: shared widgets (made once, under a 2-D root's event camera or a
// UI of their own, the callback once, a destroyed one made again, a callback that destroys what
// it is handed), type names and the names that reach one operation each, a tween started on an
// object whose only tween of the class is grouped, and the active objects of a class none has.
#include "Platform/Tarnix/Collector.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/text/UILabel.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/tweens/TweenTransformMembers.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/UIRoot.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestScripts.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestSupport.h"

#include <vector>

namespace OxbelToolsGenericTest
{
using namespace Oxbel;
using OxbelTest::QuadTestWidget;
using OxbelTest::Text;
using OxbelTest::Utf8;
using OxbelTest::WidgetHearer;

// Fixture for tests that need a working event camera. It puts an input manager in the manager slot
// before a test body runs and clears the static event camera state on both sides of the test.
// Objects that the base fixture does not know are listed through Keep and destroyed at the end.
class OxbelToolsGenericTests : public OxbelTest::WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        // Event cameras read the input when they wake.
        input = CreateObjectFromCode<InputManager>();
        SetManagerBySlot(ManagerContext::kInputManager, input);
        ResetUICameraState();
    }
    void TearDown() override
    {
        // What CreateUI and the shared panel made has no wrapper of the fixture's.
        for (TE::GameObject* go : made)
            if (TE::Object::op_Implicit(go))
                TE::Object::DestroyImmediate(go);
        // sharedRoot is static and so outlives the fixture. In the first test it hangs under the
        // UI kept in the list and has gone with it by now, which is why it is asked for again
        // instead of being destroyed blindly.
        if (TE::Object::op_Implicit(OxbelTools::sharedRoot))
            TE::Object::DestroyImmediate(OxbelTools::sharedRoot);
        ResetUICameraState();
        WidgetFixture::TearDown();
        // The slot is emptied before the manager is destroyed, so it never points at a freed
        // object. Both steps come after the base teardown, so the input outlives the scripts that
        // may still read it while they are being destroyed.
        SetManagerBySlot(ManagerContext::kInputManager, nullptr);
        ::Object::DestroyObject(input);
    }
    // Lists an object for TearDown and hands it back. Listing an object that the test itself
    // destroys is fine, since TearDown skips the dead ones.
    TE::GameObject* Keep(TE::GameObject* go)
    {
        made.push_back(go);
        return go;
    }
    // Wraps the hearer's one-argument method Heard in a typed callback. Delegate::Create returns a
    // general type; the cast holds because the class passed in is that of the very type cast to.
    // FindOwnMethod looks by name and argument count, so renaming Heard or changing its parameters
    // breaks this at run time, not at compile time.
    static WidgetCallback<QuadTestWidget>* CallbackOf(WidgetHearer* hearer)
    {
        return static_cast<WidgetCallback<QuadTestWidget>*>(
            Tarnix::Delegate::Create(WidgetCallback<QuadTestWidget>::StaticClass(), hearer, WidgetHearer::StaticClass()->FindOwnMethod("Heard", 1)));
    }

    std::vector<TE::GameObject*> made;
    InputManager* input = nullptr;
};

TEST_F(OxbelToolsGenericTests, ASharedWidgetIsMadeOnceInFrontUnderTheOrthographicRootAndHeardOfOnce)
{
    // This UI has to exist before the first shared widget is asked for: the shared panel looks for
    // a root to hang under when it is made, and the checks below expect to find it under this one.
    UIPanel* ui = OxbelTools::CreateUI(false);
    ASSERT_NE(nullptr, ui);
    Keep(ui->GetGameObject());
    UIRoot::StaticClass()->EnsureInitialized();
    UIPanel* own = NewPanel("own", 3);
    // A widget at depth 40 in another panel. The first shared widget must still get depth 0, which
    // shows that free depths are counted within the shared panel and not over the whole scene.
    QuadTestWidget* deep = NewQuad("deep", own->GetGameObject(), 40, NewMaterial("M"));
    ASSERT_NE(nullptr, deep);

    WidgetHearer* hearer = WidgetHearer::New();
    WidgetCallback<QuadTestWidget>* callback = CallbackOf(hearer);
    ASSERT_NE(nullptr, callback);
    auto* first = OxbelTools::GetSharedWidget<QuadTestWidget>(Text("Toast"), callback);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(1, hearer->heard);
    EXPECT_EQ(first, hearer->last);
    EXPECT_EQ("Toast", Utf8(first->GetGameObject()->GetName()));
    EXPECT_EQ(100, first->GetWidth());
    EXPECT_EQ(100, first->GetHeight());
    EXPECT_EQ(0, first->GetDepth()) << "the next free depth of the empty shared panel";

    UIPanel* shared = OxbelTools::sharedPanel;
    ASSERT_TRUE(TE::Object::op_Implicit(shared));
    EXPECT_EQ(OxbelTools::sharedRoot, shared->GetGameObject());
    EXPECT_EQ(100000, shared->GetDepth());
    EXPECT_EQ("Overlay Panel", Utf8(shared->GetGameObject()->GetName()));
    EXPECT_EQ(ui->GetTransform(), shared->GetTransform()->GetParent()) << "a child panel of the root its orthographic event camera draws";
    EXPECT_EQ(shared->GetTransform(), first->GetTransform()->GetParent());
    EXPECT_EQ(shared, UIPanel::FindFor(first->GetTransform(), false, 5)) << "drawn by the shared panel";

    EXPECT_EQ(first, OxbelTools::GetSharedWidget<QuadTestWidget>(Text("Toast"), callback));
    // Both entry points share one store: a name filled through GetSharedWidget is found by
    // GetOrCreateOverlayWidget as well.
    EXPECT_EQ(first, OxbelTools::GetOrCreateOverlayWidget<QuadTestWidget>(Text("Toast")));
    EXPECT_EQ(1, hearer->heard) << "the kept widget is not heard of again";
    EXPECT_EQ(nullptr, OxbelTools::GetSharedWidget<UILabel>(Text("Toast"))) << "kept under the name as another class";

    auto* second = OxbelTools::GetSharedWidget<QuadTestWidget>(Text("Badge"), callback);
    ASSERT_NE(nullptr, second);
    EXPECT_NE(first, second);
    // The first widget holds depth 0, so the next free one is 1. The new name also brings a second
    // call of the callback, from 1 to 2.
    EXPECT_EQ(1, second->GetDepth());
    EXPECT_EQ(2, hearer->heard);

    // Destroyed behind the store's back: the entry for Toast remains but its widget is dead.
    // Afterwards the old pointer is only compared by address and not followed. The two calls below
    // also show that a null callback is accepted.
    TE::Object::DestroyImmediate(first->GetGameObject());
    auto* again = OxbelTools::GetSharedWidget<QuadTestWidget>(Text("Toast"), nullptr);
    ASSERT_NE(nullptr, again);
    EXPECT_NE(static_cast<void*>(first), static_cast<void*>(again)) << "a destroyed entry is replaced";
    EXPECT_EQ(again, OxbelTools::GetSharedWidget<QuadTestWidget>(Text("Toast"), nullptr));
}

TEST_F(OxbelToolsGenericTests, WithoutAnOrthographicRootTheSharedPanelIsANewUIAndACallbackMayDestroyTheWidget)
{
    TE::GameObject* perspective = NewWrapped("perspective root");
    perspective->AddComponent<UIRoot>();
    perspective->SetLayer(5);
    auto* camera = NewWrapped("camera")->AddComponent<TE::Camera>();
    camera->GetTransform()->SetParent(perspective->GetTransform(), false);
    camera->SetOrthographic(false);
    // 1 << 5 is 32, the single bit of layer 5, so this camera draws just the layer the perspective
    // root was put on.
    camera->SetCullingMask(1 << 5);
    // Added last, so that projection and mask are already set when the event camera wakes.
    camera->GetGameObject()->AddComponent<UICamera>();

    WidgetHearer* hearer = WidgetHearer::New();
    // The hearer destroys the widget it is handed. The call must then return null and not a
    // pointer to the dead widget, although the callback did run once.
    hearer->destroys = true;
    EXPECT_EQ(nullptr, OxbelTools::GetSharedWidget<QuadTestWidget>(Text("Gone"), CallbackOf(hearer))) << "destroyed by the callback";
    EXPECT_EQ(1, hearer->heard);
    UIPanel* shared = OxbelTools::sharedPanel;
    ASSERT_TRUE(TE::Object::op_Implicit(shared));
    Keep(shared->GetGameObject());
    EXPECT_EQ(nullptr, shared->GetTransform()->GetParent()) << "a UI of its own, not under the perspective root";
    EXPECT_TRUE(TE::Object::op_Implicit(shared->GetComponent<UIRoot>()));
    EXPECT_EQ(5, shared->GetGameObject()->GetLayer());
    EXPECT_EQ(100000, shared->GetDepth());

    // The same hearer now spares the widget. A fresh delegate over it keeps the same count, so
    // heard goes from 1 to 2.
    hearer->destroys = false;
    auto* made = OxbelTools::GetSharedWidget<QuadTestWidget>(Text("Gone"), CallbackOf(hearer));
    ASSERT_NE(nullptr, made) << "made again after its destruction";
    EXPECT_EQ(2, hearer->heard);
    EXPECT_EQ(shared, OxbelTools::sharedPanel) << "the one shared panel";
}

TEST_F(OxbelToolsGenericTests, NamesByClassAndTheSecondNamesOfOneOperation)
{
    // UIPanel loses its UI prefix and the camera shows no engine namespace, while the test widget
    // keeps the namespace it was declared in.
    EXPECT_EQ("Panel", Utf8(OxbelTools::GetTypeName<UIPanel>()));
    EXPECT_EQ("Camera", Utf8(OxbelTools::GetTypeName<TE::Camera>()));
    EXPECT_EQ("OxbelTests.QuadTestWidget", Utf8(OxbelTools::GetTypeName<QuadTestWidget>()));
    TE::GameObject* holder = NewWrapped("holder");
    // A child made by class is named after that class. Its panel sits on the new child, so holder
    // itself still has none when GetOrAddComponent is called below.
    EXPECT_EQ("Panel", Utf8(OxbelTools::AddChild<UIPanel>(holder)->GetGameObject()->GetName()));

    auto* panel = OxbelTools::GetOrAddComponent<UIPanel>(holder);
    ASSERT_NE(nullptr, panel);
    EXPECT_EQ(panel, OxbelTools::GetOrAddComponent<UIPanel>(holder)) << "added once";
    TE::GameObject* child = NewWrapped("child");
    child->GetTransform()->SetParent(holder->GetTransform(), false);
    // The child has no panel of its own, so the search has to climb one step to holder.
    EXPECT_EQ(panel, OxbelTools::FindInParents<UIPanel>(child));
    EXPECT_EQ(panel, OxbelTools::FindInParentsOf<UIPanel>(child->GetTransform()));
    EXPECT_EQ(nullptr, OxbelTools::FindInParents<UIPanel>(static_cast<TE::GameObject*>(nullptr)));
    // The pointer stays non-null after this, so the next check passes only if the search asks
    // whether the object is alive.
    TE::Object::DestroyImmediate(child);
    EXPECT_EQ(nullptr, OxbelTools::FindInParents<UIPanel>(child)) << "a destroyed object";

    Tarnix::ArrayOf<UIRoot*>* roots = OxbelTools::FindActive<UIRoot>();
    ASSERT_NE(nullptr, roots) << "an empty array, not none";
    EXPECT_EQ(0, roots->GetLength());
}

TEST_F(OxbelToolsGenericTests, BeginAddsASecondTweenBesideAGroupedOneAndTakesAnUngroupedOne)
{
    TE::GameObject* holder = NewWrapped("holder");
    auto* grouped = holder->AddComponent<TweenScale>();
    // Begin looks for a tween in group 0. With the only one moved to group 3 it finds none to take
    // and has to add another, leaving the grouped tween alone.
    grouped->group = 3;
    auto* begun = UITweener::Begin<TweenScale>(holder, 0.5f);
    ASSERT_NE(nullptr, begun);
    EXPECT_NE(grouped, begun) << "a second one";
    EXPECT_EQ(2, holder->GetComponents<TweenScale>()->GetLength());
    EXPECT_EQ(0, begun->group);
    // A duration of 0.5 seconds gives 1 / 0.5 = 2 steps per second.
    EXPECT_EQ(2.0f, begun->GetStepPerSecond());
    EXPECT_TRUE(begun->GetEnabled());
    EXPECT_EQ(begun, UITweener::Begin<TweenScale>(holder, 1.0f)) << "the ungrouped one is taken again";
    EXPECT_EQ(2, holder->GetComponents<TweenScale>()->GetLength());
}
} // namespace OxbelToolsGenericTest
