/*
 * Resolves one script class by name into a class handle, an empty array and field offsets, and
 * undoes that on release. The constructor looks nothing up: it only builds the registration name
 * and marks the fields unresolved. Later the initialise node hands the name and the two plain
 * functions to the registry, and these call Load and Release on the record.
 */
#include "Runtime/Scripting/ScriptingClassProxy.h"

#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManagedProxySupport.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include <cstring>

namespace
{
    // Appends text with '.' as "::" and '`' as '_'; the name stays terminated and in bounds.
    void AppendName(char* name, size_t capacity, size_t& length, const char* text)
    {
        for (; text != nullptr && *text != '\0'; ++text)
        {
            const char* piece = *text == '.' ? "::" : (*text == '`' ? "_" : nullptr);
            char single[2] = { *text, '\0' };
            // The bound leaves one place for the terminator: with a capacity of 192 at most 191
            // characters are stored and the rest is dropped silently.
            for (const char* c = piece != nullptr ? piece : single; *c != '\0'; ++c)
                if (length + 1 < capacity)
                    name[length++] = *c;
        }
        name[length] = '\0';
    }
}

ScriptingClassProxy::ScriptingClassProxy(const char* assembly, const char* nameSpace, const char* outerClass, const char* className,
                                         ScriptingFieldProxy* fields, size_t fieldCount, ProxyFunction load, ProxyFunction release,
                                         int elementSize)
    : m_Assembly(assembly),
      m_LookupNamespace(outerClass != nullptr ? "" : nameSpace),
      m_ClassName(className),
      m_Fields(fields),
      m_FieldCount(fieldCount),
      m_ElementSize(elementSize),
      m_Load(load),
      m_Release(release),
      m_Node(&ScriptingClassProxy::RegisterNode, nullptr, 0, this)
{
    size_t length = 0;
    AppendName(m_RegistrationName, kMaxNameLength, length, "::Scripting::");
    AppendName(m_RegistrationName, kMaxNameLength, length, nameSpace);
    AppendName(m_RegistrationName, kMaxNameLength, length, "::");
    if (outerClass != nullptr)
    {
        AppendName(m_RegistrationName, kMaxNameLength, length, outerClass);
        AppendName(m_RegistrationName, kMaxNameLength, length, "::");
    }
    AppendName(m_RegistrationName, kMaxNameLength, length, className);
    AppendName(m_RegistrationName, kMaxNameLength, length, "Proxy");
    // The field array belongs to the caller and is written in place, so it must outlive the proxy
    // and not be shared with another one.
    for (size_t i = 0; i < m_FieldCount; ++i)
    {
        m_Fields[i].offset = -1;
        m_Fields[i].field = nullptr;
    }
}

void ScriptingClassProxy::RegisterNode(void* proxy)
{
    ScriptingClassProxy* self = static_cast<ScriptingClassProxy*>(proxy);
    // Without a registry the proxy stays unregistered, and Load then runs only if someone calls it
    // directly.
    if (ScriptingManagedProxyRegistry* registry = ScriptingManagedProxyRegistry::Get())
        registry->Register(self->m_RegistrationName, self->m_Load, self->m_Release);
}

void ScriptingClassProxy::Load()
{
    // Set before the lookup, so IsLoaded tells that Load ran, not that the class was found; check
    // klass for that.
    m_Loaded = true;
    klass = CommonScriptingClasses::FindClass(m_Assembly, m_LookupNamespace, m_ClassName);
    if (klass == nullptr)
        return;
    // Drops the array handle of an earlier Load, so loading again does not hold two.
    emptyArray.ReleaseAndClear();
    // A class the runtime has no array type of keeps the class without its empty array.
    if (Scripting::CanCreateArray(klass))
        emptyArray.AcquireStrong(reinterpret_cast<ScriptingObjectPtr>(Scripting::NewArray(klass, m_ElementSize, 0)));
    for (size_t i = 0; i < m_FieldCount; ++i)
    {
        ScriptingFieldProxy& proxy = m_Fields[i];
        proxy.field = Scripting::FindField(klass, proxy.fieldName);
        // A missing field gets -1 because 0 could be read as an offset, and the loop goes on to
        // resolve the others.
        proxy.offset = proxy.field != nullptr ? int32_t(Scripting::GetFieldOffset(proxy.field)) : -1;
    }
}

void ScriptingClassProxy::Release()
{
    m_Loaded = false;
    klass = nullptr;
    // Gives up only the strong handle; the array itself is left to the garbage collector.
    emptyArray.ReleaseAndClear();
    for (size_t i = 0; i < m_FieldCount; ++i)
    {
        m_Fields[i].field = nullptr;
        m_Fields[i].offset = -1;
    }
}
