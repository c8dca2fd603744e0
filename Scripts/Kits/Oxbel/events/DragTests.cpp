// Drags through the event camera on real 2-D boxes under an orthographic camera over a 240 x 160
// screen (a screen pixel a world unit, (120, 80) the origin), the fingers injected behind the
// camera's input hooks: drag-and-drop items (axis restrictions, press and hold, the buttons that
// never drag, clones, containers, disabling mid-drag), drag objects (the first drag, the drag
// plane's axes, whole units inside a panel, momentum or none, nearly stopped time), resize
// handles, the draggable camera (its bounds, the first drag, the drag's axes, the spring back),
// and centring a scroll view on a child (the page flip, the last child, one axis).
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Platform/Tarnix/Collector.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/core/KitLinks.h"
#include "Scripts/Kits/Oxbel/events/EventTestScripts.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/events/UICenterScrollViewOnChild.h"
#include "Scripts/Kits/Oxbel/events/UIDragAndDropItem.h"
#include "Scripts/Kits/Oxbel/events/UIDragObject.h"
#include "Scripts/Kits/Oxbel/events/UIDraggableCamera.h"
#include "Scripts/Kits/Oxbel/interaction/UIScrollView.h"
#include "Scripts/Kits/Oxbel/layout/UIGrid.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/tweens/SpringPanel.h"
#include "Scripts/Kits/Oxbel/tweens/SpringPosition.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestScripts.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestSupport.h"

#include <algorithm>
#include <string>
#include <vector>

namespace DragTest
{
using namespace Oxbel;
using OxbelTest::Heard;
using OxbelTest::QuadTestWidget;
using Strings = std::vector<std::string>;
using Tarnix::Collector;

class DragTests : public OxbelTest::WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        platform.screenWidth = 240;
        platform.screenHeight = 160;
        input = CreateObjectFromCode<InputManager>();
        SetManagerBySlot(ManagerContext::kInputManager, input);
        physics = CreateObjectFromCode<Physics2DSettings>();
        SetManagerBySlot(ManagerContext::kPhysics2DSettings, physics);
        ResetUICameraState();
        m_SavedLinks = GetKitLinks();
        Heard().clear();
        OxbelTest::Input() = {};
        OxbelTest::InstallInputHooks();
        eventCamera = NewEventCamera();
        Step(1.0f);
        material = NewMaterial("M");
        panel = NewPanel("panel");
    }
    void TearDown() override
    {
        TE::Time::SetTimeScale(1.0f);
        GetKitLinks() = m_SavedLinks;
        ResetUICameraState();
        WidgetFixture::TearDown();
        SetManagerBySlot(ManagerContext::kPhysics2DSettings, nullptr);
        ::Object::DestroyObject(physics);
        SetManagerBySlot(ManagerContext::kInputManager, nullptr);
        ::Object::DestroyObject(input);
    }

    UICamera* NewEventCamera() { return AddEventCamera(NewPixelCamera("camera"), int32_t(RaycastMode::UI2D)); }
    // A recording widget of w x h at (x, y) in its parent (the panel without one), with its 2-D box.
    QuadTestWidget* Widget(const char* name, float x, float y, int32_t w, int32_t h, TE::GameObject* parent = nullptr)
    {
        return NewRecordingQuad(name, parent != nullptr ? parent : panel->GetGameObject(), 1, material, TE::Vector3{x, y, 0}, w, h);
    }
    UIDragAndDropItem* Item(const char* name, float x, float y, TE::GameObject* parent = nullptr)
    {
        auto* item = Widget(name, x, y, 30, 30, parent)->GetGameObject()->AddComponent<UIDragAndDropItem>();
        item->Start();
        return item;
    }
    // One frame a sixtieth of a second later (or seconds): the time moves, the camera processes.
    void Step(float seconds = 1.0f / 60.0f)
    {
        *platform.clock += seconds;
        time->Update();
        for (int32_t i = 0; UICamera::eventCameras != nullptr && i < UICamera::eventCameras->size; ++i)
            if (UICamera* camera = ItemOf<UICamera>(UICamera::eventCameras, i); IsLive(camera))
                camera->Update();
        input->InputEndFrame();
    }
    // A finger's sample for the next frame, in world units from the screen's centre.
    void Touch(int32_t phase, float x, float y)
    {
        OxbelTest::Input().touches = {TouchSample{0, phase, TE::Vector2{120 + x, 80 + y}, 1}};
        Step();
        OxbelTest::Input().touches.clear();
    }
    // Down at from, moved to to, and (unless held) up there.
    void Slide(TE::Vector2 from, TE::Vector2 to, bool lift = true)
    {
        Touch(0, from.x, from.y);
        Touch(1, to.x, to.y);
        if (lift)
            Touch(3, to.x, to.y);
    }
    // The mouse at a point (world units from the centre), the left button going down (0) or up
    // (1) with it.
    void Mouse(float x, float y, int button = -1)
    {
        input->SetMousePosition(120 + x, 80 + y);
        if (button == 0 || button == 1)
            input->SetKeyState(323, button == 0);
        Step();
    }
    void Click(float x, float y)
    {
        Mouse(x, y);
        Mouse(x, y, 0);
        Mouse(x, y, 1);
    }
    bool HeardLine(const std::string& line) { return std::find(Heard().begin(), Heard().end(), line) != Heard().end(); }

    InputManager* input = nullptr;
    Physics2DSettings* physics = nullptr;
    UICamera* eventCamera = nullptr;
    TE::Material* material = nullptr;
    UIPanel* panel = nullptr;

private:
    KitLinks m_SavedLinks;
};

// ---- Drag and drop ----

TEST_F(DragTests, AnAxisRestrictionRefusesTheOtherAxisAndEqualMovementStartsEither)
{
    struct Case
    {
        UIDragAndDropItem::Restriction restriction;
        float dx, dy;
        bool drags;
    };
    const Case cases[] = {
        {UIDragAndDropItem::Restriction::Vertical, 50, 10, false},  {UIDragAndDropItem::Restriction::Vertical, 10, -50, true},
        {UIDragAndDropItem::Restriction::Vertical, 30, 30, true},   {UIDragAndDropItem::Restriction::Horizontal, 10, 50, false},
        {UIDragAndDropItem::Restriction::Horizontal, -30, 30, true}, {UIDragAndDropItem::Restriction::None, 0, 50, true},
        {UIDragAndDropItem::Restriction::PressAndHold, 50, 0, false},
    };
    for (const Case& c : cases)
    {
        UIDragAndDropItem* item = Item("item", 0, 0);
        item->restriction = int32_t(c.restriction);
        Slide({0, 0}, {c.dx, c.dy}, false);
        EXPECT_EQ(c.drags, item->isDragging) << int32_t(c.restriction) << " by " << c.dx << ", " << c.dy;
        EXPECT_EQ(c.drags, UIDragAndDropItem::IsDragged(item->GetGameObject()));
        Touch(3, c.dx, c.dy);
        EXPECT_FALSE(item->isDragging);
        EXPECT_FALSE(UIDragAndDropItem::IsDragged(item->GetGameObject()));
        TE::Object::DestroyImmediate(item->GetGameObject());
    }
}

TEST_F(DragTests, PressAndHoldStartsInTheUpdateAfterTheDelay)
{
    UIDragAndDropItem* item = Item("item", 0, 0);
    item->restriction = int32_t(UIDragAndDropItem::Restriction::PressAndHold);
    item->pressAndHoldDelay = 0.5f;
    Touch(0, 0, 0);
    Step(0.3f);
    item->Update();
    EXPECT_FALSE(item->isDragging) << "0.3 s held";
    Step(0.3f);
    item->Update();
    EXPECT_TRUE(item->isDragging) << "0.6 s held";
    // The finger now moves the item.
    Touch(1, 20, 0);
    const TE::Vector3 before = item->GetTransform()->GetPosition();
    Touch(1, 30, 0);
    EXPECT_NEAR(before.x + 10, item->GetTransform()->GetPosition().x, 1e-3f);
    Touch(3, 30, 0);
    EXPECT_FALSE(item->isDragging);
}

TEST_F(DragTests, RightAndMiddlePressesNeverPressAnItem)
{
    UIDragAndDropItem* item = Item("item", 0, 0);
    for (int32_t id : {-2, -3})
    {
        UICamera::currentPointerID = id;
        item->OnPress(true);
        EXPECT_FALSE(item->isPressed) << id;
    }
    UICamera::currentPointerID = -1;
    item->OnPress(true);
    EXPECT_TRUE(item->isPressed);
}

TEST_F(DragTests, AContainerTakesTheDropAndTheGridsCloseAndFillTheirCells)
{
    TE::GameObject* gridA = NewWrapped("grid A");
    gridA->GetTransform()->SetParent(panel->GetTransform());
    auto* a = gridA->AddComponent<UIGrid>();
    a->cellWidth = 40;
    a->Start();
    UIDragAndDropItem* first = Item("first", 0, 0, gridA);
    UIDragAndDropItem* second = Item("second", 40, 0, gridA);
    Item("third", 80, 0, gridA);
    // A container without a target reparents to itself.
    QuadTestWidget* box = Widget("box", 0, -60, 100, 40);
    auto* container = box->GetGameObject()->AddComponent<UIDragAndDropContainer>();
    container->Start();
    EXPECT_EQ(box->GetTransform(), container->reparentTarget);

    Slide({40, 0}, {20, -60});
    EXPECT_EQ(box->GetTransform(), second->GetTransform()->GetParent()) << "dropped on the box";
    EXPECT_FALSE(UIDragAndDropItem::IsDragged(second->GetGameObject()));
    EXPECT_EQ(second->GetGameObject()->GetComponent<TE::BoxCollider2D>()->GetEnabled(), true) << "its hit area back";
    // The grid it left lays out again in its next update: the third item moves up to the gap.
    a->Update();
    EXPECT_FLOAT_EQ(40.0f, gridA->GetTransform()->GetChild(1)->GetLocalPosition().x);
    EXPECT_EQ(first->GetTransform(), gridA->GetTransform()->GetChild(0));

    // Dropped on nothing, an item goes back to where it came from.
    Slide({0, 0}, {100, 60});
    EXPECT_EQ(gridA->GetTransform(), first->GetTransform()->GetParent());
}

TEST_F(DragTests, ACloneIsDraggedInsteadAndGoesAtTheDrop)
{
    UIDragAndDropItem* source = Item("source", 0, 0);
    source->cloneOnDrag = true;
    const int32_t children = panel->GetTransform()->GetChildCount();
    Touch(0, 0, 0);
    Heard().clear();
    Touch(1, 0, 50);
    ASSERT_EQ(children + 1, panel->GetTransform()->GetChildCount()) << "the copy beside it";
    TE::GameObject* copy = panel->GetTransform()->GetChild(children)->GetGameObject();
    EXPECT_TRUE(HeardLine("source OnPress false")) << "the source is let go";
    EXPECT_TRUE(HeardLine("source OnHover false"));
    EXPECT_TRUE(UIDragAndDropItem::IsDragged(copy));
    EXPECT_FALSE(UIDragAndDropItem::IsDragged(source->GetGameObject()));
    EXPECT_FALSE(source->isDragging);
    Touch(3, 0, 50);
    EXPECT_FALSE(UIDragAndDropItem::IsDragged(copy));
    EXPECT_EQ(0, UIDragAndDropItem::draggedItems->size);
    EXPECT_FLOAT_EQ(0.0f, source->GetTransform()->GetLocalPosition().y) << "the source never moved";
}

TEST_F(DragTests, DisablingADraggedItemEndsTheDragWhereItCameFrom)
{
    UIDragAndDropItem* item = Item("item", 0, 0);
    Slide({0, 0}, {0, 50}, false);
    ASSERT_TRUE(item->isDragging);
    item->SetEnabled(false);
    EXPECT_FALSE(item->isDragging);
    EXPECT_FALSE(UIDragAndDropItem::IsDragged(item->GetGameObject()));
    EXPECT_EQ(panel->GetTransform(), item->GetTransform()->GetParent());
    Touch(3, 0, 50);
}

TEST_F(DragTests, AClickPicksAnItemUpTheNextClickDropsItAndARightPressReturnsIt)
{
    eventCamera->touchEnabled = false;
    UIDragAndDropItem* item = Item("item", 0, 0);
    item->clickToDrag = true;
    QuadTestWidget* box = Widget("box", 0, -60, 100, 40);
    box->GetGameObject()->AddComponent<UIDragAndDropContainer>()->Start();
    Click(0, 0);
    ASSERT_TRUE(item->isDragging) << "picked up by the click";
    // It follows the mouse; the next click, on the box, drops it there.
    Mouse(10, -60);
    EXPECT_NEAR(10.0f, item->GetTransform()->GetPosition().x, 1e-3f);
    Click(10, -60);
    EXPECT_FALSE(item->isDragging);
    EXPECT_EQ(box->GetTransform(), item->GetTransform()->GetParent());

    // Picked up again, a right press sends it back.
    Mouse(40, 40);
    Click(10, -60);
    ASSERT_TRUE(item->isDragging);
    Mouse(60, 60);
    UICamera::currentPointerID = -2;
    item->OnGlobalPress(nullptr, true);
    EXPECT_FALSE(item->isDragging);
    EXPECT_EQ(box->GetTransform(), item->GetTransform()->GetParent()) << "back where it was picked up";
}

// ---- Drag objects and resize handles ----

class DragObjectTests : public DragTests
{
protected:
    UIDragObject* Dragger(TE::Transform* target)
    {
        QuadTestWidget* handle = Widget("handle", 0, 0, 60, 60);
        auto* drag = handle->GetGameObject()->AddComponent<UIDragObject>();
        Collector::StoreReference(&drag->target, target);
        drag->OnEnable();
        return drag;
    }
};

TEST_F(DragObjectTests, TheFirstDragOnlyTakesHoldAndTheScaleKeepsItsAxes)
{
    struct Case
    {
        TE::Vector3 scale;
        float x, y;
    };
    for (Case c : {Case{{1, 1, 0}, 30, 20}, Case{{1, 0, 0}, 30, 0}, Case{{0, 1, 0}, 0, 20}})
    {
        TE::GameObject* target = NewWrapped("target");
        UIDragObject* drag = Dragger(target->GetTransform());
        drag->dragEffect = int32_t(UIDragObject::DragEffect::None);
        drag->SetDragMovement(c.scale);
        Touch(0, 0, 0);
        Touch(1, 45, 0);
        EXPECT_FLOAT_EQ(0.0f, target->GetTransform()->GetPosition().x) << "the first drag takes hold";
        Touch(1, 75, 20);
        EXPECT_FLOAT_EQ(c.x, target->GetTransform()->GetPosition().x);
        EXPECT_FLOAT_EQ(c.y, target->GetTransform()->GetPosition().y);
        Touch(3, 75, 20);
        TE::Object::DestroyImmediate(drag->GetGameObject());
    }
}

TEST_F(DragObjectTests, InsideAPanelTheTargetLandsOnWholeUnitsHalvesToEven)
{
    TE::GameObject* target = NewWrapped("target");
    target->GetTransform()->SetParent(panel->GetTransform());
    UIDragObject* drag = Dragger(target->GetTransform());
    drag->FindPanel();
    ASSERT_TRUE(IsLive(drag->clipPanel));
    for (auto [moved, landed] : {std::pair{2.5f, 2.0f}, std::pair{1.0f, 4.0f}})
    {
        drag->Move(TE::Vector3{moved, 0, 0});
        EXPECT_FLOAT_EQ(landed, target->GetTransform()->GetLocalPosition().x) << "after " << moved;
    }
}

TEST_F(DragObjectTests, MomentumCarriesOnWithAnEffectAndNotWithout)
{
    for (auto effect : {UIDragObject::DragEffect::None, UIDragObject::DragEffect::MomentumAndSpring})
    {
        TE::GameObject* target = NewWrapped("target");
        UIDragObject* drag = Dragger(target->GetTransform());
        drag->dragEffect = int32_t(effect);
        Touch(0, 0, 0);
        for (float x : {45.0f, 55.0f, 65.0f, 75.0f})
        {
            Touch(1, x, 0);
            drag->LateUpdate();
        }
        Touch(3, 75, 0);
        const float released = target->GetTransform()->GetPosition().x;
        for (int32_t i = 0; i < 10; ++i)
        {
            Step();
            drag->LateUpdate();
        }
        if (effect == UIDragObject::DragEffect::None)
            EXPECT_FLOAT_EQ(released, target->GetTransform()->GetPosition().x) << "no momentum";
        else
            EXPECT_GT(target->GetTransform()->GetPosition().x, released + 1.0f) << "coasts on";
        TE::Object::DestroyImmediate(drag->GetGameObject());
    }
}

TEST_F(DragObjectTests, NearlyStoppedTimeTakesNoPressesButStoppedTimeDoes)
{
    TE::GameObject* target = NewWrapped("target");
    UIDragObject* drag = Dragger(target->GetTransform());
    UICamera::currentPointerID = -1;
    TE::Time::SetTimeScale(0.005f);
    drag->OnPress(true);
    EXPECT_FALSE(drag->isPressed) << "time scale 0.005";
    TE::Time::SetTimeScale(0.0f);
    drag->OnPress(true);
    EXPECT_TRUE(drag->isPressed) << "time scale 0";
    drag->OnPress(false);
    for (int32_t id : {-2, -3})
    {
        UICamera::currentPointerID = id;
        drag->OnPress(true);
        EXPECT_FALSE(drag->isPressed) << "button " << id;
    }
}

TEST_F(DragObjectTests, AResizeHandleWorksFromTheStartSizeWithinItsLimits)
{
    QuadTestWidget* window = Widget("window", -40, 0, 120, 120);
    QuadTestWidget* corner = Widget("corner", 30, 30, 20, 20);
    auto* resize = corner->GetGameObject()->AddComponent<UIDragResizeWidget>();
    Collector::StoreReference(&resize->target, static_cast<UIWidget*>(window));
    resize->pivot = 2; // the top-right corner follows the handle
    Touch(0, 30, 30);
    // The drag starts where the finger is once it has moved past the threshold.
    Touch(1, 80, 30);
    EXPECT_EQ(120, window->GetWidth());
    Touch(1, 130, 30);
    EXPECT_EQ(170, window->GetWidth()) << "50 wider";
    // Back and forth: each frame from the size at the start, so nothing drifts.
    for (int32_t i = 0; i < 20; ++i)
        Touch(1, 80.5f + float(i % 3) * 13.3f, 30.25f);
    Touch(1, 80, 30);
    EXPECT_EQ(120, window->GetWidth());
    EXPECT_EQ(120, window->GetHeight());
    // Far inwards stops at the least size.
    Touch(1, -200, -200);
    EXPECT_EQ(100, window->GetWidth());
    EXPECT_EQ(100, window->GetHeight());
    Touch(3, -200, -200);
}

// ---- The draggable camera ----

class DraggableCameraTests : public DragTests
{
protected:
    // A camera of a unit a pixel over the 240 x 160 screen, woken with its bounds root set.
    UIDraggableCamera* NewDraggable(TE::Transform* bounds)
    {
        TE::GameObject* go = NewPixelCamera("draggable")->GetGameObject();
        go->SetActive(false);
        auto* draggable = go->AddComponent<UIDraggableCamera>();
        Collector::StoreReference(&draggable->boundsRoot, bounds);
        go->SetActive(true);
        return draggable;
    }
    // A holder of one w x h widget centred on the origin.
    TE::Transform* Bounds(int32_t w, int32_t h)
    {
        TE::GameObject* holder = NewWrapped("bounds");
        holder->GetTransform()->SetParent(panel->GetTransform());
        if (w > 0)
            NewQuad("area", holder, 0, material)->SetDimensions(w, h);
        return holder->GetTransform();
    }
    TE::Vector3 At(UIDraggableCamera* camera) { return camera->GetTransform()->GetPosition(); }
};

TEST_F(DraggableCameraTests, WithoutABoundsRootItSaysSoAndTurnsOff)
{
    UIDraggableCamera* camera = NewDraggable(nullptr);
    EXPECT_FALSE(camera->GetEnabled());
    ASSERT_EQ(1u, Errors().size());
    EXPECT_NE(std::string::npos, Errors()[0].find("has no bounds root")) << Errors()[0];
}

TEST_F(DraggableCameraTests, TheFirstDragOnlyTakesHoldUnlessToldAndTheScaleTurnsAndLimitsDeltas)
{
    struct Case
    {
        TE::Vector2 scale;
        bool ignoreFirst;
        TE::Vector2 moved;
    };
    // Two drags of (10, 5): the camera moves against them.
    for (Case c : {Case{{1, 1}, true, {-10, -5}}, Case{{1, 1}, false, {-20, -10}}, Case{{1, 0}, true, {-10, 0}}, Case{{2, 1}, true, {-20, -5}}})
    {
        UIDraggableCamera* camera = NewDraggable(Bounds(4000, 4000));
        camera->dragScale = c.scale;
        camera->ignoreFirstDrag = c.ignoreFirst;
        camera->Press(true);
        camera->Drag({10, 5});
        camera->Drag({10, 5});
        EXPECT_FLOAT_EQ(c.moved.x, At(camera).x) << c.scale.x << ", " << c.scale.y << (c.ignoreFirst ? " ignoring" : "");
        EXPECT_FLOAT_EQ(c.moved.y, At(camera).y);
        camera->Press(false);
        EXPECT_FALSE(IsLive(camera->GetGameObject()->GetComponent<SpringPosition>())) << "inside its bounds: no spring";
    }
}

TEST_F(DraggableCameraTests, OutsideItsBoundsItSpringsBackInWorldSpaceAtThirteen)
{
    // Bounds 300 x 200 about the origin, the view 240 x 160: the camera may go 30 either way.
    UIDraggableCamera* camera = NewDraggable(Bounds(300, 200));
    camera->ignoreFirstDrag = false;
    camera->Press(true);
    camera->Drag({-100, 0});
    camera->Press(false);
    SpringPosition* spring = camera->GetGameObject()->GetComponent<SpringPosition>();
    ASSERT_TRUE(IsLive(spring));
    EXPECT_FLOAT_EQ(13.0f, spring->strength);
    EXPECT_TRUE(spring->worldSpace);
    EXPECT_FLOAT_EQ(30.0f, spring->target.x);
    EXPECT_FLOAT_EQ(0.0f, spring->target.y);

    // A bounds root without children constrains nothing.
    UIDraggableCamera* free = NewDraggable(Bounds(0, 0));
    free->ignoreFirstDrag = false;
    free->Press(true);
    free->Drag({-500, 0});
    free->Press(false);
    EXPECT_FLOAT_EQ(500.0f, At(free).x);
    EXPECT_FALSE(IsLive(free->GetGameObject()->GetComponent<SpringPosition>()));
}

// ---- Centring on a child ----

class CentreTests : public DragTests
{
protected:
    // A clipped 100 x 100 panel whose view moves along axes, its content five children 100 apart
    // along x (or y), under a started centring component unless it goes without.
    void SetUpView(UIScrollView::ScrollAxes axes, bool vertical, bool centring = true)
    {
        clip = NewPanel("clip", 1);
        clip->SetClipping(int32_t(UIPanel::ClipMode::SoftEdges));
        clip->SetBaseClipRegion({0, 0, 100, 100});
        view = clip->GetGameObject()->AddComponent<UIScrollView>();
        view->axes = int32_t(axes);
        content = NewWrapped("content");
        content->GetTransform()->SetParent(clip->GetTransform());
        for (int32_t i = 0; i < 5; ++i)
        {
            QuadTestWidget* page = NewQuad(("page " + std::to_string(i)).c_str(), content, 0, material);
            page->SetDimensions(90, 90);
            page->GetTransform()->SetLocalPosition(vertical ? TE::Vector3{0, -100.0f * float(i), 0} : TE::Vector3{100.0f * float(i), 0, 0});
        }
        if (!centring)
            return;
        centre = content->AddComponent<UICenterScrollViewOnChild>();
        centre->Start();
    }
    // The view moved so that page i sits in the clip's centre, as a drag leaves it.
    void At(int32_t i)
    {
        clip->GetTransform()->SetLocalPosition({-100.0f * float(i), 0, 0});
        clip->SetClipOffset({100.0f * float(i), 0});
    }
    TE::GameObject* Page(int32_t i) { return content->GetTransform()->GetChild(i)->GetGameObject(); }
    TE::Vector3 SpringTarget() { return clip->GetGameObject()->GetComponent<SpringPanel>()->target; }

    UIPanel* clip = nullptr;
    UIScrollView* view = nullptr;
    TE::GameObject* content = nullptr;
    UICenterScrollViewOnChild* centre = nullptr;
};

TEST_F(CentreTests, ADragPastTheThresholdFlipsToTheNextActivePageAndAShorterOneStays)
{
    SetUpView(UIScrollView::ScrollAxes::Horizontal, false);
    centre->pageFlipThreshold = 50;
    ASSERT_EQ(Page(0), centre->centeredObject) << "centred as it starts";
    PointerState* pointer = PointerState::New();
    Collector::StoreReference(&UICamera::currentPointer, pointer);
    struct Case
    {
        float drag;
        int32_t page;
    };
    // From page 1: leftwards past the threshold turns to the next page, rightwards to the one
    // before; 40 either way stays.
    At(1);
    for (Case c : {Case{-60, 2}, Case{60, 0}, Case{-40, 1}, Case{40, 1}})
    {
        centre->CenterOn(Page(1)->GetTransform());
        pointer->totalDelta = TE::Vector2{c.drag, 0};
        centre->Recenter();
        EXPECT_EQ(Page(c.page), centre->centeredObject) << c.drag;
    }
    // An inactive page is passed over, either way.
    Page(2)->SetActive(false);
    for (Case c : {Case{-60, 3}, Case{60, 1}})
    {
        At(c.drag < 0 ? 1 : 3);
        centre->CenterOn(Page(c.drag < 0 ? 1 : 3)->GetTransform());
        pointer->totalDelta = TE::Vector2{c.drag, 0};
        centre->Recenter();
        EXPECT_EQ(Page(c.page), centre->centeredObject) << c.drag << " past the inactive page";
    }
    Page(2)->SetActive(true);
    // The last page flips to itself.
    At(4);
    centre->CenterOn(Page(4)->GetTransform());
    pointer->totalDelta = TE::Vector2{-60, 0};
    centre->Recenter();
    EXPECT_EQ(Page(4), centre->centeredObject);
    EXPECT_FLOAT_EQ(-400.0f, SpringTarget().x) << "the spring brings page 4 to the centre";
}

TEST_F(CentreTests, AVerticalViewCentresOnlyAlongYAndNoChildCentresNothing)
{
    SetUpView(UIScrollView::ScrollAxes::Vertical, true);
    clip->GetTransform()->SetLocalPosition({7, 0, 0});
    centre->CenterOn(Page(2)->GetTransform());
    EXPECT_FLOAT_EQ(7.0f, SpringTarget().x) << "x kept";
    EXPECT_FLOAT_EQ(200.0f, SpringTarget().y);
    EXPECT_FLOAT_EQ(8.0f, clip->GetGameObject()->GetComponent<SpringPanel>()->strength);
    centre->CenterOn(nullptr);
    EXPECT_EQ(nullptr, centre->centeredObject) << "nothing to centre on";
}

TEST_F(CentreTests, AClickOnAChildWithoutACentringComponentSpringsAtSix)
{
    SetUpView(UIScrollView::ScrollAxes::Horizontal, false, false);
    auto* click = Page(3)->AddComponent<UICenterScrollViewOnClick>();
    click->OnClick();
    SpringPanel* spring = clip->GetGameObject()->GetComponent<SpringPanel>();
    ASSERT_TRUE(IsLive(spring));
    EXPECT_FLOAT_EQ(6.0f, spring->strength);
    EXPECT_FLOAT_EQ(-300.0f, spring->target.x);
    EXPECT_FLOAT_EQ(0.0f, spring->target.y) << "the axis it cannot move keeps its place";
}
} // namespace DragTest
