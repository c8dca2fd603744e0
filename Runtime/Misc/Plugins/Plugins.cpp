/*
 * Opens native plug-in libraries, keeps one record for each and passes engine events on to them.
 * AddNativePlugin opens the library, records it and hands it the interface registry;
 * RemoveNativePlugin undoes the record and lets the plug-in clean up. Device events go first to
 * the global callbacks and then to the records, and an initialise event also sets the renderer
 * code that the graphics interface reports. The records, that code and the render brackets are
 * file-wide state without a lock.
 */
#include "Runtime/Misc/Plugins/Plugins.h"

#include "Platform/CrashReporter/NativeCrashReporter.h"
#include "Platform/Tarnix/Collector.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Misc/Plugins/PluginGraphicsInterface.h"
#include "Runtime/PluginInterface/PluginInterface.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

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

    std::vector<NativePlugin> s_Plugins;
    uint32_t s_CurrentRendererType = kNoRendererYet;
    // Not owned: the brackets must outlive their use here, until another pointer or null is set.
    const PluginRenderBrackets* s_RenderBrackets = nullptr;

    // The graphics interface is registered here: a program that loads plug-ins references
    // nothing of its file, and the linker would leave that file's node out.
    RegisterRuntimeInitializeAndCleanup s_GraphicsInterfaceNode(&RegisterPluginGraphicsInterface, nullptr, 0);
}

void* LoadPluginLibrary(const char* path, bool reportErrors)
{
    // RTLD_NOW resolves the library's functions at once, so a missing one fails here and not at
    // its first call.
    void* library = Tarnix::Collector::OpenLibrary(path, RTLD_NOW);
    if (library == nullptr && reportErrors)
    {
        const char* error = dlerror();
        TRELM_WARNING("Plugins: Couldn't open %s, error: %s", path,
                                error != nullptr ? error : "");
    }
    // A crash inside the library names it in the crash report.
    if (library != nullptr)
        NativeCrashReporter::sharedReporter().refreshLoadedImages();
    return library;
}

void* FindPluginSymbol(void* library, const char* name)
{
    // The null check is needed because dlsym can take a null handle as the default search scope
    // and find a symbol of the program itself.
    return library != nullptr ? dlsym(library, name) : nullptr;
}

void* AddNativePlugin(const char* path)
{
    void* library = LoadPluginLibrary(path, true);
    if (library == nullptr)
        return nullptr;
    for (const NativePlugin& plugin : s_Plugins)
        if (plugin.library == library)
        {
            // dlopen counted the library again; one record keeps one count.
            dlclose(library);
            return library;
        }
    // Recorded before its load function runs, so a plug-in that asks for the count from there is
    // already included.
    s_Plugins.push_back(NativePlugin { library, nullptr, nullptr });
    // A plug-in reaches the engine's interfaces through the registry it is handed here.
    typedef void (*PluginLoad)(const PluginInterfaceRegistryTable* registry);
    if (PluginLoad load = reinterpret_cast<PluginLoad>(dlsym(library, "TrelmPluginLoad")))
        load(GetPluginInterfaceRegistry());
    return library;
}

void RemoveNativePlugin(void* library)
{
    for (size_t i = 0; i < s_Plugins.size(); ++i)
        if (s_Plugins[i].library == library)
        {
            // The record goes before the unload function is called, so events sent from there no
            // longer count this plug-in. The library stays open, which keeps its code valid.
            s_Plugins.erase(s_Plugins.begin() + std::ptrdiff_t(i));
            typedef void (*PluginUnload)();
            if (PluginUnload unload = reinterpret_cast<PluginUnload>(dlsym(library, "TrelmPluginUnload")))
                unload();
            return;
        }
}

void SendGraphicsDeviceEvent(void* deviceSpecific, uint32_t rendererType, int event)
{
    // Stored before anything is invoked, so a callback that asks for the renderer code already
    // gets the new one. Other events, shutdown included, leave it as it was.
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
    // With no plug-ins or no brackets, neither begin nor end runs.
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

void* GetPluginLibrary(int index)
{
    // Indexes are positions in load order, so removing a plug-in moves the later ones down by one.
    // An index outside the list answers null.
    return index >= 0 && size_t(index) < s_Plugins.size() ? s_Plugins[size_t(index)].library : nullptr;
}

// No record carries an audio entry, so every index answers 0.
int CallPluginAudioQuery(int, void*)
{
    return 0;
}
