/*
 * Builds the core library image, mscorlib.dll, that script code sees: it ties C++ types to their
 * .NET names, fields and methods. RegisterCorlib runs the whole sequence, starting with the root
 * classes and primitives, because later registrations look those classes up. Primitive classes are
 * kept in a table indexed by element type, which ClassOf<T>() reads through GetPrimitiveClass; the
 * open List and Dictionary definitions have their own statics. Larger groups, such as exceptions
 * and synchronization, are split into helpers that all receive the same image. Two attribute
 * factories create instances from the classes registered here.
 */
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Encoding.h"
#include "Platform/Tarnix/Regex.h"
#include "Platform/Tarnix/Uri.h"
#include "Platform/Tarnix/Guid.h"
#include "Platform/Tarnix/Action.h"
#include "Platform/Tarnix/Decimal.h"

#include "Platform/Tarnix/AppDomain.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/Domain.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/File.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/Stack.h"
#include "Platform/Tarnix/Stream.h"
#include "Platform/Tarnix/TextWriter.h"
#include "Platform/Tarnix/SynchronizationContext.h"
#include "Platform/Tarnix/AsyncResult.h"
#include "Platform/Tarnix/MethodInfo.h"
#include "Platform/Tarnix/SharedGenerics.h"
#include "Platform/Tarnix/TypeObject.h"

namespace Tarnix
{
namespace
{
constexpr uint32_t kPublicClass = TypeAttributes::Public | TypeAttributes::Serializable;
// Primitives are sealed value types with sequential layout; RegisterVoid uses the same flags so
// that Void matches the others.
constexpr uint32_t kPrimitive = TypeAttributes::Public | TypeAttributes::Sealed | TypeAttributes::Serializable | TypeAttributes::SequentialLayout;

// One slot for each value of the five bits that PrimitiveClassSlot keeps. Static storage starts
// zeroed, so a kind without a registered class reads as null.
Class* s_Primitives[0x20];
Class* s_ListDefinition = nullptr;
Class* s_DictionaryDefinition = nullptr;

// Void is described by hand because C++ has no sizeof(void) to take a size from. An instance is
// the object header alone and the value takes 0 bytes.
void RegisterVoid(Image* corlib)
{
    ClassDesc desc;
    desc.image = corlib;
    desc.nameSpace = "System";
    desc.name = "Void";
    // Reads the ValueType class directly, so ValueType has to be registered before this runs.
    desc.parent = ValueType::StaticClass();
    desc.flags = kPrimitive;
    desc.kind = ClassKind::ValueType;
    desc.typeKind = ElementType::Void;
    desc.instanceSize = desc.nativeSize = sizeof(Object);
    desc.valueSize = 0;
    desc.runtimeLayout = true;
    // Fills the slot that ClassOf<void>() reads; until then it answers null.
    PrimitiveClassSlot(ElementType::Void) = ClassFactory::Create(desc);
}

// The strings are what scripts and reflection see and may differ from the C++ member: "_exception"
// is bound to m_ExceptionObject. By .NET convention, get_ names a property's reader, and add_ and
// remove_ an event's two accessors, so renaming one breaks the property or event it belongs to.
void RegisterDomainEvents(Image* corlib)
{
    ClassBuilder<UnhandledExceptionEventArgs>(corlib, "System", "UnhandledExceptionEventArgs", kPublicClass)
        .Field("_exception", &UnhandledExceptionEventArgs::m_ExceptionObject, FieldAttributes::Private)
        .Field("_isTerminating", &UnhandledExceptionEventArgs::m_IsTerminating, FieldAttributes::Private)
        .Method("get_ExceptionObject", &UnhandledExceptionEventArgs::GetExceptionObject)
        .Method("get_IsTerminating", &UnhandledExceptionEventArgs::GetIsTerminating);
    ClassBuilder<UnhandledExceptionEventHandler>(corlib, "System", "UnhandledExceptionEventHandler", kPublicClass | TypeAttributes::Sealed);
    ClassBuilder<AppDomain>(corlib, "System", "AppDomain", kPublicClass | TypeAttributes::Sealed)
        .Field("UnhandledException", &AppDomain::m_UnhandledException, FieldAttributes::Private)
        .Method("get_CurrentDomain", &AppDomain::GetCurrentDomain)
        .Method("add_UnhandledException", &AppDomain::AddUnhandledException)
        .Method("remove_UnhandledException", &AppDomain::RemoveUnhandledException);
}

// Send, Post and CreateCopy carry the Virtual flag, so a script class derived from
// SynchronizationContext can override them. The reader and setter of the current context do not,
// nor do the methods of ManualResetEvent, whose class is sealed.
void RegisterSynchronization(Image* corlib)
{
    ClassBuilder<SendOrPostCallback>(corlib, "System.Threading", "SendOrPostCallback", kPublicClass | TypeAttributes::Sealed);
    ClassBuilder<SynchronizationContext>(corlib, "System.Threading", "SynchronizationContext", kPublicClass)
        .Method("get_Current", &SynchronizationContext::GetCurrent)
        .Method("SetSynchronizationContext", &SynchronizationContext::SetSynchronizationContext)
        .Method("Send", &SynchronizationContext::Send, MethodAttributes::Public | MethodAttributes::Virtual)
        .Method("Post", &SynchronizationContext::Post, MethodAttributes::Public | MethodAttributes::Virtual)
        .Method("CreateCopy", &SynchronizationContext::CreateCopy, MethodAttributes::Public | MethodAttributes::Virtual);
    ClassBuilder<ManualResetEvent>(corlib, "System.Threading", "ManualResetEvent", kPublicClass | TypeAttributes::Sealed)
        .Field("m_Signalled", &ManualResetEvent::m_Signalled, FieldAttributes::Private)
        .Method("Set", &ManualResetEvent::Set)
        .Method("Reset", &ManualResetEvent::Reset)
        .Method("WaitOne", &ManualResetEvent::WaitOne)
        .Method("Dispose", &ManualResetEvent::Dispose);
}

// Follows .NET's hierarchy from base to derived where both are present: ArgumentException before
// ArgumentNullException, ArithmeticException before OverflowException, IOException before
// FileNotFoundException. Keep that order when adding a class. The five exceptions that the
// collection templates raise are among them.
void RegisterExceptions(Image* corlib)
{
    constexpr uint16_t kPrivate = FieldAttributes::Private;
    ClassBuilder<Exception>(corlib, "System", "Exception", kPublicClass)
        .Field("_message", &Exception::m_Message, kPrivate)
        .Field("_innerException", &Exception::m_InnerException, kPrivate)
        .Field("_stackTraceString", &Exception::m_StackTrace, kPrivate)
        .Field("_HResult", &Exception::m_HResult, kPrivate);
    ClassBuilder<SystemException>(corlib, "System", "SystemException", kPublicClass);
    // Adds the one field that holds the parameter name. The null and out-of-range variants that
    // follow register no fields of their own.
    ClassBuilder<ArgumentException>(corlib, "System", "ArgumentException", kPublicClass)
        .Field("_paramName", &ArgumentException::m_ParamName, kPrivate);
    ClassBuilder<ArgumentNullException>(corlib, "System", "ArgumentNullException", kPublicClass);
    ClassBuilder<ArgumentOutOfRangeException>(corlib, "System", "ArgumentOutOfRangeException", kPublicClass);
    ClassBuilder<NullReferenceException>(corlib, "System", "NullReferenceException", kPublicClass);
    ClassBuilder<IndexOutOfRangeException>(corlib, "System", "IndexOutOfRangeException", kPublicClass | TypeAttributes::Sealed);
    ClassBuilder<InvalidCastException>(corlib, "System", "InvalidCastException", kPublicClass);
    ClassBuilder<InvalidOperationException>(corlib, "System", "InvalidOperationException", kPublicClass);
    ClassBuilder<ObjectDisposedException>(corlib, "System", "ObjectDisposedException", kPublicClass);
    ClassBuilder<OutOfMemoryException>(corlib, "System", "OutOfMemoryException", kPublicClass);
    ClassBuilder<MissingMethodException>(corlib, "System", "MissingMethodException", kPublicClass);
    ClassBuilder<NotImplementedException>(corlib, "System", "NotImplementedException", kPublicClass);
    // Namespaces follow .NET and are not all System: this one is in System.Threading,
    // KeyNotFoundException in System.Collections.Generic. A class found by its full name depends
    // on this string being exact.
    ClassBuilder<SynchronizationLockException>(corlib, "System.Threading", "SynchronizationLockException", kPublicClass);
    ClassBuilder<TypeInitializationException>(corlib, "System", "TypeInitializationException", kPublicClass | TypeAttributes::Sealed);
    ClassBuilder<KeyNotFoundException>(corlib, "System.Collections.Generic", "KeyNotFoundException", kPublicClass);
    ClassBuilder<ArithmeticException>(corlib, "System", "ArithmeticException", kPublicClass);
    ClassBuilder<OverflowException>(corlib, "System", "OverflowException", kPublicClass);
    ClassBuilder<FormatException>(corlib, "System", "FormatException", kPublicClass);
    ClassBuilder<NotSupportedException>(corlib, "System", "NotSupportedException", kPublicClass);
    ClassBuilder<TargetInvocationException>(corlib, "System.Reflection", "TargetInvocationException", kPublicClass | TypeAttributes::Sealed);
    ClassBuilder<IOException>(corlib, "System.IO", "IOException", kPublicClass);
    ClassBuilder<FileNotFoundException>(corlib, "System.IO", "FileNotFoundException", kPublicClass);
    ClassBuilder<UnauthorizedAccessException>(corlib, "System", "UnauthorizedAccessException", kPublicClass);
    // The field and its reader have different names: nativeErrorCode is read through
    // get_ErrorCode, the accessor of the ErrorCode property. SpecialName marks it as an accessor
    // rather than an ordinary method.
    ClassBuilder<SocketException>(corlib, "System.Net.Sockets", "SocketException", kPublicClass)
        .Field("nativeErrorCode", &SocketException::m_NativeErrorCode, FieldAttributes::Private)
        .Method("get_ErrorCode", &SocketException::GetErrorCode, MethodAttributes::Public | MethodAttributes::SpecialName);
}
} // namespace

// Returns a reference, so the same function serves to fill a slot and to read it. The mask keeps
// the index inside the 32 entries; a kind of 0x21 would land in slot 1.
Class*& PrimitiveClassSlot(ElementType kind)
{
    return s_Primitives[static_cast<uint8_t>(kind) & 0x1f];
}

// String and Object are full script classes with a StaticClass of their own, so they bypass the
// table. Other kinds come from their slot, which is null while nothing is registered there.
Class* GetPrimitiveClass(ElementType kind)
{
    switch (kind)
    {
        case ElementType::String:
            return String::StaticClass();
        case ElementType::Object:
            return Object::StaticClass();
        default:
            return PrimitiveClassSlot(kind);
    }
}

Class* GetValueTypeBaseClass()
{
    return ValueType::StaticClass();
}

Class* GetEnumBaseClass()
{
    return Enum::StaticClass();
}

// The open definition with its parameter unbound, not the class of a particular list. Null until
// RegisterCorlib has created it; the same holds for the dictionary.
Class* GetListDefinition()
{
    return s_ListDefinition;
}

Class* GetDictionaryDefinition()
{
    return s_DictionaryDefinition;
}

// Answers null when the object cannot be created. The flag behind "_error" is not touched here,
// only the message.
ObsoleteAttribute* ObsoleteAttribute::New(const char* message)
{
    auto* attribute = static_cast<ObsoleteAttribute*>(StaticClass()->NewObject());
    // The attribute lives in collector memory, so its reference is written through the barrier
    // rather than assigned.
    if (attribute)
        Collector::StoreReference(&attribute->m_Message, String::New(message));
    return attribute;
}

AttributeUsageAttribute* AttributeUsageAttribute::New(int32_t targets, bool allowMultiple, bool inherited)
{
    auto* usage = static_cast<AttributeUsageAttribute*>(StaticClass()->NewObject());
    if (usage == nullptr)
        return nullptr;
    // Plain numbers and flags hold no reference, so ordinary assignments are enough here.
    usage->m_attributeTarget = targets;
    usage->m_allowMultiple = allowMultiple;
    usage->m_inherited = inherited;
    return usage;
}

// The order matters in several places: ValueType before Void, IntPtr before the fields typed as
// IntPtr, and Delegate before the delegate types that the helpers further down register. Put a new
// class after the ones it derives from or looks up.
void RegisterCorlib()
{
    Image* corlib = Image::Create("mscorlib.dll");
    ClassBuilder<Object>(corlib, "System", "Object", kPublicClass);
    ClassBuilder<ValueType>(corlib, "System", "ValueType", kPublicClass | TypeAttributes::Abstract);
    ClassBuilder<Enum>(corlib, "System", "Enum", kPublicClass | TypeAttributes::Abstract);
    RegisterVoid(corlib);
    // The C++ types from here to UIntPtr are the ones ClassOf.h specialises as primitives, under
    // their .NET names: int8_t is SByte, uint8_t is Byte and float is Single. A new primitive
    // needs an entry in both places.
    ClassBuilder<bool>(corlib, "System", "Boolean", kPrimitive);
    ClassBuilder<char16_t>(corlib, "System", "Char", kPrimitive);
    ClassBuilder<int8_t>(corlib, "System", "SByte", kPrimitive);
    ClassBuilder<uint8_t>(corlib, "System", "Byte", kPrimitive);
    ClassBuilder<int16_t>(corlib, "System", "Int16", kPrimitive);
    ClassBuilder<uint16_t>(corlib, "System", "UInt16", kPrimitive);
    ClassBuilder<int32_t>(corlib, "System", "Int32", kPrimitive);
    ClassBuilder<uint32_t>(corlib, "System", "UInt32", kPrimitive);
    ClassBuilder<int64_t>(corlib, "System", "Int64", kPrimitive);
    ClassBuilder<uint64_t>(corlib, "System", "UInt64", kPrimitive);
    ClassBuilder<float>(corlib, "System", "Single", kPrimitive);
    ClassBuilder<double>(corlib, "System", "Double", kPrimitive);
    // Has to stand above Type, MethodInfo and Delegate, whose registrations ask for
    // ClassOf<IntPtr>(). Before this class exists that lookup gives null.
    ClassBuilder<IntPtr>(corlib, "System", "IntPtr", kPrimitive);
    ClassBuilder<UIntPtr>(corlib, "System", "UIntPtr", kPrimitive);
    ClassBuilder<String>(corlib, "System", "String", kPublicClass | TypeAttributes::Sealed)
        .Field("m_stringLength", &String::m_Length, FieldAttributes::Private)
        .Field("m_firstChar", &String::m_FirstChar, FieldAttributes::Private);
    ClassBuilder<Array>(corlib, "System", "Array", kPublicClass | TypeAttributes::Abstract).RuntimeLayout();
    // FieldAs states the field's type instead of leaving it to the member. The member points to a
    // native structure, and ClassOf treats a pointer as a reference to a script class, so scripts
    // are shown an IntPtr. MethodInfo and Delegate do the same for their method pointers.
    ClassBuilder<TypeObject>(corlib, "System", "Type", kPublicClass)
        .FieldAs("_impl", &TypeObject::m_Class, GetClassType(ClassOf<IntPtr>()), FieldAttributes::Private);
    ClassBuilder<MethodInfo>(corlib, "System.Reflection", "MethodInfo", kPublicClass | TypeAttributes::Sealed)
        .FieldAs("_impl", &MethodInfo::m_Method, GetClassType(ClassOf<IntPtr>()), FieldAttributes::Private);
    ClassBuilder<Attribute>(corlib, "System", "Attribute", kPublicClass | TypeAttributes::Abstract);
    RegisterExceptions(corlib);
    ClassBuilder<Delegate>(corlib, "System", "Delegate", kPublicClass | TypeAttributes::Abstract)
        .Field("_target", &Delegate::m_Target, FieldAttributes::Private)
        .FieldAs("_methodPtr", &Delegate::m_Method, GetClassType(ClassOf<IntPtr>()), FieldAttributes::Private);
    // In .NET, concrete delegate types derive from this class, so it comes ahead of the helpers
    // that register UnhandledExceptionEventHandler and SendOrPostCallback.
    ClassBuilder<MulticastDelegate>(corlib, "System", "MulticastDelegate", kPublicClass | TypeAttributes::Abstract)
        .Field("_invocationList", &MulticastDelegate::m_InvocationList, FieldAttributes::Private);
    ClassBuilder<ThreadObject>(corlib, "System.Threading", "Thread", kPublicClass | TypeAttributes::Sealed)
        .Field("m_ManagedThreadId", &ThreadObject::m_ManagedThreadId, FieldAttributes::Private)
        .Field("m_SynchronizationContext", &ThreadObject::m_SynchronizationContext, FieldAttributes::Private);
    // The name carries .NET's arity suffix, and the count is passed again as a number. The two
    // must agree: List`1 with 1, Dictionary`2 with 2.
    s_ListDefinition = ClassFactory::CreateGenericDefinition(corlib, "System.Collections.Generic", "List`1", 1, kPublicClass);
    s_DictionaryDefinition = ClassFactory::CreateGenericDefinition(corlib, "System.Collections.Generic", "Dictionary`2", 2, kPublicClass);
    // Interface methods have no C++ body to point to, so each is declared by its signature alone,
    // as in bool() for MoveNext. The flags are just Public, without the Serializable that
    // kPublicClass would add.
    ClassBuilder<IEnumerator>(corlib, "System.Collections", "IEnumerator", TypeAttributes::Public)
        .AbstractMethod<bool()>("MoveNext")
        .AbstractMethod<Object*()>("get_Current")
        .AbstractMethod<void()>("Reset");
    ClassBuilder<IDisposable>(corlib, "System", "IDisposable", TypeAttributes::Public).AbstractMethod<void()>("Dispose");
    ClassBuilder<IEnumerable>(corlib, "System.Collections", "IEnumerable", TypeAttributes::Public).AbstractMethod<Object*()>("GetEnumerator");
    // IList and IDictionary, like Hashtable and ArrayList after them, are registered by name
    // without methods or fields, so type lookups find them but this registration lists no members.
    ClassBuilder<IList>(corlib, "System.Collections", "IList", TypeAttributes::Public);
    ClassBuilder<IDictionary>(corlib, "System.Collections", "IDictionary", TypeAttributes::Public);
    ClassBuilder<Hashtable>(corlib, "System.Collections", "Hashtable", kPublicClass);
    ClassBuilder<ArrayList>(corlib, "System.Collections", "ArrayList", kPublicClass);
    ClassBuilder<AttributeUsageAttribute>(corlib, "System", "AttributeUsageAttribute", kPublicClass | TypeAttributes::Sealed)
        .Field("m_attributeTarget", &AttributeUsageAttribute::m_attributeTarget, FieldAttributes::Private)
        .Field("m_allowMultiple", &AttributeUsageAttribute::m_allowMultiple, FieldAttributes::Private)
        .Field("m_inherited", &AttributeUsageAttribute::m_inherited, FieldAttributes::Private);
    ClassBuilder<ObsoleteAttribute>(corlib, "System", "ObsoleteAttribute", kPublicClass | TypeAttributes::Sealed)
        .Field("_message", &ObsoleteAttribute::m_Message, FieldAttributes::Private)
        .Field("_error", &ObsoleteAttribute::m_Error, FieldAttributes::Private);
    ClassBuilder<FixedBufferAttribute>(corlib, "System.Runtime.CompilerServices", "FixedBufferAttribute", kPublicClass | TypeAttributes::Sealed);
    // A value type with a single stored field; Ticks is computed by its accessor and has no field
    // of its own.
    ClassBuilder<DateTime>(corlib, "System", "DateTime", kPublicClass | TypeAttributes::Sealed | TypeAttributes::SequentialLayout)
        .Field("dateData", &DateTime::m_DateData, FieldAttributes::Private)
        .Method("get_Ticks", &DateTime::GetTicks, MethodAttributes::Public | MethodAttributes::SpecialName);
    // The remaining groups build on the classes above, such as Object, String and the delegate
    // bases, so they stay at the end.
    RegisterDomainEvents(corlib);
    RegisterSynchronization(corlib);
    RegisterAsyncResults(corlib);
    RegisterFile(corlib);
    RegisterStreams(corlib);
    RegisterStack(corlib);
    RegisterGuid(corlib);
    RegisterDecimal(corlib);
    RegisterActions(corlib);
    RegisterEncodings(corlib);
    RegisterTextWriters(corlib);
    RegisterUri(corlib);
    RegisterRegex(corlib);
    RegisterCanonClasses(corlib);
}
} // namespace Tarnix
