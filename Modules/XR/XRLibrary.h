#pragma once
// The library that implements a plug-in, loaded when the first subsystem that needs it is
// created. The platform loader first asks for a class of that name linked into the program
// (LoadStaticPluginClass); else it opens "<bundle>/Frameworks/lib<name>.so" and calls its exported
// loadPlugin with the plug-in interface registry. Only a plain file name is ever opened: a name
// with a path separator or ".." (or an empty one) loads nothing. An opened library stays open:
// the providers it registered may still be called. Main thread.

#include "Runtime/Core/Containers/String.h"

#include <cstdint>

struct PluginInterfaceRegistryTable;

class XRLibrary
{
public:
    XRLibrary() = default;
    virtual ~XRLibrary() { Unload(); }

    // True at once when loaded; else the platform loader's answer, kept when true.
    bool Load(const char* libraryName);
    void Unload();

    bool IsLoaded() const { return loaded; }
    void* GetHandle() const { return handle; }
    // Equal when both the loaded flag and the handle are.
    bool operator==(const XRLibrary& other) const { return loaded == other.loaded && handle == other.handle; }

    // The loader Load uses (tests count its calls); null restores the platform's.
    typedef bool (*Loader)(const char* libraryName, void** handle);
    static void SetLoader(Loader loader);
    static bool PlatformLoad(const char* libraryName, void** handle);

    XRLibrary(const XRLibrary&) = delete;
    XRLibrary& operator=(const XRLibrary&) = delete;

private:
    bool loaded = false;
    void* handle = nullptr;
};

// A plain file name: non-empty, no '/', no "..". Nothing else names a library of this bundle.
bool IsPlainPluginFileName(const char* name);
// The folder plug-in libraries are opened from: "<bundle>/Frameworks".
core::string GetPluginFrameworksFolder();
