// Two plug-ins the interface tests load, built from this file against the engine's plug-in
// headers only: the first (TRELM_TEST_PLUGIN_FIRST) looks up the graphics interface when loaded,
// hears device events through it and registers an interface of its own; the second finds that
// interface when it is loaded.
#include "Runtime/Misc/Plugins/PluginGraphicsInterface.h"
#include "Runtime/PluginInterface/PluginInterface.h"

#include <cstdint>

namespace
{
struct OwnTable
{
    int (*Answer)();
};

constexpr uint64_t kOwnHigh = 0x0123456789ABCDEFull, kOwnLow = 0xFEDCBA9876543210ull;
} // namespace

#define TRELM_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

#ifdef TRELM_TEST_PLUGIN_FIRST
namespace
{
const PluginGraphicsInterfaceTable* s_Graphics = nullptr;
int s_Events[2] = {};
int s_RendererAtEvent = -1;

void OnDeviceEvent(int eventType)
{
    if (eventType == 0 || eventType == 1)
        ++s_Events[eventType];
    if (eventType == 0)
        s_RendererAtEvent = s_Graphics->GetRendererCode();
}

int Answer()
{
    return 7;
}
const OwnTable kOwn = {&Answer};
} // namespace

TRELM_PLUGIN_EXPORT void TrelmPluginLoad(const PluginInterfaceRegistryTable* registry)
{
    s_Graphics = static_cast<const PluginGraphicsInterfaceTable*>(registry->LookUpInterface(&kPluginGraphicsInterfaceGUID));
    if (s_Graphics != nullptr)
        s_Graphics->AddDeviceEventCallback(&OnDeviceEvent);
    registry->AddInterfaceByHalves(kOwnHigh, kOwnLow, const_cast<OwnTable*>(&kOwn));
}

TRELM_PLUGIN_EXPORT void TrelmPluginUnload()
{
    if (s_Graphics != nullptr)
        s_Graphics->RemoveDeviceEventCallback(&OnDeviceEvent);
    s_Graphics = nullptr;
}

// Whether the graphics interface was found, the device events heard and the renderer code the
// initialise event saw.
TRELM_PLUGIN_EXPORT int TrelmTestPluginFoundGraphics()
{
    return s_Graphics != nullptr;
}
TRELM_PLUGIN_EXPORT int TrelmTestPluginEventCount(int eventType)
{
    return eventType == 0 || eventType == 1 ? s_Events[eventType] : -1;
}
TRELM_PLUGIN_EXPORT int TrelmTestPluginRendererAtEvent()
{
    return s_RendererAtEvent;
}
#else
namespace
{
const OwnTable* s_Found = nullptr;
}

TRELM_PLUGIN_EXPORT void TrelmPluginLoad(const PluginInterfaceRegistryTable* registry)
{
    s_Found = static_cast<const OwnTable*>(registry->LookUpInterfaceByHalves(kOwnHigh, kOwnLow));
}

// The first plug-in's answer through the interface found at load, or -1.
TRELM_PLUGIN_EXPORT int TrelmTestPluginOtherAnswer()
{
    return s_Found != nullptr ? s_Found->Answer() : -1;
}
#endif
