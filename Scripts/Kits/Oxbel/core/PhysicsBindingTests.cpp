// The kit's physics seam over the engine's 3-D colliders: widgets under a 3-D event camera get
// trigger boxes fitted to them, a UI3D camera's taps reach the deepest widget among the boxes
// its ray crosses, and a World3D camera's ray takes the nearest solid collider (its events going
// to the root panel's kinematic body above it unless sent to colliders) and passes trigger
// boxes by; an orthographic camera over a 240 x 160 screen, a pixel a world unit.
#include "Modules/Physics/PhysicsManager.h"
#include "Platform/Tarnix/Collector.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Physics/PhysicsComponents.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"
#include "Scripts/Kits/Oxbel/core/KitLinks.h"
#include "Scripts/Kits/Oxbel/core/ObjectList.h"
#include "Scripts/Kits/Oxbel/core/PhysicsCalls.h"
#include "Scripts/Kits/Oxbel/events/EventTestScripts.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestScripts.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestSupport.h"

#include <string>
#include <vector>

namespace PhysicsBindingTest
{
using namespace Oxbel;
using OxbelTest::QuadTestWidget;
using OxbelTest::Utf8;
using Strings = std::vector<std::string>;

// Runs each test against the installed physics binding, with one event camera and one root panel.
// The camera is made before the panel, and the widgets are children of that panel.
class PhysicsBindingTests : public OxbelTest::WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        // With a pixel a world unit and the camera at the origin, screen (120, 80), the middle, is
        // world (0, 0), and screen (135, 80) is world (15, 0).
        platform.screenWidth = 240;
        platform.screenHeight = 160;
        input = CreateObjectFromCode<InputManager>();
        SetManagerBySlot(ManagerContext::kInputManager, input);
        // A copy of the whole table, put back in TearDown so that a change to the shared calls
        // does not reach the next test.
        m_SavedCalls = GetPhysicsCalls();
        // Installed where the kit registers (this program's RegisterOxbelScripts, as the player's).
        ASSERT_NE(nullptr, GetPhysicsCalls().raycast);
        ASSERT_NE(nullptr, GetPhysicsCalls().addBox);
        ResetUICameraState();
        OxbelTest::Heard().clear();
        OxbelTest::Input() = {};
        OxbelTest::InstallInputHooks();
        eventCamera = AddEventCamera(NewPixelCamera("camera"), int32_t(RaycastMode::UI3D));
        Step(1.0f);
        material = NewMaterial("M");
        panel = NewPanel("panel");
    }
    void TearDown() override
    {
        // The static camera state is reset before the base destroys the objects it may refer to.
        // The input manager's slot is emptied before the manager is destroyed, so the slot never
        // holds a dead pointer.
        ResetUICameraState();
        WidgetFixture::TearDown();
        GetPhysicsCalls() = m_SavedCalls;
        SetManagerBySlot(ManagerContext::kInputManager, nullptr);
        ::Object::DestroyObject(input);
    }
    // A recording widget of w x h centred at world (x, y) with the box AddWidgetCollider gives it.
    QuadTestWidget* Widget(const char* name, float x, float y, int32_t w, int32_t h, int32_t depth, float z = 0.0f)
    {
        return NewRecordingQuad(name, panel->GetGameObject(), depth, material, TE::Vector3{x, y, z}, w, h);
    }
    // One frame: the clock moves first so that the time manager reads the new time, then the live
    // event cameras update, and input ends its frame last, after the cameras have read it. The
    // list and its size are read anew on each pass, so a camera leaving the list during an update
    // does not lead to a read past the end.
    void Step(float seconds = 1.0f / 60.0f)
    {
        *platform.clock += seconds;
        time->Update();
        for (int32_t i = 0; UICamera::eventCameras != nullptr && i < UICamera::eventCameras->size; ++i)
            if (UICamera* camera = ItemOf<UICamera>(UICamera::eventCameras, i); IsLive(camera))
                camera->Update();
        input->InputEndFrame();
    }
    // Sends touch 0 at one point for two frames, phase 0 and then phase 3, which the tap test
    // below hears as a press, a release and a click. The touches are cleared without another
    // frame.
    void Tap(float x, float y)
    {
        for (int32_t phase : {0, 3})
        {
            OxbelTest::Input().touches = {TouchSample{0, phase, TE::Vector2{x, y}, 1}};
            Step();
        }
        OxbelTest::Input().touches.clear();
    }
    // Empties the record as it is read, so each comparison covers only the events since the one
    // before.
    static Strings Take()
    {
        Strings heard = OxbelTest::Heard();
        OxbelTest::Heard().clear();
        return heard;
    }

    InputManager* input = nullptr;
    PhysicsCalls m_SavedCalls;
    UICamera* eventCamera = nullptr;
    TE::Material* material = nullptr;
    UIPanel* panel = nullptr;
};

// Follows one box from its making to its switching off. The widget is 20 x 12, and the box must
// have the same width and height, be a trigger and be the collider that the seam's own queries
// return.
TEST_F(PhysicsBindingTests, WidgetsUnderA3DCameraGetTriggerBoxesFittedToThem)
{
    QuadTestWidget* a = Widget("a", 10, -4, 20, 12, 1);
    auto* box = a->GetGameObject()->GetComponent<TE::BoxCollider>();
    ASSERT_TRUE(IsLive(box)) << "a 3-D box through the seam";
    EXPECT_FALSE(IsLive(a->GetGameObject()->GetComponent<TE::BoxCollider2D>()));
    EXPECT_TRUE(box->GetIsTrigger());
    EXPECT_EQ(20.0f, box->GetSize().x);
    EXPECT_EQ(12.0f, box->GetSize().y);
    EXPECT_EQ(box, ColliderOf(a->GetGameObject()));
    EXPECT_EQ(box, BoxColliderOf(a->GetGameObject()));
    SetColliderEnabled(box, false);
    // The change made through the seam is read back both from the engine's component and through
    // the seam, so a setter and getter that agreed only with each other would fail.
    EXPECT_FALSE(box->GetEnabled());
    EXPECT_FALSE(ColliderEnabled(box));
    // The widget itself carries no body; the body belongs to the root panel.
    EXPECT_EQ(nullptr, RigidbodyOf(a->GetGameObject()));
    TE::Component* body = RigidbodyOf(panel->GetGameObject());
    EXPECT_TRUE(IsLive(body)) << "the root panel under a 3-D event camera holds a kinematic body";
    EXPECT_EQ(panel->GetGameObject()->GetComponent<TE::Rigidbody>(), body);
}

// Around the origin, "back" covers -20 to 20 and "front" -10 to 10 on both axes, while "aside"
// covers 50 to 70 in x. The middle of the screen crosses the first two, and depth 4 beats depth 1.
// "aside" has the greatest depth, 9, but must not win because the ray misses it.
TEST_F(PhysicsBindingTests, AUI3DTapReachesTheDeepestWidgetItsRayCrosses)
{
    Widget("back", 0, 0, 40, 40, 1);
    Widget("front", 0, 0, 20, 20, 4);
    Widget("aside", 60, 0, 20, 20, 9);
    ASSERT_TRUE(UICamera::RaycastWidgets(TE::Vector3{120, 80, 0}));
    EXPECT_EQ("front", Utf8(UICamera::raycastHitObject->GetName()));
    Tap(120, 80);
    EXPECT_EQ((Strings{"front OnPress true", "front OnSelect true", "front OnPress false", "front OnClick"}), Take());
    Tap(135, 80);
    // World x 15 is outside the front's edge at 10 and inside the back's at 20. The selection
    // moves at the press: the old widget is deselected before the new one is selected, and both
    // come before the release.
    EXPECT_EQ((Strings{"back OnPress true", "front OnSelect false", "back OnSelect true", "back OnPress false", "back OnClick"}), Take())
        << "only the back widget's box is under (15, 0)";
    // Screen y 130 is world y 50, beyond the back widget's upper edge at 20.
    EXPECT_FALSE(UICamera::RaycastWidgets(TE::Vector3{120, 130, 0})) << "above every box";
}

// The boxes start as triggers, so each one is made solid by hand before the ray can take it. The
// depths are set against the distances: "solid" has depth 5 but lies at z 3, and "nearer" has
// depth 2 at z -3, so a choice by depth would give the wrong box.
TEST_F(PhysicsBindingTests, AWorld3DRayTakesTheNearestSolidColliderAndPassesTriggersBy)
{
    QuadTestWidget* trigger = Widget("trigger", 0, 0, 20, 20, 1);
    eventCamera->raycastMode = int32_t(RaycastMode::World3D);
    EXPECT_FALSE(UICamera::RaycastWidgets(TE::Vector3{120, 80, 0})) << "a trigger box";
    // The camera looks along +z from -10: the box at -3 is met first, whatever the depths.
    QuadTestWidget* solid = Widget("solid", 0, 0, 20, 20, 5, 3.0f);
    solid->GetGameObject()->GetComponent<TE::BoxCollider>()->SetIsTrigger(false);
    QuadTestWidget* nearer = Widget("nearer", 0, 0, 20, 20, 2, -3.0f);
    nearer->GetGameObject()->GetComponent<TE::BoxCollider>()->SetIsTrigger(false);
    ASSERT_TRUE(UICamera::RaycastWidgets(TE::Vector3{120, 80, 0}));
    EXPECT_EQ(panel->GetGameObject(), UICamera::raycastHitObject) << "the body above the collider takes the events";
    // The same ray is cast again with only this flag changed, which shows that the collider was
    // found before too and that just the receiver of the events differs.
    eventCamera->sendToColliders = true;
    ASSERT_TRUE(UICamera::RaycastWidgets(TE::Vector3{120, 80, 0}));
    EXPECT_EQ(nearer->GetGameObject(), UICamera::raycastHitObject);
    auto* box = nearer->GetGameObject()->GetComponent<TE::BoxCollider>();
    // The face toward the camera is the one with the smaller z: the widget's z plus the box's
    // local centre, less half its thickness. A centre of 0 and a thickness of 1 would give -3.5.
    // The sum holds only while the widget is unscaled.
    const float face = -3.0f + box->GetCenter().z - box->GetSize().z * 0.5f;
    EXPECT_NEAR(face, UICamera::lastHitPoint.z, 1e-4f) << "the box's face toward the camera";
    (void)trigger;
}
} // namespace PhysicsBindingTest
