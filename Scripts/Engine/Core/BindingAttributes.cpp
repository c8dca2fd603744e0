/*
 * Implements the constructors of the binding attributes and registers the classes under
 * TrelmEngine.Bindings. A constructor only records its arguments in fields: references go through
 * Store, while flags and numbers are assigned directly. Where a name is mandatory, ValidateName
 * runs before anything is written, so a refused call leaves the object as it was. The longer
 * method constructors build on the shorter ones, and the property and free-function attributes
 * reuse those of BindingMethodAttribute, which keeps the name check in one place.
 */
#include "Scripts/Engine/Core/BindingAttributes.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

#include <new>
#include <vector>

namespace TrelmEngine
{
namespace
{
using Tarnix::String;

// Takes the address of the field, not its value, because the collector performs the write itself.
// Reference fields in these constructors are set this way; a plain assignment would bypass the
// collector.
void Store(void* slot, Tarnix::Object* value)
{
    Tarnix::Collector::StoreReference(slot, value);
}

// Null first, then empty; nothing is stored before both pass.
void ValidateName(String* name, const char* parameter)
{
    // The length is read through the pointer, so the null check cannot be moved below it.
    if (!name)
        Tarnix::Raise(Tarnix::ArgumentNullException::New(parameter));
    // Only the length counts: a name made of a single space has length 1 and passes.
    if (name->GetLength() == 0)
        Tarnix::RaiseWithParameter(Tarnix::ArgumentException::StaticClass(), "The name must not be empty.", parameter);
}

// The fixed prefix of a native class's qualified name joined with the name.
String* QualifiedClassName(String* name)
{
    // The array ends with a terminating zero, so it holds 7 units and the prefix length is 6.
    // Without the subtraction the zero would end up in the middle of the joined name.
    static const char16_t kPrefix[] = u"class ";
    const int32_t prefixLength = static_cast<int32_t>(sizeof(kPrefix) / sizeof(kPrefix[0])) - 1;
    // A null name counts as empty, which makes the result just the prefix with its trailing space.
    // For "Camera" the buffer grows from 6 to 12 units and reads "class Camera".
    const int32_t nameLength = name ? name->GetLength() : 0;
    std::vector<char16_t> units(kPrefix, kPrefix + prefixLength);
    if (name)
        units.insert(units.end(), name->GetChars(), name->GetChars() + nameLength);
    // The length is passed explicitly because the buffer has no terminator.
    String* joined = String::NewUtf16(units.data(), static_cast<int32_t>(units.size()));
    // A null string is treated as failed allocation and raised here, so that no caller stores a
    // null qualified name by accident.
    if (!joined)
        throw std::bad_alloc();
    return joined;
}
} // namespace

// The header is stored unchecked, so null and empty are accepted, unlike the names that go through
// ValidateName.
void BindingHeaderAttribute::Ctor(String* header) { Store(&m_Header, header); }
void BindingConditionAttribute::Ctor(String* condition) { Store(&m_Condition, condition); }

void BindingTypePairAttribute::Ctor(Tarnix::Object* scriptType, Tarnix::Object* nativeType)
{
    Store(&m_ScriptType, scriptType);
    Store(&m_NativeType, nativeType);
}

// Derives the qualified name from the plain one. A null name is allowed: m_Name becomes null and
// the qualified name is the bare prefix. The name is stored first, so it is already set if
// building the joined string fails.
void BindingClassAttribute::Ctor(String* name)
{
    Store(&m_Name, name);
    Store(&m_QualifiedName, QualifiedClassName(name));
}

// Stores both names exactly as given. No prefix is added here, so the caller must supply the
// qualified name in full.
void BindingClassAttribute::Ctor(String* name, String* qualifiedName)
{
    Store(&m_Name, name);
    Store(&m_QualifiedName, qualifiedName);
}

// An accessor counts as a pointer unless the caller says otherwise. The name is not validated in
// either overload.
void BindingAccessorAttribute::Ctor(String* name) { Ctor(name, true); }

void BindingAccessorAttribute::Ctor(String* name, bool isPointer)
{
    Store(&m_Name, name);
    m_IsPointer = isPointer;
}

void BindingNameAttribute::Ctor(String* name)
{
    // Raises on null or empty before the store, so m_Name keeps its former value when the name is
    // refused.
    ValidateName(name, "name");
    Store(&m_Name, name);
}

void BindingFieldNameAttribute::Ctor(String* name)
{
    ValidateName(name, "name");
    Store(&m_Name, name);
}

void BindingRaisesAttribute::Ctor() { m_Raises = true; }

void BindingMethodAttribute::Ctor(String* name)
{
    ValidateName(name, "name");
    Store(&m_Name, name);
}

void BindingMethodAttribute::Ctor(String* name, bool isFreeFunction)
{
    // The shorter overload validates and stores the name. If it raises, the flag below is never
    // set.
    Ctor(name);
    m_IsFreeFunction = isFreeFunction;
}

void BindingMethodAttribute::Ctor(String* name, bool isFreeFunction, bool isThreadSafe)
{
    // Chains through the two-argument overload, so a bad name stops this one as well before the
    // thread-safety flag changes.
    Ctor(name, isFreeFunction);
    m_IsThreadSafe = isThreadSafe;
}

// The qualifier matters. An unqualified Ctor(name) would select this very overload and recurse
// without end.
void BindingPropertyAttribute::Ctor(String* name) { BindingMethodAttribute::Ctor(name); }

void BindingPropertyAttribute::Ctor(String* name, int32_t targetKind)
{
    // The name goes to the base for checking first, so the target kind is stored only for a valid
    // name.
    BindingMethodAttribute::Ctor(name);
    m_TargetKind = targetKind;
}

void BindingPropertyAttribute::Ctor(String* name, bool isFreeFunction, int32_t targetKind)
{
    // Names the base explicitly because this class has its own (name, int32_t) overload, and a
    // bool converts to int32_t. Picking that one would store the free-function flag as a target
    // kind.
    BindingMethodAttribute::Ctor(name, isFreeFunction);
    m_TargetKind = targetKind;
}

// Leaves the name unset, so this is the one way to mark a free function without passing the name
// check.
void BindingFreeFunctionAttribute::Ctor() { m_IsFreeFunction = true; }

void BindingFreeFunctionAttribute::Ctor(String* name)
{
    // Calls the base for the name check and the store; the unqualified call would be this function
    // again.
    BindingMethodAttribute::Ctor(name);
    m_IsFreeFunction = true;
}

// Here the second argument means thread-safe, whereas in BindingMethodAttribute's (name, bool)
// overload it means free function. That is why only the name is handed to the base and both flags
// are set here.
void BindingFreeFunctionAttribute::Ctor(String* name, bool isThreadSafe)
{
    BindingMethodAttribute::Ctor(name);
    m_IsThreadSafe = isThreadSafe;
    m_IsFreeFunction = true;
}

void BindingTypeAttribute::Ctor(int32_t options) { m_Options = options; }

// A type given by name gets options 0 explicitly, and the header is left alone.
void BindingTypeAttribute::Ctor(String* name)
{
    ValidateName(name, "name");
    Store(&m_Name, name);
    m_Options = 0;
}

void BindingTypeAttribute::Ctor(int32_t options, String* header)
{
    m_Options = options;
    // The header is optional and therefore unchecked, while a name passed to the overload above
    // must not be empty.
    Store(&m_Header, header);
}

void BindingWritableSelfAttribute::Ctor() { m_WritableSelf = true; }

void BindingIncludeAttribute::Ctor(String* path) { Store(&m_Path, path); }

// The one-argument overload leaves m_Order untouched; this one sets it alongside the path. Neither
// checks the path.
void BindingIncludeAttribute::Ctor(String* path, int32_t order)
{
    Store(&m_Path, path);
    m_Order = order;
}

void BindingThreadSafeAttribute::Ctor() { m_ThreadSafe = true; }

// Makes the attributes known to the script runtime. The strings are the names scripts see and
// differ from the C++ members, so m_Header appears as Header. BindingMethodAttribute is registered
// before the two classes that build on it.
void RegisterBindingAttributes(Tarnix::Image* coreModule)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    const char* const kNamespace = "TrelmEngine.Bindings";
    // Passed only for fields that scripts should not reach; the other fields take the builder's
    // default access.
    const uint16_t kPrivate = FieldAttributes::Private;
    // Ctor is overloaded, so its bare address would be ambiguous. The cast selects the version
    // without parameters, and Member selects one by its signature.
    ClassBuilder<BindingHeaderAttribute>(coreModule, kNamespace, "BindingHeaderAttribute")
        .Constructor<static_cast<void (BindingHeaderAttribute::*)()>(&BindingHeaderAttribute::Ctor)>()
        .Field("Header", &BindingHeaderAttribute::m_Header)
        .Method(".ctor", Member<BindingHeaderAttribute, void(String*)>(&BindingHeaderAttribute::Ctor), kConstructor);
    ClassBuilder<BindingConditionAttribute>(coreModule, kNamespace, "BindingConditionAttribute")
        .Constructor<static_cast<void (BindingConditionAttribute::*)()>(&BindingConditionAttribute::Ctor)>()
        .Field("Condition", &BindingConditionAttribute::m_Condition)
        .Field("Enabled", &BindingConditionAttribute::m_Enabled)
        .Field("StubReturnsDefault", &BindingConditionAttribute::m_StubReturnsDefault)
        .Method(".ctor", Member<BindingConditionAttribute, void(String*)>(&BindingConditionAttribute::Ctor), kConstructor);
    // The only constructor takes both types, so Ctor needs no cast and no parameterless form is
    // registered.
    ClassBuilder<BindingTypePairAttribute>(coreModule, kNamespace, "BindingTypePairAttribute")
        .Field("m_ScriptType", &BindingTypePairAttribute::m_ScriptType, kPrivate)
        .Field("m_NativeType", &BindingTypePairAttribute::m_NativeType, kPrivate)
        .Method(".ctor", &BindingTypePairAttribute::Ctor, kConstructor);
    // Both constructors are registered under the same name, .ctor, and are told apart by their
    // parameters.
    ClassBuilder<BindingClassAttribute>(coreModule, kNamespace, "BindingClassAttribute")
        .Field("Name", &BindingClassAttribute::m_Name)
        .Field("QualifiedName", &BindingClassAttribute::m_QualifiedName)
        .Method(".ctor", Member<BindingClassAttribute, void(String*)>(&BindingClassAttribute::Ctor), kConstructor)
        .Method(".ctor", Member<BindingClassAttribute, void(String*, String*)>(&BindingClassAttribute::Ctor), kConstructor);
    ClassBuilder<BindingAccessorAttribute>(coreModule, kNamespace, "BindingAccessorAttribute")
        .Field("Name", &BindingAccessorAttribute::m_Name)
        .Field("IsPointer", &BindingAccessorAttribute::m_IsPointer)
        .Method(".ctor", Member<BindingAccessorAttribute, void(String*)>(&BindingAccessorAttribute::Ctor), kConstructor)
        .Method(".ctor", Member<BindingAccessorAttribute, void(String*, bool)>(&BindingAccessorAttribute::Ctor), kConstructor);
    ClassBuilder<BindingNameAttribute>(coreModule, kNamespace, "BindingNameAttribute")
        .Field("Name", &BindingNameAttribute::m_Name)
        .Method(".ctor", &BindingNameAttribute::Ctor, kConstructor);
    ClassBuilder<BindingFieldNameAttribute>(coreModule, kNamespace, "BindingFieldNameAttribute")
        .Field("Name", &BindingFieldNameAttribute::m_Name)
        .Method(".ctor", &BindingFieldNameAttribute::Ctor, kConstructor);
    ClassBuilder<BindingRaisesAttribute>(coreModule, kNamespace, "BindingRaisesAttribute")
        .Field("Raises", &BindingRaisesAttribute::m_Raises)
        .Constructor<&BindingRaisesAttribute::Ctor>();
    // The constructors that take a name do not touch RaisesException or HasExplicitThis. Those two
    // are set through their fields.
    ClassBuilder<BindingMethodAttribute>(coreModule, kNamespace, "BindingMethodAttribute")
        .Constructor<static_cast<void (BindingMethodAttribute::*)()>(&BindingMethodAttribute::Ctor)>()
        .Field("Name", &BindingMethodAttribute::m_Name)
        .Field("IsThreadSafe", &BindingMethodAttribute::m_IsThreadSafe)
        .Field("IsFreeFunction", &BindingMethodAttribute::m_IsFreeFunction)
        .Field("RaisesException", &BindingMethodAttribute::m_RaisesException)
        .Field("HasExplicitThis", &BindingMethodAttribute::m_HasExplicitThis)
        .Method(".ctor", Member<BindingMethodAttribute, void(String*)>(&BindingMethodAttribute::Ctor), kConstructor)
        .Method(".ctor", Member<BindingMethodAttribute, void(String*, bool)>(&BindingMethodAttribute::Ctor), kConstructor)
        .Method(".ctor", Member<BindingMethodAttribute, void(String*, bool, bool)>(&BindingMethodAttribute::Ctor), kConstructor);
    // Adds only the target kind. The name and the flags are fields of BindingMethodAttribute and
    // are registered there, so they are not repeated.
    ClassBuilder<BindingPropertyAttribute>(coreModule, kNamespace, "BindingPropertyAttribute")
        .Constructor<static_cast<void (BindingPropertyAttribute::*)()>(&BindingPropertyAttribute::Ctor)>()
        .Field("TargetKind", &BindingPropertyAttribute::m_TargetKind)
        .Method(".ctor", Member<BindingPropertyAttribute, void(String*)>(&BindingPropertyAttribute::Ctor), kConstructor)
        .Method(".ctor", Member<BindingPropertyAttribute, void(String*, int32_t)>(&BindingPropertyAttribute::Ctor), kConstructor)
        .Method(".ctor", Member<BindingPropertyAttribute, void(String*, bool, int32_t)>(&BindingPropertyAttribute::Ctor), kConstructor);
    // Registers constructors alone, since everything they set lives in the base's fields.
    ClassBuilder<BindingFreeFunctionAttribute>(coreModule, kNamespace, "BindingFreeFunctionAttribute")
        .Constructor<static_cast<void (BindingFreeFunctionAttribute::*)()>(&BindingFreeFunctionAttribute::Ctor)>()
        .Method(".ctor", Member<BindingFreeFunctionAttribute, void(String*)>(&BindingFreeFunctionAttribute::Ctor), kConstructor)
        .Method(".ctor", Member<BindingFreeFunctionAttribute, void(String*, bool)>(&BindingFreeFunctionAttribute::Ctor), kConstructor);
    // The two one-argument constructors differ only in type: a number is taken as options, a
    // string as the name.
    ClassBuilder<BindingTypeAttribute>(coreModule, kNamespace, "BindingTypeAttribute")
        .Constructor<static_cast<void (BindingTypeAttribute::*)()>(&BindingTypeAttribute::Ctor)>()
        .Field("Name", &BindingTypeAttribute::m_Name)
        .Field("Header", &BindingTypeAttribute::m_Header)
        .Field("Options", &BindingTypeAttribute::m_Options)
        .Method(".ctor", Member<BindingTypeAttribute, void(int32_t)>(&BindingTypeAttribute::Ctor), kConstructor)
        .Method(".ctor", Member<BindingTypeAttribute, void(String*)>(&BindingTypeAttribute::Ctor), kConstructor)
        .Method(".ctor", Member<BindingTypeAttribute, void(int32_t, String*)>(&BindingTypeAttribute::Ctor), kConstructor);
    // The flag is private to scripts and is set to true by the sole constructor, so using the
    // attribute is the same as turning it on.
    ClassBuilder<BindingWritableSelfAttribute>(coreModule, kNamespace, "BindingWritableSelfAttribute")
        .Field("m_WritableSelf", &BindingWritableSelfAttribute::m_WritableSelf, kPrivate)
        .Constructor<&BindingWritableSelfAttribute::Ctor>();
    ClassBuilder<BindingIncludeAttribute>(coreModule, kNamespace, "BindingIncludeAttribute")
        .Field("Path", &BindingIncludeAttribute::m_Path)
        .Field("Order", &BindingIncludeAttribute::m_Order)
        .Method(".ctor", Member<BindingIncludeAttribute, void(String*)>(&BindingIncludeAttribute::Ctor), kConstructor)
        .Method(".ctor", Member<BindingIncludeAttribute, void(String*, int32_t)>(&BindingIncludeAttribute::Ctor), kConstructor);
    ClassBuilder<BindingThreadSafeAttribute>(coreModule, kNamespace, "BindingThreadSafeAttribute")
        .Field("ThreadSafe", &BindingThreadSafeAttribute::m_ThreadSafe)
        .Constructor<&BindingThreadSafeAttribute::Ctor>();
    ClassBuilder<BindingSkipAttribute>(coreModule, kNamespace, "BindingSkipAttribute")
        .Constructor<static_cast<void (BindingSkipAttribute::*)()>(&BindingSkipAttribute::Ctor)>()
        .Field("KeepsSize", &BindingSkipAttribute::m_KeepsSize);
    // The argument is declared as a plain object, so the signature itself does not restrict what a
    // script may pass.
    ClassBuilder<BindingVisibleToModulesAttribute>(coreModule, kNamespace, "BindingVisibleToModulesAttribute")
        .Constructor<static_cast<void (BindingVisibleToModulesAttribute::*)()>(&BindingVisibleToModulesAttribute::Ctor)>()
        .Method(".ctor", Member<BindingVisibleToModulesAttribute, void(Tarnix::Object*)>(&BindingVisibleToModulesAttribute::Ctor), kConstructor);
    // From here down the attributes register no fields. They are pure markers, and their presence
    // on a declaration is all the information they carry.
    ClassBuilder<BindingNotNullAttribute>(coreModule, kNamespace, "BindingNotNullAttribute").Constructor<&BindingNotNullAttribute::Ctor>();
    ClassBuilder<BindingRawArgumentAttribute>(coreModule, kNamespace, "BindingRawArgumentAttribute").Constructor<&BindingRawArgumentAttribute::Ctor>();
    ClassBuilder<BindingByRefResultAttribute>(coreModule, kNamespace, "BindingByRefResultAttribute").Constructor<&BindingByRefResultAttribute::Ctor>();
    ClassBuilder<BindingNoExceptAttribute>(coreModule, kNamespace, "BindingNoExceptAttribute").Constructor<&BindingNoExceptAttribute::Ctor>();
    ClassBuilder<BindingGeneratedAttribute>(coreModule, kNamespace, "BindingGeneratedAttribute").Constructor<&BindingGeneratedAttribute::Ctor>();
    ClassBuilder<BindingKeepLayoutAttribute>(coreModule, kNamespace, "BindingKeepLayoutAttribute").Constructor<&BindingKeepLayoutAttribute::Ctor>();
}
} // namespace TrelmEngine
