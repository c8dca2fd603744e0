/*
 * Turns each call into a message to a class that is looked up by name at that moment; nothing is
 * cached, so registering or unregistering a class shows at the next call. The two table loaders
 * share one path, which turns to the bundle's library only when the class or its selector is
 * missing: a class that answers no is final. The two notifications share another, which ends
 * silently when nobody can receive them.
 */
#include "Modules/XR/PluginIntegrations.h"

#include "Modules/XR/XRLibrary.h"
#include "Platform/Foundation/FoundationValues.h"
#include "Platform/Foundation/NSClass.h"
#include "Runtime/Misc/Plugins/Plugins.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <filesystem>
#include <system_error>

namespace
{
    const char* const kCardboardClass = "TrelmGoogleVRCardboardIntegration";
    const char* const kVuforiaClass = "TrelmVuforiaVRIntegration";

    // The C form of an integration's class method loadPlugin:withName:.
    typedef bool (*LoadPluginWithNameFunction)(void* table, const char* name);

    // The bundle's "Frameworks/lib<name>.so", opened once and kept open (its entries fill the
    // table), answering through its exported loadPluginWithName; false without it.
    bool LoadBundleLibrary(void* table, const char* name)
    {
        // The check comes before the name is joined to a path, so that it can't lead out of the
        // folder.
        if (!IsPlainPluginFileName(name))
            return false;
        core::string fileName("lib", kMemTempAlloc);
        fileName += name;
        fileName += ".so";
        const core::string path = AppendPathName(GetPluginFrameworksFolder(), fileName);
        // The loader opens host files: a missing one is no error here.
        std::error_code error;
        // Asking first keeps a missing library silent, since the loader would log it. The
        // error_code form doesn't throw.
        if (!std::filesystem::is_regular_file(path.c_str(), error))
            return false;
        void* library = LoadPluginLibrary(path.c_str(), true);
        LoadPluginWithNameFunction load = library != nullptr ? reinterpret_cast<LoadPluginWithNameFunction>(FindPluginSymbol(library, "loadPluginWithName")) : nullptr;
        // A library without the export counts as not loaded, though it stays open.
        return load != nullptr && load(table, name);
    }

    bool LoadWithName(const char* className, void* table, const char* name)
    {
        NSClassRef cls = NSClassFromString(className);
        if (cls == nullptr || !NSClassRespondsToSelector(cls, "loadPlugin:withName:"))
            return LoadBundleLibrary(table, name);
        // The pool must be open before the message is sent: an autoreleased answer lives until the
        // scope ends, and its value is read before that.
        NSAutoreleasePoolScope pool;
        // Both objects wrap the bare pointers, so the integration writes straight into the
        // caller's table.
        NSValue* tableValue = NSValue::valueWithPointer(table);
        NSValue* nameValue = NSValue::valueWithPointer(name);
        // A null answer, or one that isn't a number, fails the cast and counts as no.
        const NSNumber* answer = dynamic_cast<const NSNumber*>(NSClassPerformSelector(cls, "loadPlugin:withName:", tableValue, nameValue));
        const bool loaded = answer != nullptr && answer->boolValue();
        // The arguments were created here and are released once the message has returned.
        tableValue->release();
        nameValue->release();
        return loaded;
    }

    void SendFlag(const char* selector, bool on)
    {
        NSClassRef cls = NSClassFromString(kCardboardClass);
        if (cls == nullptr || !NSClassRespondsToSelector(cls, selector))
            return;
        NSAutoreleasePoolScope pool;
        NSNumber* flag = NSNumber::numberWithBool(on);
        NSClassPerformSelector(cls, selector, flag);
        flag->release();
    }
}

bool LoadStaticPluginClass(const char* name)
{
    NSClassRef cls = NSClassFromString(name);
    if (cls == nullptr || !NSClassRespondsToSelector(cls, "loadPlugin"))
        return false;
    NSAutoreleasePoolScope pool;
    // The answer is ignored: the true below says that the message was sent, not what the plug-in
    // made of it.
    NSClassPerformSelector(cls, "loadPlugin");
    return true;
}

bool LoadCardboardPlugin(void* table, const char* name)
{
    return LoadWithName(kCardboardClass, table, name);
}

void NotifyCardboardEnabled(bool on)
{
    SendFlag("onVRChangedEnableStatus:", on);
}

void SetCardboardTransitionView(bool on)
{
    SendFlag("setEnableTransitionView:", on);
}

bool LoadVuforiaPlugin(void* table, const char* name)
{
    return LoadWithName(kVuforiaClass, table, name);
}
