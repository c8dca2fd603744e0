// The drag item over the UI manager's mouse dispatch: the grab offset, the kept depth, the end
// of the drag, disabling and destroying mid-drag, and a second press.
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pennaro/ui/ControlTestSupport.h"
#include "Scripts/Kits/Pennaro/ui/pnroUICamera.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIDragItem.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIManager.h"

#include <gtest/gtest.h>

namespace PennaroTest
{
using Pennaro::pnroUIDragItem;
using Pennaro::pnroUIItem;
using Tarnix::Collector;

namespace
{
// One UI camera over the 200 x 100 screen (world x = screen x - 100, world y = screen y - 50);
// a draggable object at world (0, 0, 5) that casts find around screen (100, 50).
class UIDragItemTests : public ControlFixture
{
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        camera = NewUICamera("UICamera", 0.0f, 0.0f);
        pnroUIItem* item = SleepingItem("handle");
        item->GetTransform()->SetPosition(TE::Vector3{0.0f, 0.0f, 5.0f});
        drag = NewControl<pnroUIDragItem>(item);
        // The rectangle starts at (90, 40) and is 20 by 20, so presses between 90 and 110 across
        // and 40 and 60 up hit the handle.
        Place(item->GetGameObject(), camera, 90.0f, 40.0f, 20.0f, 20.0f);
        Manager();
    }
    // Sets the pointer and the button, then runs one frame, so the press, the move and the release
    // each take a call of their own.
    void MouseFrame(float x, float y, bool down)
    {
        Mouse(x, y);
        MouseButton(down);
        Frame();
    }
    TE::Vector3 Position() { return drag->GetTransform()->GetPosition(); }
    // Handlers on the manager's per-frame event.
    int FrameListeners()
    {
        // With no handler left the event field is null, which counts as 0.
        Tarnix::MulticastDelegate* handlers = Manager()->FrameInputDone;
        return handlers != nullptr ? handlers->GetInvocationCount() : 0;
    }

    Pennaro::pnroUICamera* camera = nullptr;
    pnroUIDragItem* drag = nullptr;
};
} // namespace

TEST_F(UIDragItemTests, TheObjectFollowsThePointerKeepingTheGrabOffsetAndItsDepth)
{
    // The pointer is at world x 2 and the object at 0, so the offset is 0 - 2 = -2.
    MouseFrame(102.0f, 50.0f, true); // 2 units right of the origin
    ASSERT_TRUE(drag->dragging);
    EXPECT_NEAR(-2.0f, drag->grabOffset.x, 1e-4f);
    EXPECT_NEAR(0.0f, drag->grabOffset.z, 1e-6f);
    // Screen (150, 70) is world (50, 20); with the offset of -2 the object goes to (48, 20). The
    // pointer has left the handle's rectangle by now, and the drag goes on.
    MouseFrame(150.0f, 70.0f, true);
    EXPECT_NEAR(48.0f, Position().x, 1e-3f) << "the origin stays 2 units left of the pointer";
    EXPECT_NEAR(20.0f, Position().y, 1e-3f);
    EXPECT_FLOAT_EQ(5.0f, Position().z);
    // Screen (30, 10) is world (-70, -40), which puts the object at (-72, -40).
    MouseFrame(30.0f, 10.0f, true);
    EXPECT_NEAR(-72.0f, Position().x, 1e-3f);
    EXPECT_NEAR(-40.0f, Position().y, 1e-3f);
    EXPECT_FLOAT_EQ(5.0f, Position().z);

    // Released at the same place, so that only the button changes in this frame.
    MouseFrame(30.0f, 10.0f, false);
    EXPECT_FALSE(drag->dragging);
    EXPECT_EQ(0, FrameListeners());
    MouseFrame(180.0f, 90.0f, false);
    EXPECT_NEAR(-72.0f, Position().x, 1e-3f) << "no longer follows";
}

TEST_F(UIDragItemTests, DisablingMidDragStopsItUntilANewPress)
{
    MouseFrame(100.0f, 50.0f, true);
    drag->SetEnabled(false);
    EXPECT_FALSE(drag->dragging);
    EXPECT_EQ(0, FrameListeners());
    MouseFrame(120.0f, 50.0f, true);
    EXPECT_NEAR(0.0f, Position().x, 1e-3f);
    // Enabling listens for presses again, but the button has been down since before, so no press
    // starts and the object stays.
    drag->SetEnabled(true);
    MouseFrame(140.0f, 50.0f, true);
    EXPECT_NEAR(0.0f, Position().x, 1e-3f) << "no resume while the old press holds";
    MouseFrame(140.0f, 50.0f, false);
    // This press is at world x 5 with the object at 0, so the offset is -5; the next frame's
    // pointer at world x 25 then gives 20.
    MouseFrame(105.0f, 50.0f, true);
    MouseFrame(125.0f, 50.0f, true);
    EXPECT_NEAR(20.0f, Position().x, 1e-3f) << "a new press drags again";
}

TEST_F(UIDragItemTests, ASecondPressRecomputesTheOffsetWithoutASecondSubscription)
{
    MouseFrame(102.0f, 50.0f, true);
    MouseFrame(150.0f, 70.0f, true);
    EXPECT_EQ(1, FrameListeners());
    // The object is moved behind the drag's back. The last touch is still at world (50, 20), so
    // the new offset must be (10, 0), not the old -2.
    drag->GetTransform()->SetPosition(TE::Vector3{60.0f, 20.0f, 5.0f});
    drag->BeginDrag(); // as the item's PressStarted calls it
    EXPECT_EQ(1, FrameListeners());
    EXPECT_NEAR(10.0f, drag->grabOffset.x, 1e-3f) << "from where the object is now";
    EXPECT_NEAR(0.0f, drag->grabOffset.y, 1e-3f);
    // World x 60 plus the new offset of 10 gives 70.
    MouseFrame(160.0f, 70.0f, true);
    EXPECT_NEAR(70.0f, Position().x, 1e-3f);
}

TEST_F(UIDragItemTests, DestroyedMidDragTheManagerGoesOn)
{
    MouseFrame(100.0f, 50.0f, true);
    // Destroying the object has to take its handler off the frame event at once; the two frames
    // after it would otherwise call into a dead component.
    TE::Object::DestroyImmediate(drag->GetGameObject());
    EXPECT_EQ(0, FrameListeners());
    MouseFrame(120.0f, 50.0f, true);
    MouseFrame(120.0f, 50.0f, false);
    EXPECT_FALSE(Alive(drag));
}
} // namespace PennaroTest
