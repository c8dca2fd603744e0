#pragma once
// Reflection services of the core library that script code asks by name: types by their
// assembly-qualified name, methods and constructors by name and exact parameter types, and
// delegates bound to a method found that way (System.Type.GetType, Type.GetMethod,
// Type.GetConstructor, Delegate.CreateDelegate); and the lookups by name alone that callbacks
// and values stored by name in data resolve through (methods, properties, fields), with boxed
// reads, writes and calls.
#include <cstdint>

namespace Tarnix
{
class Class;
class Delegate;
class Field;
class Method;
class Object;
struct TypeRef;
template<class T>
class ArrayOf;

// System.Reflection.BindingFlags, the bits the lookups read.
namespace BindingFlags
{
constexpr int32_t DeclaredOnly = 0x2;
constexpr int32_t Instance = 0x4;
constexpr int32_t Static = 0x8;
constexpr int32_t Public = 0x10;
constexpr int32_t NonPublic = 0x20;
} // namespace BindingFlags

// "Namespace.Outer+Inner[], Assembly[, Version=..., Culture=..., PublicKeyToken=...]": the
// class of that name in the named image (by assembly name or file name); without an assembly
// part, in the core library. Nesting may be written with '+' or '/', one trailing "[]" makes the
// array class. Null, never a raise, for a malformed name or a missing image or class; the
// version, culture and key token are not compared (every image is the one of its name).
Class* FindTypeByQualifiedName(const char* name);

// The method `name` whose parameters are exactly `parameterTypes` (by-value; a by-reference
// parameter never matches), searched in `klass` and then its parents unless DeclaredOnly.
// Instance and Static select the kinds, Public and NonPublic the access; a private method of a
// parent is not seen from the class. Open generic methods never match. Null when none.
const Method* FindMethod(const Class* klass, const char* name, int32_t bindingFlags, const Class* const* parameterTypes,
                         int32_t parameterCount);

// The public instance constructor of the class itself with exactly these parameters; null when none.
const Method* FindConstructor(const Class* klass, const Class* const* parameterTypes, int32_t parameterCount);

// Delegate.CreateDelegate(type, target, method): a delegate of `delegateClass` calling `method`
// on `target`. The method must fit the delegate class's own "Invoke": as many parameters, each
// parameter class equal or (for references) one the method accepts, the result equal or (for
// references) one the delegate's result accepts; an instance method needs a target of its
// class, a static one none. A null class or method raises ArgumentNullException, a misfit
// ArgumentException; out of memory raises OutOfMemoryException.
Delegate* CreateDelegate(Class* delegateClass, Object* target, const Method* method);

// The instance method `name` declared in `klass`, public or not, else in its nearest parent that
// declares one. The first class that declares the name decides: a name it declares more than
// once (overloads) counts as not found, as does an open generic method. Static methods are never
// found. A method's parameter descriptions (class, by-reference and out marks) and result are
// its registered signature: Method::GetParameterType, Method::GetReturnType.
const Method* FindMethodByName(const Class* klass, const char* name);

// A public property as its registered accessors: "get_<name>" without parameters and with a
// result, and "set_<name>" taking one value of the getter's result type (none for a read-only
// property); both of one kind, instance or static.
struct Property
{
    const Method* getter = nullptr;
    const Method* setter = nullptr;

    explicit operator bool() const { return getter != nullptr; }
    bool IsStatic() const;
    const TypeRef* GetType() const;
};

// The public property `name` of `klass` or its nearest parent that has one, instance or static;
// an empty Property when none.
Property FindProperty(const Class* klass, const char* name);

// The public field `name` of `klass` or its nearest parent that declares one public, instance or
// static; null when none.
const Field* FindPublicField(const Class* klass, const char* name);

// FieldInfo.GetValue / SetValue and PropertyInfo.GetValue / SetValue: the value boxed (values of
// value types in a new box, references as they are). An instance member needs a target of its
// class (null raises NullReferenceException, another class ArgumentException); a static member
// ignores it. A value that does not fit the member's type raises ArgumentException (null sets a
// value type's default). What an accessor raises comes as TargetInvocationException around it;
// a property without a setter raises ArgumentException.
Object* GetValueBoxed(const Field* field, Object* target);
void SetValueBoxed(const Field* field, Object* target, Object* value);
Object* GetValueBoxed(const Property& property, Object* target);
void SetValueBoxed(const Property& property, Object* target, Object* value);

// MethodBase.Invoke(target, arguments): one boxed argument per parameter (a null array for a
// method without parameters), each converted as InvokeWithConversion converts a reference; null
// passes a value parameter's default. By-reference parameters receive the element itself (a box
// of the parameter's value type, made when the element is null) and the array holds what the
// method left there afterwards. Arguments that do not fit (count, type) and a missing or wrong
// target raise ArgumentException or NullReferenceException before the call; what the method
// raises comes as TargetInvocationException with it as the inner exception. Value results boxed.
Object* InvokeBoxed(const Method* method, Object* target, ArrayOf<Object*>* arguments);
} // namespace Tarnix
