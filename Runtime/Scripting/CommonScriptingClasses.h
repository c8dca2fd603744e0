#pragma once
// CommonScriptingClasses: the core-library classes and methods the engine itself uses, and the
// lookups through which every scripting-class table is filled: silent ones (null, nothing
// logged: optional entries) and reporting ones (an error naming what is missing: required
// entries). The script manager embeds one table; it is empty until Initialize and after
// Release. Main thread.

#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

struct CommonScriptingClasses
{
    // Fill order and names: Initialize. Entries 2 to 33 come from the core library.
    ScriptingImagePtr coreModuleImage = nullptr; // the image of the core table's Object class
    ScriptingClassPtr enumClass = nullptr;
    ScriptingClassPtr iEnumerator = nullptr;
    ScriptingClassPtr systemObject = nullptr;
    ScriptingClassPtr systemType = nullptr;
    ScriptingClassPtr valueType = nullptr;
    ScriptingClassPtr attribute = nullptr;
    ScriptingClassPtr fixedBufferAttribute = nullptr;
    ScriptingClassPtr intPtr = nullptr;
    ScriptingClassPtr uInt16 = nullptr;
    ScriptingClassPtr uInt32 = nullptr;
    ScriptingClassPtr uInt64 = nullptr;
    ScriptingClassPtr int16 = nullptr;
    ScriptingClassPtr int32 = nullptr;
    ScriptingClassPtr int64 = nullptr;
    ScriptingClassPtr boolean = nullptr;
    ScriptingClassPtr multicastDelegate = nullptr;
    ScriptingClassPtr attributeUsageAttribute = nullptr;
    ScriptingClassPtr hashtable = nullptr;
    ScriptingClassPtr arrayList = nullptr;
    ScriptingClassPtr dateTime = nullptr;
    ScriptingClassPtr iDictionary = nullptr;
    ScriptingClassPtr iList = nullptr;
    ScriptingClassPtr sByte = nullptr;
    ScriptingClassPtr byteClass = nullptr;
    ScriptingClassPtr charClass = nullptr;
    ScriptingClassPtr string = nullptr;
    ScriptingClassPtr floatSingle = nullptr;
    ScriptingClassPtr floatSingleArray = nullptr; // float[]
    ScriptingClassPtr floatDouble = nullptr;
    ScriptingMethodPtr iEnumeratorMoveNext = nullptr;
    ScriptingMethodPtr iEnumeratorGetCurrent = nullptr;
    ScriptingMethodPtr iDisposableDispose = nullptr;

    typedef void (*TableFunction)();

    // By assembly file, namespace and name; "Outer/Inner" walks nested classes. Nothing logged.
    static ScriptingClassPtr FindClass(const char* assembly, const char* nameSpace, const char* name);
    // The same; null logs "Unable to find type [%s]%s.%s".
    static ScriptingClassPtr RequireClass(const char* assembly, const char* nameSpace, const char* name);
    // The class, then its method by name (any argument count, bases searched). Nothing logged.
    static ScriptingMethodPtr FindMethod(const char* assembly, const char* nameSpace, const char* className, const char* methodName);
    // The same; null logs "Unable to find method %s in [%s]%s.%s".
    static ScriptingMethodPtr RequireMethod(const char* assembly, const char* nameSpace, const char* className, const char* methodName);
    // From the core library; null logs "Unable to find corlib type %s.%s".
    static ScriptingClassPtr RequireCorlibClass(const char* nameSpace, const char* name);
    // Null logs "Unable to find method %s in corlib %s.%s".
    static ScriptingMethodPtr RequireCorlibMethod(const char* nameSpace, const char* className, const char* methodName);

    // A module table's build and free functions, each added to its list unless already there
    // (lists of 128; a full one reports and drops it). Every later Initialize rebuilds the
    // table, every Release frees it.
    static void RegisterInitAndCleanup(TableFunction build, TableFunction free);

    // After the script assemblies are loaded: rebuilds the registered tables, builds the core
    // table and every other scripting-class table not built yet, fills the entries (a missing
    // one is logged and stays null), then loads every class proxy. False when a required entry
    // of the core table is missing (start-up then fails; its message is logged).
    static bool Initialize(CommonScriptingClasses& table);
    // Releases every proxy, frees the registered tables and clears every entry.
    static void Release(CommonScriptingClasses& table);
};
