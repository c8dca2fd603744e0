#include "Runtime/Misc/Plugins/Plugins.h"

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/LogTiers.h"

#include <dlfcn.h>
#include <vector>

#define TRELM_LOG_SOURCE "./Runtime/Misc/Plugins.cpp"

namespace
{
    constexpr uint32_t kNoRendererYet = 4;

    struct NativePlugin
    {
        void* library;
        void (*deviceEvent)(void* deviceSpecific, uint32_t rendererType, int event);
        void (*renderEvent)(int data);
    };

    // Nothing registers plug-ins in this engine; the calls below keep their place.
    std::vector<NativePlugin> s_Plugins;
    uint32_t s_CurrentRendererType = kNoRendererYet;
    const PluginRenderBrackets* s_RenderBrackets = nullptr;
}

void* LoadPluginLibrary(const char* path, bool reportErrors)
{
    void* library = dlopen(path, RTLD_NOW);
    if (library == nullptr && reportErrors)
    {
        const char* error = dlerror();
        TRELM_WARNING("Plugins: Couldn't open %s, error: %s", path,
                                error != nullptr ? error : "");
    }
    return library;
}

void* FindPluginSymbol(void* library, const char* name)
{
    return library != nullptr ? dlsym(library, name) : nullptr;
}

void SendGraphicsDeviceEvent(void* deviceSpecific, uint32_t rendererType, int event)
{
    if (event == kGfxDeviceEventInitialize)
        s_CurrentRendererType = rendererType;
    GlobalCallbacks::Get().GraphicsDeviceEvent().Invoke(event);
    for (const NativePlugin& plugin : s_Plugins)
        if (plugin.deviceEvent != nullptr)
            plugin.deviceEvent(deviceSpecific, rendererType, event);
}

uint32_t GetCurrentPluginRendererType()
{
    return s_CurrentRendererType;
}

void SetPluginRenderBrackets(const PluginRenderBrackets* brackets)
{
    s_RenderBrackets = brackets;
}

void SendPluginRenderEvent(int data)
{
    if (s_Plugins.empty() || s_RenderBrackets == nullptr)
        return;
    s_RenderBrackets->begin();
    for (const NativePlugin& plugin : s_Plugins)
        if (plugin.renderEvent != nullptr)
            plugin.renderEvent(data);
    s_RenderBrackets->end();
}

int GetPluginCount()
{
    return int(s_Plugins.size());
}

// No record carries an audio entry, so every index answers 0.
int CallPluginAudioQuery(int, void*)
{
    return 0;
}
