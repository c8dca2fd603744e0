#include "Modules/XR/PluginIntegrations.h"

#include "Platform/Foundation/FoundationValues.h"
#include "Platform/Foundation/NSClass.h"

namespace
{
    const char* const kCardboardClass = "TrelmGoogleVRCardboardIntegration";
    const char* const kVuforiaClass = "TrelmVuforiaVRIntegration";

    bool LoadWithName(const char* className, void* table, const char* name)
    {
        NSClassRef cls = NSClassFromString(className);
        if (cls == nullptr || !NSClassRespondsToSelector(cls, "loadPlugin:withName:"))
            return false;
        NSAutoreleasePoolScope pool;
        NSValue* tableValue = NSValue::valueWithPointer(table);
        NSValue* nameValue = NSValue::valueWithPointer(name);
        const NSNumber* answer = dynamic_cast<const NSNumber*>(NSClassPerformSelector(cls, "loadPlugin:withName:", tableValue, nameValue));
        const bool loaded = answer != nullptr && answer->boolValue();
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
