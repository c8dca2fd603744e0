/*
 * Keeps the process-wide list of connected controllers and tells observers and handlers about
 * changes. The list owns one reference to each controller from connect to disconnect. Both calls
 * change the list before they post, so observers already find it in its new state.
 */
#include "Platform/GameController/GameController.h"

#include "Platform/Foundation/NSNotificationCenter.h"

#include <algorithm>
#include <cstring>

namespace
{
    std::vector<GCController*> s_Controllers;
    bool s_BackEnd = false;
}

const char* const kGameControllerFrameworkPath = "/System/Library/Frameworks/GameController.framework";
const char* const GCControllerDidConnectNotification = "GCControllerDidConnectNotification";
const char* const GCControllerDidDisconnectNotification = "GCControllerDidDisconnectNotification";

GCController::GCController(std::string vendorName, bool attached, Profile profile)
    : m_VendorName(std::move(vendorName)), m_Attached(attached), m_Profile(profile)
{
}

const std::vector<GCController*>& GCController::controllers()
{
    return s_Controllers;
}

void GCController::hostConnect(GCController* controller)
{
    // A repeated connect would otherwise take a second reference and post again.
    if (std::find(s_Controllers.begin(), s_Controllers.end(), controller) != s_Controllers.end())
        return;
    controller->retain();
    s_Controllers.push_back(controller);
    // An observer may disconnect the controller during the post, which drops the list's reference.
    NSStrong<GCController> hold(controller);
    NSNotificationCenter::defaultCenter().postNotificationName(GCControllerDidConnectNotification, controller);
}

void GCController::hostDisconnect(GCController* controller)
{
    auto found = std::find(s_Controllers.begin(), s_Controllers.end(), controller);
    // A controller not in the list has no reference here to release.
    if (found == s_Controllers.end())
        return;
    s_Controllers.erase(found);
    // The observers still see the controller; the list's reference goes after them.
    NSStrong<GCController> hold(controller);
    controller->release();
    NSNotificationCenter::defaultCenter().postNotificationName(GCControllerDidDisconnectNotification, controller);
}

void GCController::hostPressPause()
{
    // The handler may disconnect this controller: keep it alive, and the handler with it.
    NSStrong<GCController> hold(this);
    const GCControllerPausedHandler handler = m_PausedHandler;
    if (handler)
        handler(this);
}

void GCController::hostElementChanged(GCControllerElement* element)
{
    // The handler may disconnect this controller: keep it alive, and the handler with it.
    NSStrong<GCController> hold(this);
    // The getter returns a reference, so this copy lets the handler replace itself while it runs.
    const GCControllerValueChangedHandler handler = m_Gamepad.valueChangedHandler();
    if (handler)
        handler(&m_Gamepad, element);
}

void GCSetControllerBackEnd(bool installed)
{
    // Cleared before the disconnects, so their observers already find the framework missing.
    s_BackEnd = installed;
    if (installed)
        return;
    // The list is read anew each round, as observers may change it; the latest connected goes
    // first.
    while (!s_Controllers.empty())
        GCController::hostDisconnect(s_Controllers.back());
}

bool GCLoadControllerFramework(const char* path, std::string* reason)
{
    if (s_BackEnd && path != nullptr && std::strcmp(path, kGameControllerFrameworkPath) == 0)
        return true;
    if (reason != nullptr)
        *reason = "framework missing";
    return false;
}
