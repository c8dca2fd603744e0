#include "Platform/GameController/GameController.h"

#include <algorithm>
#include <cstring>

namespace
{
    std::vector<GCController*> s_Controllers;
    bool s_BackEnd = false;
}

const char* const kGameControllerFrameworkPath = "/System/Library/Frameworks/GameController.framework";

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
    if (std::find(s_Controllers.begin(), s_Controllers.end(), controller) != s_Controllers.end())
        return;
    controller->retain();
    s_Controllers.push_back(controller);
}

void GCController::hostDisconnect(GCController* controller)
{
    auto found = std::find(s_Controllers.begin(), s_Controllers.end(), controller);
    if (found == s_Controllers.end())
        return;
    s_Controllers.erase(found);
    controller->release();
}

void GCController::hostPressPause()
{
    // The handler may disconnect this controller: keep it alive, and the handler with it.
    NSStrong<GCController> hold(this);
    const GCControllerPausedHandler handler = m_PausedHandler;
    if (handler)
        handler(this);
}

void GCSetControllerBackEnd(bool installed)
{
    s_BackEnd = installed;
    if (installed)
        return;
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
