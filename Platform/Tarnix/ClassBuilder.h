#pragma once
// ClassBuilder: registration of one class, one short line per field, method, interface or
// attribute. Include it only where classes are registered.
//
//   ClassBuilder<Player>(image, "Game", "Player", TypeAttributes::Public | TypeAttributes::Serializable)
//       .Field("speed", &Player::m_Speed)
//       .Field("cache", &Player::m_Cache, FieldAttributes::Private | FieldAttributes::NotSerialized)
//       .Constructor<&Player::Ctor>()
//       .Method("Update", &Player::Update)
//       .Method("TryFind", &Player::TryFind).Out(1)
//       .Interface<IReceiver>()
//       .ClassAttribute<DisallowMultipleComponent>();
//
// Reference classes (TARNIX_CLASS), value types (TARNIX_VALUE_TYPE), enums (TARNIX_ENUM),
// interfaces (TARNIX_INTERFACE) and primitives all register through it. The parent comes from
// TARNIX_CLASS and must be registered first. Offsets come from the member pointers and types
// from the member types (ClassOf.h); VerifyMetadata then proves that every C++ data member is
// registered, in declaration order, with a type of its size. Member functions give only the
// signature here.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/ClassFactory.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Field.h"
#include "Platform/Tarnix/Method.h"
#include "Platform/Tarnix/MethodInvoker.h"

#include <initializer_list>
#include <type_traits>
#include <typeinfo>

namespace Tarnix
{
// The core library's slot for a primitive class (filled when the core library registers).
Class*& PrimitiveClassSlot(ElementType kind);
Class* GetValueTypeBaseClass();
Class* GetEnumBaseClass();

namespace BuilderDetail
{
template<class T>
constexpr ElementType PrimitiveKind()
{
    if constexpr (std::is_same_v<T, bool>) return ElementType::Boolean;
    else if constexpr (std::is_same_v<T, char16_t>) return ElementType::Char;
    else if constexpr (std::is_same_v<T, int8_t>) return ElementType::I1;
    else if constexpr (std::is_same_v<T, uint8_t>) return ElementType::U1;
    else if constexpr (std::is_same_v<T, int16_t>) return ElementType::I2;
    else if constexpr (std::is_same_v<T, uint16_t>) return ElementType::U2;
    else if constexpr (std::is_same_v<T, int32_t>) return ElementType::I4;
    else if constexpr (std::is_same_v<T, uint32_t>) return ElementType::U4;
    else if constexpr (std::is_same_v<T, int64_t>) return ElementType::I8;
    else if constexpr (std::is_same_v<T, uint64_t>) return ElementType::U8;
    else if constexpr (std::is_same_v<T, float>) return ElementType::R4;
    else if constexpr (std::is_same_v<T, double>) return ElementType::R8;
    else if constexpr (std::is_same_v<T, IntPtr>) return ElementType::I;
    else if constexpr (std::is_same_v<T, UIntPtr>) return ElementType::U;
    else return ElementType::End;
}

template<class T>
concept PrimitiveType = PrimitiveKind<T>() != ElementType::End;
template<class T>
concept InterfaceType = requires { typename T::TarnixSelf; } && requires { T::kTarnixInterface; };
template<class T>
concept ReferenceType = std::is_base_of_v<Object, T>;

template<class U>
void Emplace(void* memory)
{
    ::new (memory) U();
}

template<class F>
Object* CallFactory()
{
    return F{}();
}

// Fills the storage through an opaque call, default-initialises a T into it and reports
// whether the C++ constructor left every field byte alone (only a vtable pointer may change).
bool ConstructorLeavesFields(void (*construct)(void*), size_t size, size_t skippedPrefix);

// Stands in for T in member-pointer signatures when T is no class (primitives, enums).
struct NoMembers
{
};

template<class T>
void DefaultInitialise(void* memory)
{
    ::new (memory) T;
}
} // namespace BuilderDetail

template<class T>
class ClassBuilder
{
    using Self = std::conditional_t<std::is_class_v<T>, T, BuilderDetail::NoMembers>;

public:
    // A top-level class of an image.
    ClassBuilder(Image* image, const char* nameSpace, const char* name, uint32_t flags = TypeAttributes::Public)
    {
        ClassDesc desc;
        desc.image = image;
        desc.nameSpace = nameSpace;
        desc.name = name;
        desc.flags = flags;
        Create(desc);
    }
    // A class nested in `declaringClass` (its lookup name is "Outer/Inner").
    ClassBuilder(Class* declaringClass, const char* name, uint32_t flags = TypeAttributes::NestedPublic)
    {
        ClassDesc desc;
        desc.declaringClass = declaringClass;
        desc.name = name;
        desc.flags = flags;
        Create(desc);
    }
    // An instance of a generic definition with its type arguments (List<T>::StaticClass).
    ClassBuilder(Class* genericDefinition, std::initializer_list<Class*> arguments, Class* declaringClass = nullptr)
    {
        ClassDesc desc;
        desc.genericDefinition = genericDefinition;
        desc.genericArguments = arguments.begin();
        desc.genericArgumentCount = static_cast<int32_t>(arguments.size());
        desc.declaringClass = declaringClass;
        desc.flags = genericDefinition->GetFlags();
        Create(desc);
    }

    // Continues the registration of a class made earlier (one whose nested value type had to
    // exist before its own fields could be registered).
    static ClassBuilder Extend(Class* klass)
    {
        ClassBuilder builder;
        builder.m_Class = klass;
        return builder;
    }

    Class* Get() const { return m_Class; }
    operator Class*() const { return m_Class; }

    template<class M>
    ClassBuilder& Field(const char* name, M Self::*member, uint16_t flags = FieldAttributes::Public)
    {
        return AddInstanceField(name, member, RegisteredTypeOf<M>(name, "."), flags);
    }
    // A field whose script type is not the C++ member's (a native pointer that scripts see as IntPtr).
    template<class M>
    ClassBuilder& FieldAs(const char* name, M Self::*member, const TypeRef* type, uint16_t flags = FieldAttributes::Public)
    {
        return AddInstanceField(name, member, type, flags);
    }
    template<class M>
    ClassBuilder& StaticField(const char* name, M* address, uint16_t flags = FieldAttributes::Public)
    {
        const TypeRef* type = RegisteredTypeOf<M>(name, ".");
        SetLastField(type ? ClassFactory::AddField(m_Class, name, type, -1, sizeof(M), alignof(M),
                                                   static_cast<uint16_t>(flags | FieldAttributes::Static), address)
                          : nullptr);
        return *this;
    }

    // Every registered method gets an invoker, so engine code can call it by its record.
    template<class R, class... A>
    ClassBuilder& Method(const char* name, R (Self::*function)(A...), uint16_t flags = MethodAttributes::Public)
    {
        AddMethod<R, A...>(name, static_cast<uint16_t>(flags & ~MethodAttributes::Static));
        return SetInvoker(&InvokeDetail::InvokeMember<Self, decltype(function), R, A...>, function);
    }
    template<class R, class... A>
    ClassBuilder& Method(const char* name, R (Self::*function)(A...) const, uint16_t flags = MethodAttributes::Public)
    {
        AddMethod<R, A...>(name, static_cast<uint16_t>(flags & ~MethodAttributes::Static));
        return SetInvoker(&InvokeDetail::InvokeMember<Self, decltype(function), R, A...>, function);
    }
    // A method of a C++ base that is no script class of its own (a template holding methods two
    // classes share), registered as the class's own.
    template<class C, class R, class... A>
    ClassBuilder& InheritedMethod(const char* name, R (C::*function)(A...), uint16_t flags = MethodAttributes::Public)
    {
        static_assert(std::is_base_of_v<C, Self>, "a method of a C++ base of the class");
        AddMethod<R, A...>(name, static_cast<uint16_t>(flags & ~MethodAttributes::Static));
        return SetInvoker(&InvokeDetail::InvokeMember<Self, decltype(function), R, A...>, function);
    }
    template<class R, class... A>
    ClassBuilder& Method(const char* name, R (*function)(A...), uint16_t flags = MethodAttributes::Public)
    {
        AddMethod<R, A...>(name, static_cast<uint16_t>(flags | MethodAttributes::Static));
        return SetInvoker(&InvokeDetail::InvokeStatic<R, A...>, function);
    }
    // A method without a body (interfaces, abstract classes): AbstractMethod<int32_t(Object*)>("CompareTo").
    template<class Signature>
    ClassBuilder& AbstractMethod(const char* name, uint16_t flags = MethodAttributes::Public)
    {
        return AddSignature(name, static_cast<uint16_t>(flags | MethodAttributes::Virtual | MethodAttributes::Abstract),
                            static_cast<Signature*>(nullptr));
    }
    // An open generic method, metadata only (no body, never invoked); its signature as written
    // with the type parameters' constraints: GenericMethodDefinition<Object*(Object*)>("GetComponent").
    template<class Signature>
    ClassBuilder& GenericMethodDefinition(const char* name, uint16_t flags = MethodAttributes::Public)
    {
        AddSignature(name, flags, static_cast<Signature*>(nullptr));
        if (m_LastMethod)
            ClassFactory::MarkGenericDefinition(m_LastMethod);
        return *this;
    }
    // Marks by-reference parameter `index` of the last method as out.
    ClassBuilder& Out(int32_t index)
    {
        if (m_Class && (!m_LastMethod || !ClassFactory::MarkOutParameter(m_LastMethod, index)))
            ClassFactory::ReportError("Tarnix: %s: Out(%d) needs a by-reference parameter of the last method", m_Class->GetFullName(), index);
        return *this;
    }
    // The parameterless .ctor: runs field initialisers after "new object without constructor".
    template<void (Self::*Ctor)()>
    ClassBuilder& Constructor()
    {
        static_assert(BuilderDetail::ReferenceType<T>, "value types have no parameterless constructor");
        AddMethod<void>(".ctor", MethodAttributes::Public | MethodAttributes::SpecialName | MethodAttributes::RTSpecialName);
        ClassFactory::SetDefaultConstructor(m_Class, [](Object* object) { (static_cast<Self*>(object)->*Ctor)(); });
        return SetInvoker(&InvokeDetail::InvokeMember<Self, void (Self::*)(), void>, Ctor);
    }
    // The type initialiser (.cctor): runs once, before the first instance is created or a static
    // method is invoked through the runtime (Class::EnsureInitialized).
    template<void (*Cctor)()>
    ClassBuilder& TypeInitializer()
    {
        AddMethod<void>(".cctor", MethodAttributes::Private | MethodAttributes::Static | MethodAttributes::SpecialName |
                                      MethodAttributes::RTSpecialName);
        SetInvoker(&InvokeDetail::InvokeStatic<void>, Cctor);
        ClassFactory::SetTypeInitializer(m_Class, Cctor);
        return *this;
    }
    // The finaliser (Finalize): run by Finalizers::RunPending on the main thread, once, after an
    // instance of this class or a subclass became unreachable.
    template<void (Self::*Finalize)()>
    ClassBuilder& Finalizer()
    {
        static_assert(BuilderDetail::ReferenceType<T>, "only reference classes have finalisers");
        AddMethod<void>("Finalize", MethodAttributes::Family | MethodAttributes::Virtual);
        SetInvoker(&InvokeDetail::InvokeMember<Self, void (Self::*)(), void>, Finalize);
        ClassFactory::SetFinalizer(m_Class, [](Object* object) { (static_cast<Self*>(object)->*Finalize)(); });
        return *this;
    }
    // Instances record their class in this member, "_class" to scripts, which NewObject fills: a
    // C++ body that serves several generic instances answers GetClass from it (SharedGenerics.h).
    ClassBuilder& ClassField(::Tarnix::Class* Self::*member)
    {
        AddInstanceField("_class", member, GetClassType(ClassOf<IntPtr>()),
                         static_cast<uint16_t>(FieldAttributes::Private | FieldAttributes::NotSerialized));
        if (m_LastField)
            ClassFactory::SetClassFieldOffset(m_Class, m_LastField->GetOffset());
        return *this;
    }
    // The class's data members are runtime internals that scripts never see as fields.
    ClassBuilder& RuntimeLayout()
    {
        ClassFactory::SetRuntimeLayout(m_Class);
        return *this;
    }
    template<class I>
    ClassBuilder& Interface()
    {
        static_assert(BuilderDetail::InterfaceType<I>, "interfaces are declared with TARNIX_INTERFACE");
        ClassFactory::AddInterface(m_Class, ClassOf<I>());
        return *this;
    }
    // An iterator class (a coroutine's routine): IEnumerator and IDisposable with MoveNext,
    // get_Current (over GetCurrent), Reset and Dispose.
    ClassBuilder& Enumerator()
    {
        return Interface<IEnumerator>()
            .template Interface<IDisposable>()
            .Method("MoveNext", &Self::MoveNext)
            .Method("get_Current", &Self::GetCurrent, MethodAttributes::Public | MethodAttributes::SpecialName)
            .Method("Reset", &Self::Reset)
            .Method("Dispose", &Self::Dispose);
    }

    // Custom attributes: ClassAttribute<A>() builds A with its registered .ctor;
    // ClassAttribute([] { return RangeAttribute::New(0, 1); }) with a factory (no captures).
    template<class A>
    ClassBuilder& ClassAttribute()
    {
        ClassFactory::AddAttribute(m_Class, ClassOf<A>(), nullptr);
        return *this;
    }
    template<class F>
    ClassBuilder& ClassAttribute(F)
    {
        ClassFactory::AddAttribute(m_Class, AttributeClassOf<F>(), &BuilderDetail::CallFactory<F>);
        return *this;
    }
    // The same for the last field or method added.
    template<class A>
    ClassBuilder& MemberAttribute()
    {
        AddMemberAttribute(ClassOf<A>(), nullptr);
        return *this;
    }
    template<class F>
    ClassBuilder& MemberAttribute(F)
    {
        AddMemberAttribute(AttributeClassOf<F>(), &BuilderDetail::CallFactory<F>);
        return *this;
    }

private:
    ClassBuilder() = default;

    template<class F>
    static Class* AttributeClassOf()
    {
        static_assert(std::is_empty_v<F>, "attribute factories capture nothing");
        return ClassOf<std::remove_pointer_t<decltype(F{}())>>();
    }

    void Create(ClassDesc& desc)
    {
        using namespace BuilderDetail;
        Class** slot = nullptr;
        if constexpr (ReferenceType<T>)
        {
            desc.kind = ClassKind::Reference;
            desc.valueSize = sizeof(void*);
            desc.instanceSize = desc.nativeSize = sizeof(T);
            desc.nativeAlignment = alignof(T);
            if constexpr (std::is_same_v<T, Object>)
                desc.typeKind = ElementType::Object;
            else if (!(desc.parent = ClassOf<typename T::TarnixBase>()))
            {
                ClassFactory::ReportUnregisteredParent(typeid(typename T::TarnixBase), desc.nameSpace, desc.name);
                return;
            }
            if constexpr (std::is_same_v<T, String>)
                desc.typeKind = ElementType::String;
            if (desc.genericDefinition)
                desc.typeKind = ElementType::GenericInst;
            desc.emplace = &Emplace<T>;
            desc.elementArrayEmplace = &ArrayOf<T*>::Emplace;
            static_assert(std::is_same_v<typename T::TarnixSelf, T>, "the class lacks TARNIX_CLASS");
            // Generic instances keep their class in their own StaticClass and have no slot.
            if constexpr (std::is_same_v<T, Object>)
                slot = &T::s_TarnixClass;
            else if (!desc.genericDefinition)
            {
                if (&T::s_TarnixClass == &T::TarnixBase::s_TarnixClass)
                {
                    ClassFactory::ReportError("Tarnix: %s.%s has no class slot of its own (TARNIX_CLASS)", desc.nameSpace, desc.name);
                    return;
                }
                slot = &T::s_TarnixClass;
            }
        }
        else if constexpr (InterfaceType<T>)
        {
            desc.kind = ClassKind::Interface;
            desc.flags |= TypeAttributes::Interface | TypeAttributes::Abstract;
            desc.valueSize = sizeof(void*);
            desc.runtimeLayout = true;
            slot = &T::s_TarnixClass;
        }
        else
        {
            desc.kind = std::is_enum_v<T> ? ClassKind::Enum : ClassKind::ValueType;
            desc.typeKind = PrimitiveType<T> ? PrimitiveKind<T>() : desc.genericDefinition ? ElementType::GenericInst : ElementType::ValueType;
            desc.parent = std::is_enum_v<T> ? GetEnumBaseClass() : GetValueTypeBaseClass();
            desc.valueSize = sizeof(T);
            desc.instanceSize = static_cast<int32_t>(sizeof(Object) + sizeof(T));
            desc.nativeSize = sizeof(Boxed<T>);
            desc.nativeAlignment = alignof(T);
            desc.emplace = &Boxed<T>::Emplace;
            desc.elementArrayEmplace = &ArrayOf<T>::Emplace;
            static_assert(alignof(T) <= 16, "a value lies at 16 in its box");
            if constexpr (PrimitiveType<T>)
            {
                desc.runtimeLayout = true;
                slot = &PrimitiveClassSlot(PrimitiveKind<T>());
            }
            else if constexpr (std::is_enum_v<T>)
            {
                desc.elementClass = ClassOf<std::underlying_type_t<T>>();
                slot = &TarnixEnumClassSlot(static_cast<T*>(nullptr));
            }
            else if constexpr (requires { &T::s_TarnixClass; })
            {
                static_assert(std::is_same_v<typename T::TarnixSelf, T>, "the value type lacks TARNIX_VALUE_TYPE");
                slot = &T::s_TarnixClass;
            }
        }
        if (slot && *slot)
        {
            ClassFactory::ReportError("Tarnix: %s.%s is registered twice", desc.nameSpace, desc.name);
            m_Class = *slot;
            return;
        }
        m_Class = ClassFactory::Create(desc);
        if (!m_Class)
            return; // reported; the chained registration lines do nothing
        if (slot)
            *slot = m_Class;
        if constexpr (std::is_enum_v<T>)
            ClassFactory::AddField(m_Class, "value__", GetClassType(desc.elementClass), sizeof(Object), sizeof(T), alignof(T),
                                   FieldAttributes::Public | FieldAttributes::SpecialName | FieldAttributes::RTSpecialName, nullptr);
        if constexpr (!InterfaceType<T> && !PrimitiveType<T> && !std::is_enum_v<T>)
        {
            size_t prefix = ReferenceType<T> ? sizeof(void*) : 0;
            if (!ConstructorLeavesFields(&DefaultInitialise<T>, sizeof(T), prefix))
                ClassFactory::ReportError("Tarnix: the C++ constructor of %s writes fields; move field initialisers into its .ctor",
                                          m_Class->GetFullName());
        }
    }

    // The type of a member or parameter; null, reported as "register X before Y", when its
    // class is not registered yet.
    template<class M>
    const TypeRef* RegisteredTypeOf(const char* member, const char* separator)
    {
        const TypeRef* type = TypeOf<M>();
        if (!type && m_Class)
            ClassFactory::ReportUnregisteredType(typeid(M), m_Class, member, separator);
        return type;
    }

    template<class M>
    ClassBuilder& AddInstanceField(const char* name, M Self::*member, const TypeRef* type, uint16_t flags)
    {
        if (!type)
        {
            SetLastField(nullptr);
            return *this;
        }
        alignas(T) unsigned char storage[sizeof(T)];
        T* prototype = ::new (storage) T();
        ptrdiff_t offset = reinterpret_cast<const unsigned char*>(&(prototype->*member)) - storage;
        if constexpr (!BuilderDetail::ReferenceType<T>)
            offset += sizeof(Object);
        SetLastField(ClassFactory::AddField(m_Class, name, type, static_cast<int32_t>(offset), sizeof(M), alignof(M), flags, nullptr));
        return *this;
    }

    template<class R, class... A>
    ClassBuilder& AddMethod(const char* name, uint16_t flags)
    {
        const TypeRef* result = RegisteredTypeOf<R>(name, "::");
        const TypeRef* parameters[] = {RegisteredTypeOf<A>(name, "::")..., nullptr};
        bool registered = result != nullptr;
        for (size_t i = 0; i < sizeof...(A); ++i)
            registered = registered && parameters[i] != nullptr;
        SetLastMethod(registered ? ClassFactory::AddMethod(m_Class, name, flags, result, parameters, sizeof...(A)) : nullptr);
        return *this;
    }
    template<class R, class... A>
    ClassBuilder& AddSignature(const char* name, uint16_t flags, R (*)(A...))
    {
        return AddMethod<R, A...>(name, flags);
    }

    template<class Fn>
    ClassBuilder& SetInvoker(::Tarnix::Method::Invoker invoker, Fn function)
    {
        ClassFactory::SetInvoker(m_LastMethod, invoker, &function, sizeof(function));
        return *this;
    }

    void SetLastField(::Tarnix::Field* field)
    {
        m_LastField = field;
        m_LastMethod = nullptr;
    }
    void SetLastMethod(::Tarnix::Method* method)
    {
        m_LastMethod = method;
        m_LastField = nullptr;
    }
    void AddMemberAttribute(Class* attributeClass, AttributeSet::CreateFunction create)
    {
        if (m_LastField)
            ClassFactory::AddAttribute(m_LastField, attributeClass, create);
        else if (m_LastMethod)
            ClassFactory::AddAttribute(m_LastMethod, attributeClass, create);
        else if (m_Class)
            ClassFactory::ReportError("Tarnix: %s: MemberAttribute before any field or method", m_Class->GetFullName());
    }

    Class* m_Class = nullptr;
    ::Tarnix::Field* m_LastField = nullptr;
    ::Tarnix::Method* m_LastMethod = nullptr;
};
} // namespace Tarnix
