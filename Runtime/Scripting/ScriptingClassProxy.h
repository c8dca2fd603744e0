#pragma once
// ScriptingClassProxy: a managed class the engine exposes, held while the script runtime lives:
// its class handle, a strong handle on a zero-length array of it, and its field proxies (field
// handle and byte offset inside an instance). Each is a static record whose runtime-initialise
// node registers it with the proxy registry under "::Scripting::<namespace with ::>::[Outer::]
// Class[_N]Proxy"; the registry loads every proxy when the common scripting classes initialise
// and releases them when those are released. A missing class or field is silent: null and -1.
// A class the runtime makes no arrays of (no C++ array type compiled for it) has no empty array.
// Declare one with TRELM_SCRIPTING_CLASS_PROXY (below). Main thread.

#include "Runtime/ScriptingBackend/Tarnix/ScriptingGCHandle.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <cstddef>
#include <cstdint>

struct ScriptingFieldProxy
{
    int32_t offset;          // -1 while unresolved
    const char* name;        // short display name ("Text")
    const char* fieldName;   // the script field ("m_Text")
    ScriptingFieldPtr field; // null while unresolved
};

class ScriptingClassProxy
{
public:
    typedef void (*ProxyFunction)();

    // outerClass: null, or the class nested classNameInAssembly is declared in; a nested class
    // is looked up with the empty namespace and its bare name. A generic name keeps its
    // back-quote for the lookup and is registered with "_" in its place. elementSize: what the
    // empty array's creation is given (8 for reference classes; the runtime does not use it).
    ScriptingClassProxy(const char* assembly, const char* nameSpace, const char* outerClass, const char* className,
                        ScriptingFieldProxy* fields, size_t fieldCount, ProxyFunction load, ProxyFunction release, int elementSize = 8);

    void Load();
    void Release();

    const char* GetRegistrationName() const { return m_RegistrationName; }
    bool IsLoaded() const { return m_Loaded; }
    size_t GetFieldCount() const { return m_FieldCount; }
    const ScriptingFieldProxy& GetField(size_t index) const { return m_Fields[index]; }

    ScriptingClassPtr klass = nullptr;
    ScriptingGCHandle emptyArray;

private:
    static void RegisterNode(void* proxy);

    static constexpr size_t kMaxNameLength = 192;
    const char* m_Assembly;
    const char* m_LookupNamespace;
    const char* m_ClassName;
    ScriptingFieldProxy* m_Fields;
    size_t m_FieldCount;
    int m_ElementSize;
    ProxyFunction m_Load;
    ProxyFunction m_Release;
    bool m_Loaded = false;
    char m_RegistrationName[kMaxNameLength];
    RegisterRuntimeInitializeAndCleanup m_Node;
};

// TRELM_SCRIPTING_CLASS_PROXY(s_NavMeshProxy, "TrelmEngine.AIModule.dll", "TrelmEngine.AI",
//     nullptr, "NavMesh", nullptr, 0) defines the record and its load and release functions.
#define TRELM_SCRIPTING_CLASS_PROXY(variable, assembly, nameSpace, outerClass, className, fields, fieldCount) \
    extern ScriptingClassProxy variable;                                                                    \
    static void variable##Load() { variable.Load(); }                                                       \
    static void variable##Release() { variable.Release(); }                                                 \
    ScriptingClassProxy variable(assembly, nameSpace, outerClass, className, fields, fieldCount, &variable##Load, &variable##Release)
