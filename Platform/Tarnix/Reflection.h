#pragma once
// Reflection services of the core library that script code asks by name: types by their
// assembly-qualified name, methods and constructors by name and exact parameter types, and
// delegates bound to a method found that way (System.Type.GetType, Type.GetMethod,
// Type.GetConstructor, Delegate.CreateDelegate).
#include <cstdint>

namespace Tarnix
{
class Class;
class Delegate;
class Method;
class Object;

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
} // namespace Tarnix
