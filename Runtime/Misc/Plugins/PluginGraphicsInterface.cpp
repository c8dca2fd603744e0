/*
 * Builds one constant table of functions that forward to the plug-in loader and the global
 * device-event callbacks, and registers it under its GUID for plug-ins to look up.
 */
#include "Runtime/Misc/Plugins/PluginGraphicsInterface.h"

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Misc/Plugins/Plugins.h"

#include <atomic>

namespace
{
std::atomic<int32_t> s_EventIds{11};

int32_t GetRendererCode()
{
    return int32_t(GetCurrentPluginRendererType());
}

void AddDeviceEventCallback(PluginDeviceEventCallback callback)
{
    GlobalCallbacks::Get().GraphicsDeviceEvent().Register(callback);
}

void RemoveDeviceEventCallback(PluginDeviceEventCallback callback)
{
    GlobalCallbacks::Get().GraphicsDeviceEvent().Unregister(callback);
}

int32_t ReserveEventIds(int32_t count)
{
    // fetch_add answers the old value, so count is added again: from 11, a count of 5 returns 16.
    // Being atomic, it keeps the ranges of concurrent callers apart.
    return s_EventIds.fetch_add(count) + count;
}

const PluginGraphicsInterfaceTable kTable = {&GetRendererCode, &AddDeviceEventCallback, &RemoveDeviceEventCallback, &ReserveEventIds};

} // namespace

void RegisterPluginGraphicsInterface(void*)
{
    GetPluginInterfaceRegistry()->AddInterface(&kPluginGraphicsInterfaceGUID, const_cast<PluginGraphicsInterfaceTable*>(&kTable));
}

const PluginGraphicsInterfaceTable& GetPluginGraphicsInterface()
{
    return kTable;
}
