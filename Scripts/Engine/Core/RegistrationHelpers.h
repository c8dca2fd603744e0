#pragma once
// Shared pieces of the core module's registrations: picking one overload by its signature, the
// method and type flags they repeat, and the static getters of value-type constants. Include
// only where classes are registered.
#include "Platform/Tarnix/MetadataFlags.h"

namespace TrelmEngine
{
namespace RegistrationHelpers
{
// One overload of a member or static function, picked by its signature.
template<class C, class Signature>
constexpr Signature C::*Member(Signature C::*function)
{
    return function;
}
template<class Signature>
constexpr Signature* Static(Signature* function)
{
    return function;
}

constexpr uint32_t kValueType = Tarnix::TypeAttributes::Public | Tarnix::TypeAttributes::SequentialLayout | Tarnix::TypeAttributes::Sealed;
// A plain record the JSON and preference savers write field by field.
constexpr uint32_t kSerializableRecord = Tarnix::TypeAttributes::Public | Tarnix::TypeAttributes::Serializable;
constexpr uint32_t kStaticClass = Tarnix::TypeAttributes::Public | Tarnix::TypeAttributes::Abstract | Tarnix::TypeAttributes::Sealed;
constexpr uint16_t kConstructor = Tarnix::MethodAttributes::Public | Tarnix::MethodAttributes::SpecialName | Tarnix::MethodAttributes::RTSpecialName;
constexpr uint16_t kOverride = Tarnix::MethodAttributes::Public | Tarnix::MethodAttributes::Virtual;
constexpr uint16_t kInternal = Tarnix::MethodAttributes::Private;
// Property and event accessors (get_, set_, add_, remove_).
constexpr uint16_t kAccessor = Tarnix::MethodAttributes::Public | Tarnix::MethodAttributes::SpecialName;
// A static field only the class itself reads (the storage behind a static event, say).
constexpr uint16_t kPrivateStatic = Tarnix::FieldAttributes::Private | Tarnix::FieldAttributes::Static;
// The constants of a value type: written once before any script runs, never after.
constexpr uint16_t kStaticData = Tarnix::FieldAttributes::Private | Tarnix::FieldAttributes::InitOnly;

// The field registration takes a writable address; the constants are never written.
template<class T>
T* Mutable(const T* constant)
{
    return const_cast<T*>(constant);
}

// A static getter answering a copy of the constant.
template<class T, const T* Constant>
T StaticCopy()
{
    return *Constant;
}
} // namespace RegistrationHelpers
} // namespace TrelmEngine
