/*
 * Checks two lifetime rules of game controllers: a disconnect can free the controller, and that
 * can happen inside the controller's own callback. Both tests switch the back end on, connect a
 * pad, then release their own reference so that the connected list holds the last one. Events are
 * then driven through the host calls, and the results are collected in local vectors that outlive
 * the pad.
 */
#include "Platform/GameController/GameController.h"

#include "Platform/Foundation/NSNotificationCenter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    // Keeps the back end on for one test. The destructor switches it off even when a failed ASSERT
    // returns early, so the next test starts without it.
    struct BackEndScope
    {
        BackEndScope() { GCSetControllerBackEnd(true); }
        ~BackEndScope() { GCSetControllerBackEnd(false); }
    };
}

// Connecting and disconnecting post their notifications with the controller, which the observers
// still see alive on disconnect even when the list held the last reference.
TEST(GameControllerTests, ConnectAndDisconnectPostTheirNotifications)
{
    BackEndScope backEnd;
    std::vector<std::string> posted;
    NSNotificationCenter& center = NSNotificationCenter::defaultCenter();
    const auto record = [&](const NSNotification& notification) {
        const GCController* controller = static_cast<const GCController*>(notification.object);
        // The name is copied into a string here because the controller may be gone once the
        // disconnect has been posted.
        posted.push_back(std::string(notification.name) + " " + controller->vendorName());
    };
    const auto connected = center.addObserverForName(GCControllerDidConnectNotification, nullptr, record);
    const auto disconnected = center.addObserverForName(GCControllerDidDisconnectNotification, nullptr, record);
    GCController* controller = new GCController("Pad", true, GCController::Profile::kExtended);
    GCController::hostConnect(controller);
    // The second connect of the same controller must post nothing: the expected list below holds a
    // single connect entry.
    GCController::hostConnect(controller);
    controller->release();
    GCController::hostDisconnect(controller);
    // The observers write to a local vector by reference, so they are removed before it goes out
    // of scope.
    center.removeObserver(connected);
    center.removeObserver(disconnected);
    EXPECT_EQ((std::vector<std::string>{ "GCControllerDidConnectNotification Pad", "GCControllerDidDisconnectNotification Pad" }), posted);
    EXPECT_TRUE(GCController::controllers().empty());
}

// The value-changed handler gets the element the back end names; a handler may disconnect the
// controller whose last reference that was.
TEST(GameControllerTests, AValueChangedHandlerMayDisconnectItsController)
{
    BackEndScope backEnd;
    GCController* controller = new GCController("Pad", true, GCController::Profile::kExtended);
    GCController::hostConnect(controller);
    controller->release();
    std::vector<const GCControllerElement*> changed;
    controller->extendedGamepad()->setValueChangedHandler([&](GCGamepad* profile, GCControllerElement* element) {
        changed.push_back(element);
        if (element == &profile->buttonB)
            GCController::hostDisconnect(controller);
    });
    GCExtendedGamepad* pad = controller->extendedGamepad();
    pad->buttonA = GCControllerButtonInput{ true, 1.0f };
    controller->hostElementChanged(&pad->buttonA);
    controller->hostElementChanged(&pad->leftThumbstick);
    // ASSERT rather than EXPECT, since the next checks index the vector.
    ASSERT_EQ(2u, changed.size());
    EXPECT_EQ(&pad->buttonA, changed[0]);
    EXPECT_EQ(&pad->leftThumbstick, changed[1]);
    // This has to be the last use of the pad, as the handler disconnects it; the checks that
    // follow read just the local vector and the controller list.
    controller->hostElementChanged(&pad->buttonB);
    EXPECT_EQ(3u, changed.size());
    EXPECT_TRUE(GCController::controllers().empty());
}
