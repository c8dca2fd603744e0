/*
 * Turns a library name into a loaded plug-in, by way of a replaceable loader function. Load
 * remembers success only, so a name that failed is tried again on the next call. The platform
 * loader takes a class linked into the program first and a file from the bundle second.
 */
#include "Modules/XR/XRLibrary.h"

#include "Modules/XR/PluginIntegrations.h"
#include "Platform/Foundation/FoundationPaths.h"
#include "Runtime/Misc/Plugins/Plugins.h"
#include "Runtime/PluginInterface/PluginInterface.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"

#include <cstring>

namespace
{
    XRLibrary::Loader s_Loader = nullptr;

    // The C form of a plug-in's class method loadPlugin: handed the interface registry.
    typedef void (*LoadPluginFunction)(const PluginInterfaceRegistryTable* registry);
}

bool IsPlainPluginFileName(const char* name)
{
    return name != nullptr && name[0] != 0 && strchr(name, '/') == nullptr && strstr(name, "..") == nullptr;
}

core::string GetPluginFrameworksFolder()
{
    const char* bundle = TrelmBundlePath();
    return AppendPathName(bundle != nullptr ? bundle : "", "Frameworks");
}

bool XRLibrary::Load(const char* libraryName)
{
    if (loaded)
        return true;
    void* opened = nullptr;
    loaded = (s_Loader != nullptr ? s_Loader : &PlatformLoad)(libraryName, &opened);
    // The handle is taken on success only. It stays null for a linked class, so IsLoaded, not the
    // handle, tells whether a library is there.
    if (loaded)
        handle = opened;
    return loaded;
}

// Forgets the library without closing it; a later Load runs the loader again.
void XRLibrary::Unload()
{
    loaded = false;
    handle = nullptr;
}

void XRLibrary::SetLoader(Loader loader)
{
    s_Loader = loader;
}

bool XRLibrary::PlatformLoad(const char* libraryName, void** handle)
{
    if (LoadStaticPluginClass(libraryName))
        return true;
    // Must come before the name becomes part of a path: "../x" would lead out of the folder. A
    // linked class has been found by now, so its name is not held to this rule.
    if (!IsPlainPluginFileName(libraryName))
        return false;
    // For the name "foo" the file is "libfoo.so".
    core::string fileName("lib", kMemTempAlloc);
    fileName += libraryName;
    fileName += ".so";
    const core::string path = AppendPathName(GetPluginFrameworksFolder(), fileName);
    if (!IsFileCreated(path.c_str()))
        return false;
    void* library = LoadPluginLibrary(path.c_str(), true);
    if (library == nullptr)
        return false;
    LoadPluginFunction load = reinterpret_cast<LoadPluginFunction>(FindPluginSymbol(library, "loadPlugin"));
    if (load == nullptr)
        return false;
    // The plug-in registers its providers during this call, so they are in place when Load returns
    // true.
    load(GetPluginInterfaceRegistry());
    *handle = library;
    return true;
}
