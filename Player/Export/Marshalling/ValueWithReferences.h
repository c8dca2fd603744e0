#pragma once
// A value type passed by address whose fields hold object references: converted into a native
// copy (each reference a native pointer, null or destroyed gives null) when the holder is made,
// and copied back field by field (each pointer its script wrapper, null stays null) when the
// holder ends: also when the engine operation raises, so what the engine changed reaches
// script code either way.
//
//   struct NativeHit { Object* collider; float distance; };
//   void ToNative(const void* managed, NativeHit& native);   // ReadObjectField per reference
//   void ToManaged(const NativeHit& native, void* managed);  // WriteObjectField per reference
//   Marshalling::ValueWithReferences<NativeHit> hit(managedAddress, &ToNative, &ToManaged);

#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

class Object;

namespace Marshalling
{
    // A reference field of a managed value: its native pointer, null for null or destroyed.
    ::Object* ReadObjectField(const void* managedField);
    // Stores the wrapper of the object (null for null) into the managed field.
    void WriteObjectField(void* managedField, ::Object* object);

    template<class Native>
    class ValueWithReferences
    {
    public:
        typedef void (*ToNativeFunction)(const void* managed, Native& native);
        typedef void (*ToManagedFunction)(const Native& native, void* managed);

        ValueWithReferences(void* managed, ToNativeFunction toNative, ToManagedFunction toManaged)
            : m_Managed(managed), m_ToManaged(toManaged)
        {
            toNative(managed, m_Native);
        }
        ~ValueWithReferences() { m_ToManaged(m_Native, m_Managed); }
        ValueWithReferences(const ValueWithReferences&) = delete;
        ValueWithReferences& operator=(const ValueWithReferences&) = delete;

        Native& Get() { return m_Native; }

    private:
        Native m_Native{};
        void* m_Managed;
        ToManagedFunction m_ToManaged;
    };
}
