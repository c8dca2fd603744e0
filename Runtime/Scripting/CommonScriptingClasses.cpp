#include "Runtime/Scripting/CommonScriptingClasses.h"

#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/CoreTableSlots.h"
#include "Runtime/Scripting/ScriptingManagedProxySupport.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/Scripting/CommonScriptingClasses"

namespace
{
    CallbackArrayBase s_InitializeList;
    CallbackArrayBase s_CleanupList;

    CallbackArrayRef<> InitializeList() { return CallbackArrayRef<>(s_InitializeList); }
    CallbackArrayRef<> CleanupList() { return CallbackArrayRef<>(s_CleanupList); }

    ScriptingClassPtr FindNested(ScriptingClassPtr outer, const char* name, size_t length)
    {
        dynamic_array<ScriptingClassPtr> nested(kMemTempAlloc);
        Scripting::GetNestedClasses(outer, nested);
        for (ScriptingClassPtr candidate : nested)
        {
            const char* candidateName = Scripting::GetClassName(candidate);
            if (strlen(candidateName) == length && memcmp(candidateName, name, length) == 0)
                return candidate;
        }
        return nullptr;
    }
}

ScriptingClassPtr CommonScriptingClasses::FindClass(const char* assembly, const char* nameSpace, const char* name)
{
    const char* slash = strchr(name, '/');
    if (slash == nullptr)
        return Scripting::FindClassInAssembly(assembly, nameSpace, name);

    core::string first(name, size_t(slash - name), kMemTempAlloc);
    ScriptingClassPtr current = Scripting::FindClassInAssembly(assembly, nameSpace, first.c_str());
    for (const char* component = slash + 1; current != nullptr && *component != '\0';)
    {
        const char* end = strchr(component, '/');
        size_t length = end != nullptr ? size_t(end - component) : strlen(component);
        if (length > 0)
            current = FindNested(current, component, length);
        component += length + (end != nullptr ? 1 : 0);
    }
    return current;
}

ScriptingClassPtr CommonScriptingClasses::RequireClass(const char* assembly, const char* nameSpace, const char* name)
{
    ScriptingClassPtr klass = FindClass(assembly, nameSpace, name);
    if (klass == nullptr)
        TRELM_ERROR("Unable to find type [%s]%s.%s", assembly, nameSpace, name);
    return klass;
}

ScriptingMethodPtr CommonScriptingClasses::FindMethod(const char* assembly, const char* nameSpace, const char* className, const char* methodName)
{
    ScriptingClassPtr klass = FindClass(assembly, nameSpace, className);
    return klass != nullptr ? Scripting::FindMethod(klass, methodName, -1) : nullptr;
}

ScriptingMethodPtr CommonScriptingClasses::RequireMethod(const char* assembly, const char* nameSpace, const char* className, const char* methodName)
{
    ScriptingMethodPtr method = FindMethod(assembly, nameSpace, className, methodName);
    if (method == nullptr)
        TRELM_ERROR("Unable to find method %s in [%s]%s.%s", methodName, assembly, nameSpace,
                                className);
    return method;
}

ScriptingClassPtr CommonScriptingClasses::RequireCorlibClass(const char* nameSpace, const char* name)
{
    ScriptingClassPtr klass = Scripting::FindClassInImage(Scripting::GetCorlibImage(), nameSpace, name);
    if (klass == nullptr)
        TRELM_ERROR("Unable to find corlib type %s.%s", nameSpace, name);
    return klass;
}

ScriptingMethodPtr CommonScriptingClasses::RequireCorlibMethod(const char* nameSpace, const char* className, const char* methodName)
{
    ScriptingClassPtr klass = Scripting::FindClassInImage(Scripting::GetCorlibImage(), nameSpace, className);
    ScriptingMethodPtr method = klass != nullptr ? Scripting::FindMethod(klass, methodName, -1) : nullptr;
    if (method == nullptr)
        TRELM_ERROR("Unable to find method %s in corlib %s.%s", methodName, nameSpace, className);
    return method;
}

void CommonScriptingClasses::RegisterInitAndCleanup(TableFunction build, TableFunction free)
{
    if (!InitializeList().IsRegistered(build))
        InitializeList().Register(build);
    if (!CleanupList().IsRegistered(free))
        CleanupList().Register(free);
}

bool CommonScriptingClasses::Initialize(CommonScriptingClasses& t)
{
    InitializeList().Invoke();
    // The core table first (its Object class names the core image), then every module table:
    // all are built here, on the main thread, never first on a reader's thread.
    ScriptingClassTable& core = GetCoreScriptingClasses();
    if (core.GetSlots() == nullptr)
        core.BuildNow();
    const bool coreComplete = core.GetMissingRequiredCount() == 0;
    ScriptingClassTable::BuildAllAbsent();
    ScriptingClassPtr objectClass = GetCoreTableSlots().objectClass;
    t.coreModuleImage = objectClass != nullptr ? Scripting::GetClassImage(objectClass) : nullptr;

    t.iEnumerator = RequireCorlibClass("System.Collections", "IEnumerator");
    t.systemObject = RequireCorlibClass("System", "Object");
    t.systemType = RequireCorlibClass("System", "Type");
    t.valueType = RequireCorlibClass("System", "ValueType");
    t.attribute = RequireCorlibClass("System", "Attribute");
    t.string = RequireCorlibClass("System", "String");
    t.int32 = RequireCorlibClass("System", "Int32");
    t.floatSingle = RequireCorlibClass("System", "Single");
    t.floatDouble = RequireCorlibClass("System", "Double");
    t.sByte = RequireCorlibClass("System", "SByte");
    t.byteClass = RequireCorlibClass("System", "Byte");
    t.charClass = RequireCorlibClass("System", "Char");
    t.intPtr = RequireCorlibClass("System", "IntPtr");
    t.uInt16 = RequireCorlibClass("System", "UInt16");
    t.uInt32 = RequireCorlibClass("System", "UInt32");
    t.uInt64 = RequireCorlibClass("System", "UInt64");
    t.int16 = RequireCorlibClass("System", "Int16");
    t.int64 = RequireCorlibClass("System", "Int64");
    t.boolean = RequireCorlibClass("System", "Boolean");
    t.multicastDelegate = RequireCorlibClass("System", "MulticastDelegate");
    t.attributeUsageAttribute = RequireCorlibClass("System", "AttributeUsageAttribute");
    t.hashtable = RequireCorlibClass("System.Collections", "Hashtable");
    t.arrayList = RequireCorlibClass("System.Collections", "ArrayList");
    t.iList = RequireCorlibClass("System.Collections", "IList");
    t.iDictionary = RequireCorlibClass("System.Collections", "IDictionary");
    t.dateTime = RequireCorlibClass("System", "DateTime");
    t.fixedBufferAttribute = RequireCorlibClass("System.Runtime.CompilerServices", "FixedBufferAttribute");
    t.iEnumeratorMoveNext = RequireCorlibMethod("System.Collections", "IEnumerator", "MoveNext");
    t.iEnumeratorGetCurrent = RequireCorlibMethod("System.Collections", "IEnumerator", "get_Current");
    t.iDisposableDispose = RequireCorlibMethod("System", "IDisposable", "Dispose");
    t.enumClass = RequireCorlibClass("System", "Enum");
    t.floatSingleArray = t.floatSingle != nullptr ? Scripting::GetArrayClass(t.floatSingle, 1) : nullptr;

    if (ScriptingManagedProxyRegistry* proxies = ScriptingManagedProxyRegistry::Get())
        proxies->LoadAll();
    return coreComplete;
}

void CommonScriptingClasses::Release(CommonScriptingClasses& table)
{
    if (ScriptingManagedProxyRegistry* proxies = ScriptingManagedProxyRegistry::Get())
        proxies->ReleaseAll();
    CleanupList().Invoke();
    table = CommonScriptingClasses();
}
