#pragma once
// The session kind's C records and interface as plug-ins see them. Binary interface: layouts and
// orders stay as they are.

#include "Modules/XR/XRLifecycle.h"

#include <cstdint>

typedef void (*XRSessionNotification)(XRSubsystemHandle handle, void* userData);
struct XRSessionProvider
{
    void* userData;
    int32_t (*getTrackingState)(XRSubsystemHandle handle, void* userData);
    XRSessionNotification onEarlyUpdate;
    XRSessionNotification onBeforeRender;
    XRSessionNotification onApplicationPause;
    XRSessionNotification onApplicationResume;
};

struct XRSessionInterface
{
    int32_t (*RegisterLifecycleProvider)(const char* pluginName, const char* id, const XRLifecycleProvider* provider);
    // All or nothing: 2 for a null handle or record; a record missing any function brings the
    // defaults back, 2.
    int32_t (*RegisterSessionProvider)(XRSubsystemHandle handle, const XRSessionProvider* provider);
};
