/*
 * Connects the graphics start-up event, a plug-in library and the engine's pre-init queries
 * through one object made on demand. Get has to run before the event, because the event's callback
 * doesn't make the object. Trigger publishes the interface and runs the library, which can then
 * hand a provider back through RegisterPreInitProvider. From then on each query goes to the
 * matching provider function, or to a fallback where there is none.
 */
#include "Modules/XR/PreInit/XRPreInit.h"

#include "Modules/XR/XRInterfaceGUIDs.h"
#include "Modules/XR/XRLibrary.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/BootConfig/BootConfigData.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/Plugins/Plugins.h"
#include "Runtime/PluginInterface/PluginInterface.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"

#include "Runtime/Logging/LogTiers.h"
#define TRELM_LOG_SOURCE "Modules/XR/PreInit/XRPreInit"

namespace
{
    XRPreInit* s_PreInit = nullptr;

    void TriggerPreInit()
    {
        // The event may fire when the object was never made or is already gone.
        if (s_PreInit != nullptr)
            s_PreInit->Trigger();
    }

    void RegisterPreInitProvider(const XRPreInitProvider* provider)
    {
        XRPreInit::Get().RegisterProvider(provider);
    }

    // It has static storage, so the pointer given to the registry stays valid after Trigger
    // returns.
    const XRPreInitInterface kPreInitInterface = {&RegisterPreInitProvider};

    typedef void (*PreInitFunction)(const PluginInterfaceRegistryTable* registry);

    // Answers an empty text. With a capacity of 16 it writes the terminator and reports a count of
    // 1, so the count includes the terminator; with no capacity or no buffer it writes no text and
    // reports 0. A null count is accepted.
    int32_t TextFallback(uint32_t capacity, uint32_t* count, char* buffer)
    {
        if (capacity != 0 && buffer != nullptr)
        {
            buffer[0] = 0;
            if (count != nullptr)
                *count = 1;
        }
        else if (count != nullptr)
            *count = 0;
        return 1;
    }
}

XRPreInit& XRPreInit::Get()
{
    if (s_PreInit == nullptr)
        s_PreInit = TRELM_NEW(XRPreInit, kMemVR)();
    return *s_PreInit;
}

void XRPreInit::Destroy()
{
    XRPreInit* preInit = s_PreInit;
    // The pointer is cleared before the delete, so nothing can reach the object through it during
    // destruction, and a later Get makes a new one.
    s_PreInit = nullptr;
    if (preInit != nullptr)
        TRELM_DELETE(preInit, kMemVR);
}

XRPreInit::XRPreInit()
{
    // A second registration of the same function would run the library's entry point twice.
    if (!GlobalCallbacks::Get().BeforeGfxDeviceCreation().IsRegistered(&TriggerPreInit))
        GlobalCallbacks::Get().BeforeGfxDeviceCreation().Register(&TriggerPreInit);
    SetIXRPreInit(this);
}

XRPreInit::~XRPreInit()
{
    GlobalCallbacks::Get().BeforeGfxDeviceCreation().Unregister(&TriggerPreInit);
    SetIXRPreInit(nullptr);
}

void XRPreInit::Trigger()
{
    // This comes before the library is run, so that XRSDKPreInit can find the interface in the
    // registry it receives. It happens even when the boot option is absent.
    GetPluginInterfaceRegistry()->AddInterfaceByHalves(kXRPreInitInterfaceGUID.high, kXRPreInitInterfaceGUID.low, const_cast<XRPreInitInterface*>(&kPreInitInterface));
    const char* value = GetBootConfigData().GetValue(kBootOption, 0);
    if (value == nullptr || value[0] == 0)
        return;
    if (!IsPlainPluginFileName(value))
    {
        TRELM_WARNING("Plugins: Couldn't open %s, error: %s", value, "not a plug-in of this application");
        return;
    }
    // The value is used as it stands, with no prefix or extension added, so the option must hold
    // the complete file name.
    const core::string path = AppendPathName(GetPluginFrameworksFolder(), value);
    if (!IsFileCreated(path.c_str()))
    {
        TRELM_WARNING("Plugins: Couldn't open %s, error: %s", value, "not a plug-in of this application");
        return;
    }
    void* library = LoadPluginLibrary(path.c_str(), true);
    if (library == nullptr)
        return;
    // The export is optional: without it the library simply stays loaded.
    if (PreInitFunction preInit = reinterpret_cast<PreInitFunction>(FindPluginSymbol(library, "XRSDKPreInit")))
        preInit(GetPluginInterfaceRegistry());
}

void XRPreInit::RegisterProvider(const XRPreInitProvider* provider)
{
    if (provider == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> hold(m_Mutex);
    // The record is copied, so the caller's may go away, but its functions and userData must
    // remain usable for later queries.
    m_Provider = *provider;
}

int32_t XRPreInit::QueryValue(uint64_t* value)
{
    std::lock_guard<std::recursive_mutex> hold(m_Mutex);
    // The function and its userData are both read before the call, so a provider that registers
    // again from inside it changes later queries only.
    if (m_Provider.QueryValue != nullptr)
        return m_Provider.QueryValue(m_Provider.userData, value);
    if (value != nullptr)
        *value = 0;
    return 1;
}

int32_t XRPreInit::QueryValueForPair(uint64_t first, uint64_t second, uint64_t* value)
{
    std::lock_guard<std::recursive_mutex> hold(m_Mutex);
    if (m_Provider.QueryValueForPair != nullptr)
        return m_Provider.QueryValueForPair(m_Provider.userData, first, second, value);
    if (value != nullptr)
        *value = 0;
    // This fallback returns 0, whereas the other three queries return 1 without a provider.
    return 0;
}

int32_t XRPreInit::QueryFirstText(uint32_t capacity, uint32_t* count, char* buffer)
{
    std::lock_guard<std::recursive_mutex> hold(m_Mutex);
    if (m_Provider.QueryFirstText != nullptr)
        return m_Provider.QueryFirstText(m_Provider.userData, capacity, count, buffer);
    return TextFallback(capacity, count, buffer);
}

int32_t XRPreInit::QuerySecondText(uint32_t capacity, uint32_t* count, char* buffer)
{
    std::lock_guard<std::recursive_mutex> hold(m_Mutex);
    if (m_Provider.QuerySecondText != nullptr)
        return m_Provider.QuerySecondText(m_Provider.userData, capacity, count, buffer);
    return TextFallback(capacity, count, buffer);
}
