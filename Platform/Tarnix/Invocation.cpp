/*
 * Calls a method through its invoker with arguments given as pointers, as typed values or as an
 * array of boxes. Invoke passes the pointers on unchanged, while InvokeWithConversion and
 * InvokeBoxed first check and convert each argument into arrays on their own stack. All three end
 * in InvokeRaising, which checks the target, picks the override and runs the invoker under a
 * shadow frame. Failures travel as C++ exceptions: Guarded hands them to the caller's exception
 * slot or lets them pass, and InvokeBoxed wraps those of the call itself in
 * TargetInvocationException.
 */
#include "Platform/Tarnix/Invocation.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Method.h"
#include "Platform/Tarnix/MetadataFlags.h"
#include "Platform/Tarnix/MethodInvoker.h"
#include "Platform/Tarnix/Reflection.h"
#include "Platform/Tarnix/ShadowStack.h"
#include "Platform/Tarnix/String.h"

#include <cstring>
#include <new>
#include <string>

namespace Tarnix
{
namespace
{
// Sizes the stack arrays of InvokeWithConversion and InvokeBoxed, which refuse methods with more
// parameters. Plain Invoke has no such limit.
constexpr int32_t kMaxConvertedArguments = 16;

// Parameter classes are compared by identity, with no conversion. Name, return type and static or
// instance are not looked at; GetVirtualMethod checks the name and the instance flag itself.
bool SameSignature(const Method* a, const Method* b)
{
    if (a->GetParameterCount() != b->GetParameterCount())
        return false;
    for (int32_t i = 0; i < a->GetParameterCount(); ++i)
    {
        const TypeRef* x = a->GetParameterType(i);
        const TypeRef* y = b->GetParameterType(i);
        if (x->klass != y->klass || x->byRef != y->byRef)
            return false;
    }
    return true;
}

[[noreturn]] void RaiseArgument(const std::string& message)
{
    RaiseNew(ArgumentException::StaticClass(), message.c_str());
}

// Calls the method; raises ManagedException on failure. The shadow frame is popped on unwind.
Object* InvokeRaising(const Method* method, Object* target, void* const* arguments)
{
    void* self = nullptr;
    if (method->IsInstance())
    {
        if (!target)
            RaiseNew(NullReferenceException::StaticClass(), "Object reference not set to an instance of an object.");
        if (!target->GetClass()->IsSubclassOf(method->GetClass(), true))
            RaiseArgument(std::string("Object of type '") + target->GetClass()->GetFullName() + "' does not match the target type '" +
                          method->GetClass()->GetFullName() + "' of " + method->GetName() + ".");
        // Replaces the method by the target class's own implementation. The result may be null,
        // which the body check below turns into MissingMethodException.
        method = GetVirtualMethod(target->GetClass(), method);
        // A method defined by a value type works on the value inside the box, while one inherited
        // from a reference class such as Object takes the box itself. The choice therefore depends
        // on the resolved method, not on the target's class.
        self = method && method->GetClass()->IsValueType() ? Unbox(target) : target;
    }
    if (!method || !method->GetInvoker())
        RaiseNew(MissingMethodException::StaticClass(), "The method has no body to invoke.");
    // A leading '.' marks constructors (".ctor"). They and static methods may be the first use of
    // the class, so its initialisation must run before the body does.
    if (method->IsStatic() || method->GetName()[0] == '.')
        method->GetClass()->EnsureInitialized();
    // Must stay in scope until the invoker returns. It is created after EnsureInitialized, so
    // class initialisation does not run under this method's frame.
    ShadowStack::Frame frame(method);
    return method->GetInvoker()(method, self, arguments);
}

template<class Call>
Object* Guarded(Exception** exception, Call&& call)
{
    // Without a slot, managed exceptions pass straight to the caller and only bad_alloc is
    // translated, so callers see one kind of failure.
    if (!exception)
    {
        try
        {
            return call();
        }
        catch (const std::bad_alloc&)
        {
            Raise(GetOutOfMemoryException());
        }
    }
    *exception = nullptr;
    // With a slot nothing managed escapes. A null result may also be the method's own answer, so
    // the caller has to test the slot, which was cleared above, to recognise a failure.
    try
    {
        return call();
    }
    catch (const ManagedException& raised)
    {
        *exception = raised.GetException();
    }
    catch (const std::bad_alloc&)
    {
        *exception = GetOutOfMemoryException();
    }
    return nullptr;
}

// Numeric kinds as C# widens them implicitly; enums are taken as their underlying type first.
uint32_t Bit(ElementType kind)
{
    return 1u << static_cast<uint32_t>(kind);
}

// Answers a bit mask of the kinds that source may widen to. I4 gives I8, R4 and R8, but not U4 or
// U8, which could not hold negative values. Char widens to U2, yet no kind widens to Char. Kinds
// without an entry, such as R8, give 0, so Widen refuses them.
uint32_t WideningTargets(ElementType source)
{
    using E = ElementType;
    const uint32_t toFloat = Bit(E::R4) | Bit(E::R8);
    switch (source)
    {
        case E::I1: return Bit(E::I2) | Bit(E::I4) | Bit(E::I8) | toFloat;
        case E::U1: return Bit(E::I2) | Bit(E::U2) | Bit(E::I4) | Bit(E::U4) | Bit(E::I8) | Bit(E::U8) | toFloat;
        case E::I2: return Bit(E::I4) | Bit(E::I8) | toFloat;
        case E::U2:
        case E::Char: return Bit(E::U2) | Bit(E::I4) | Bit(E::U4) | Bit(E::I8) | Bit(E::U8) | toFloat;
        case E::I4: return Bit(E::I8) | toFloat;
        case E::U4: return Bit(E::I8) | Bit(E::U8) | toFloat;
        case E::I8:
        case E::U8: return toFloat;
        case E::R4: return Bit(E::R8);
        default: return 0;
    }
}

bool IsSigned(ElementType kind)
{
    return kind == ElementType::I1 || kind == ElementType::I2 || kind == ElementType::I4 || kind == ElementType::I8;
}

// The default case reads 8 bytes, so kind must be one that IsSigned accepts.
int64_t ReadSigned(ElementType kind, const void* p)
{
    switch (kind)
    {
        case ElementType::I1: return *static_cast<const int8_t*>(p);
        case ElementType::I2: return *static_cast<const int16_t*>(p);
        case ElementType::I4: return *static_cast<const int32_t*>(p);
        default: return *static_cast<const int64_t*>(p);
    }
}

// Here too the default reads 8 bytes; Widen gets here only with unsigned integer kinds or Char.
uint64_t ReadUnsigned(ElementType kind, const void* p)
{
    switch (kind)
    {
        case ElementType::U1: return *static_cast<const uint8_t*>(p);
        case ElementType::U2:
        case ElementType::Char: return *static_cast<const uint16_t*>(p);
        case ElementType::U4: return *static_cast<const uint32_t*>(p);
        default: return *static_cast<const uint64_t*>(p);
    }
}

template<class T>
void Store(void* cell, T value)
{
    // Writes just sizeof(T) bytes at the start of the cell; the rest keeps whatever it held.
    std::memcpy(cell, &value, sizeof(T));
}

// Widens the value at `source` (kind `from`) into `cell` as kind `to`; false when C# would not.
bool Widen(ElementType from, const void* source, ElementType to, void* cell)
{
    // This check comes first because the readers below rely on it: only kinds with a widening
    // target get past it.
    if (!(WideningTargets(from) & Bit(to)))
        return false;
    // R8 is the only target of R4, so the target kind needs no further test.
    if (from == ElementType::R4)
    {
        Store(cell, static_cast<double>(*static_cast<const float*>(source)));
        return true;
    }
    // The value is held in 64 bits according to its sign: an I1 of -1 becomes s = -1 and is stored
    // as an I4 of -1, while a U1 of 255 becomes u = 255. The variable not in use is 0.
    bool isSigned = IsSigned(from);
    int64_t s = isSigned ? ReadSigned(from, source) : 0;
    uint64_t u = isSigned ? 0 : ReadUnsigned(from, source);
    switch (to)
    {
        case ElementType::R4: Store(cell, isSigned ? static_cast<float>(s) : static_cast<float>(u)); break;
        case ElementType::R8: Store(cell, isSigned ? static_cast<double>(s) : static_cast<double>(u)); break;
        case ElementType::I2: Store(cell, static_cast<int16_t>(isSigned ? s : static_cast<int64_t>(u))); break;
        // The unsigned targets can use u directly, because no signed source widens to an unsigned
        // kind.
        case ElementType::U2: Store(cell, static_cast<uint16_t>(u)); break;
        case ElementType::I4: Store(cell, static_cast<int32_t>(isSigned ? s : static_cast<int64_t>(u))); break;
        case ElementType::U4: Store(cell, static_cast<uint32_t>(u)); break;
        case ElementType::I8: Store(cell, isSigned ? s : static_cast<int64_t>(u)); break;
        case ElementType::U8: Store(cell, u); break;
        default: return false;
    }
    return true;
}

// A value of `sourceClass` at `source` for a value parameter of `parameterClass`: the same
// pointer when no conversion is needed, the filled cell after widening, null when impossible.
void* ConvertValue(const Class* sourceClass, void* source, const Class* parameterClass, void* cell)
{
    if (sourceClass == parameterClass)
        return source;
    // Enums are compared by their underlying type, so an enum based on Int32 fits an Int32
    // parameter, and the reverse, without copying the value.
    const Class* from = sourceClass->GetUnderlyingClass();
    const Class* to = parameterClass->GetUnderlyingClass();
    if (from == to)
        return source;
    return Widen(from->GetType()->kind, source, to->GetType()->kind, cell) ? cell : nullptr;
}

// A null from stands for a null argument and appears as 'null' in the message.
[[noreturn]] void RaiseNoConversion(const Class* from, const TypeRef* to)
{
    RaiseArgument(std::string("Object of type '") + (from ? from->GetFullName() : "null") + "' cannot be converted to type '" +
                  to->klass->GetFullName() + "'.");
}

// Turns one argument into what the invoker expects: a pointer to the value for a value parameter,
// the object itself for a reference parameter. If argumentClass is a value type, argument points
// to a raw value; otherwise it is an object reference. The result may point into cell or be the
// object in box, so the caller must keep both until the call is over.
void* ConvertArgument(void* argument, const Class* argumentClass, const TypeRef* parameter, uint64_t& cell, Object*& box)
{
    // Passed on unchecked: the caller must supply the address of a variable of the parameter's
    // type.
    if (parameter->byRef)
        return argument;
    const Class* parameterClass = parameter->klass;
    if (argumentClass && argumentClass->IsValueType()) // a value; a reference class names a reference
    {
        if (parameterClass->IsValueType())
        {
            void* converted = ConvertValue(argumentClass, argument, parameterClass, &cell);
            if (!converted)
                RaiseNoConversion(argumentClass, parameter);
            return converted;
        }
        if (!parameterClass->IsAssignableFrom(argumentClass)) // Object, ValueType, Enum, interfaces
            RaiseNoConversion(argumentClass, parameter);
        // The box goes into the caller's array, since nothing else refers to the new object yet
        // and the collector must find it during the call.
        box = Box(const_cast<Class*>(argumentClass), argument);
        if (!box)
            throw std::bad_alloc();
        return box;
    }
    Object* reference = static_cast<Object*>(argument);
    if (!parameterClass->IsValueType())
    {
        // Null is valid for a reference parameter and skips the type check.
        if (reference && !parameterClass->IsAssignableFrom(reference->GetClass()))
            RaiseNoConversion(reference->GetClass(), parameter);
        return reference;
    }
    // Null is refused for a value parameter. InvokeBoxed treats that case before it calls this
    // function.
    if (!reference || !reference->GetClass()->IsValueType())
        RaiseNoConversion(reference ? reference->GetClass() : nullptr, parameter);
    // With equal classes the result points into the box itself. A boxed Int32 of 7 for an Int64
    // parameter is widened instead, and the result points to a 7 in cell.
    void* converted = ConvertValue(reference->GetClass(), Unbox(reference), parameterClass, &cell);
    if (!converted)
        RaiseNoConversion(reference->GetClass(), parameter);
    return converted;
}
} // namespace

Object* BoxResult(Class* valueClass, const void* value)
{
    // A null box becomes bad_alloc, which Guarded and InvokeBoxed turn into the managed
    // out-of-memory exception when this runs inside an invoked method.
    Object* box = Box(valueClass, value);
    if (!box)
        throw std::bad_alloc();
    return box;
}

const Method* GetVirtualMethod(const Class* klass, const Method* method)
{
    // A non-virtual method with a body is what it says (a same-named method of a subclass hides
    // it, it does not override it).
    if (method->GetInvoker() && !(method->GetFlags() & MethodAttributes::Virtual))
        return method;
    // Goes from the most derived class towards the root, so the nearest override wins. Abstract
    // and interface methods have no invoker and are matched by name, parameters and instance flag.
    // Null means that no class on the way has a body for the method.
    for (const Class* current = klass; current; current = current->GetParent())
    {
        // Once the search reaches the method's own class, no subclass has overridden it and its
        // own body is the answer.
        if (current == method->GetClass() && method->GetInvoker())
            return method;
        for (const Method* candidate : current->GetMethods())
        {
            if (candidate->GetInvoker() && candidate->IsInstance() == method->IsInstance() &&
                std::strcmp(candidate->GetName(), method->GetName()) == 0 && SameSignature(candidate, method))
                return candidate;
        }
    }
    return nullptr;
}

Object* Invoke(const Method* method, Object* target, void* const* arguments, Exception** exception)
{
    return Guarded(exception, [&] { return InvokeRaising(method, target, arguments); });
}

Object* InvokeWithConversion(const Method* method, Object* target, void* const* arguments, Class* const* argumentClasses,
                             int32_t count, Exception** exception)
{
    // The conversions run inside Guarded as well, so a wrong count or type is reported in the same
    // way as an exception from the method.
    return Guarded(exception, [&]() -> Object* {
        int32_t parameterCount = method->GetParameterCount();
        if (count != parameterCount)
            RaiseArgument(std::string(method->GetName()) + ": parameter count mismatch (" + std::to_string(count) + " given, " +
                          std::to_string(parameterCount) + " expected).");
        if (parameterCount > kMaxConvertedArguments)
            RaiseArgument(std::string(method->GetName()) + ": too many parameters to convert.");
        // On this stack, so the collector sees the boxes made for Object parameters.
        void* converted[kMaxConvertedArguments];
        // converted may point into these cells, so they have to live until InvokeRaising returns.
        uint64_t cells[kMaxConvertedArguments];
        Object* boxes[kMaxConvertedArguments] = {};
        // Without argumentClasses, each argument for a parameter that is not by reference is taken
        // as an object reference.
        for (int32_t i = 0; i < parameterCount; ++i)
            converted[i] = ConvertArgument(arguments[i], argumentClasses ? argumentClasses[i] : nullptr,
                                           method->GetParameterType(i), cells[i], boxes[i]);
        return InvokeRaising(method, target, converted);
    });
}

Object* InvokeBoxed(const Method* method, Object* target, ArrayOf<Object*>* arguments)
{
    const int32_t parameterCount = method->GetParameterCount();
    // A null array counts as no arguments, which suits a method without parameters.
    const int32_t count = arguments ? arguments->GetLength() : 0;
    if (count != parameterCount)
        RaiseArgument(std::string(method->GetName()) + ": parameter count mismatch (" + std::to_string(count) + " given, " +
                      std::to_string(parameterCount) + " expected).");
    if (parameterCount > kMaxConvertedArguments)
        RaiseArgument(std::string(method->GetName()) + ": too many parameters to convert.");
    // InvokeRaising makes these checks too, but an exception from there would be wrapped below.
    // Made here, a wrong target raises its own exception directly, as the argument errors do.
    if (method->IsInstance())
    {
        if (!target)
            RaiseNew(NullReferenceException::StaticClass(), "Non-static method requires a target.");
        if (!target->GetClass()->IsSubclassOf(method->GetClass(), true))
            RaiseArgument(std::string("Object of type '") + target->GetClass()->GetFullName() + "' does not match the target type '" +
                          method->GetClass()->GetFullName() + "' of " + method->GetName() + ".");
    }
    // On this stack, so the collector sees the boxes and references handed to the method.
    void* converted[kMaxConvertedArguments];
    uint64_t cells[kMaxConvertedArguments];
    Object* boxes[kMaxConvertedArguments] = {};
    Object* references[kMaxConvertedArguments] = {};
    for (int32_t i = 0; i < parameterCount; ++i)
    {
        const TypeRef* parameter = method->GetParameterType(i);
        Object* argument = arguments->Data()[i];
        Class* parameterClass = parameter->klass;
        // The method gets the address of the value inside the caller's box, so what it writes
        // shows in the array without copying back. For the same reason the box must already match
        // the parameter's class; nothing is widened.
        if (parameter->byRef && parameterClass->IsValueType())
        {
            if (!argument)
            {
                argument = parameterClass->NewObject();
                if (!argument)
                    throw std::bad_alloc();
                // The new box is put into the caller's array, where the caller finds the value the
                // method wrote. The store goes through the collector because the array is a
                // collected object.
                Collector::StoreReference(&arguments->Data()[i], argument);
            }
            else if (!CanUnboxAs(argument, parameterClass))
                RaiseNoConversion(argument->GetClass(), parameter);
            boxes[i] = argument;
            converted[i] = Unbox(argument);
        }
        else if (parameter->byRef)
        {
            if (argument && !parameterClass->IsAssignableFrom(argument->GetClass()))
                RaiseNoConversion(argument->GetClass(), parameter);
            // The method gets the address of this stack slot rather than of the array element; the
            // loop after the call copies the slot back.
            references[i] = argument;
            converted[i] = &references[i];
        }
        else if (!argument && parameterClass->IsValueType())
        {
            // Null for a plain value parameter means its default value, so null for an Int32
            // passes 0. This box is not stored in the caller's array.
            boxes[i] = parameterClass->NewObject();
            if (!boxes[i])
                throw std::bad_alloc();
            converted[i] = Unbox(boxes[i]);
        }
        else
            converted[i] = ConvertArgument(argument, nullptr, parameter, cells[i], boxes[i]);
    }
    Object* result = nullptr;
    // Only the call itself is wrapped, so a caller can tell a failure during it from arguments
    // that were refused earlier.
    try
    {
        result = InvokeRaising(method, target, converted);
    }
    catch (const ManagedException& raised)
    {
        Raise(TargetInvocationException::New(raised.GetException()));
    }
    catch (const std::bad_alloc&)
    {
        Raise(TargetInvocationException::New(GetOutOfMemoryException()));
    }
    // Copies back the references a method may have replaced through by-reference parameters. Both
    // handlers above raise, so after a failed call the array keeps its old references, though
    // by-reference value boxes may already have been changed in place.
    for (int32_t i = 0; i < parameterCount; ++i)
        if (method->GetParameterType(i)->byRef && !method->GetParameterType(i)->klass->IsValueType())
            Collector::StoreReference(&arguments->Data()[i], references[i]);
    return result;
}
} // namespace Tarnix
