#pragma once
// Native plug-in libraries and the events the engine sends them: loading a library and finding
// its symbols, the graphics-device events (created: 0, shut down: 1) and plug-in render events.
// The player (or a test) adds the libraries it loads as plug-ins; the device events also reach
// the engine's own subscribers through the global callbacks. Main thread (render events on the
// thread that renders).

#include <cstdint>

// Each device event is also raised as GlobalCallbacks' GraphicsDeviceEvent.
enum GfxDeviceEventType
{
    kGfxDeviceEventInitialize = 0,
    kGfxDeviceEventShutdown = 1,
};

// RTLD_NOW; null on failure, with the warning "Plugins: Couldn't open <path>, error: <text>"
// when reportErrors. The caller decides which paths may be opened.
void* LoadPluginLibrary(const char* path, bool reportErrors);
void* FindPluginSymbol(void* library, const char* name);

// Opens the library (as LoadPluginLibrary, errors reported) and keeps it among the plug-ins;
// null when it cannot be opened. A library added twice is kept once. A new one exporting
// TrelmPluginLoad(const PluginInterfaceRegistryTable*) is handed the interface registry.
void* AddNativePlugin(const char* path);
// Takes the library out of the plug-ins, calling its TrelmPluginUnload() when it exports one. It
// stays open: units made from its effects may still run its code.
void RemoveNativePlugin(void* library);

// Called by the graphics devices when they are made (0) and shut down (1): event 0 stores the
// renderer type as the current plug-in renderer type, then the global callbacks and every
// plug-in hear of it.
void SendGraphicsDeviceEvent(void* deviceSpecific, uint32_t rendererType, int event);
// 4 until a device's first initialise event.
uint32_t GetCurrentPluginRendererType();

// The device's brackets around plug-in rendering, installed by the graphics set-up while a
// device exists (null: none).
struct PluginRenderBrackets
{
    void (*begin)();
    void (*end)();
};
void SetPluginRenderBrackets(const PluginRenderBrackets* brackets);
// Calls every plug-in's render callback with data between the brackets; without plug-ins or
// without a device, nothing happens.
void SendPluginRenderEvent(int data);

int GetPluginCount();
// The library of plug-in index, or null outside the plug-ins.
void* GetPluginLibrary(int index);
// 0 for an index outside the plug-ins (and for every plug-in: none answers audio queries).
int CallPluginAudioQuery(int index, void* data);
