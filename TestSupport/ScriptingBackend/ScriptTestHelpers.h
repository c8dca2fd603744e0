#pragma once
// What script tests read back from the script runtime: a script string as UTF-8, and the
// script exception a call raised; delegates over a test class's static methods. Any test program
// over the script runtime.
#include <functional>
#include <string>

namespace Tarnix
{
class Class;
class Delegate;
class Exception;
class String;
} // namespace Tarnix

namespace ScriptingTest
{
// The UTF-8 form (unpaired surrogates as U+FFFD); "(null)" for null.
std::string Utf8(const Tarnix::String* text);

// The script exception the call raised, null when it raised none; C++ exceptions pass on. The
// exception stays alive while the caller keeps it on its stack.
Tarnix::Exception* RaisedException(const std::function<void()>& call);
// The class of what the call raised; null when it raised nothing.
Tarnix::Class* RaisedClass(const std::function<void()>& call);
// What the call raised when it is of E or a subclass; null when it raised nothing or another class.
Tarnix::Exception* RaisedOf(const Tarnix::Class* klass, const std::function<void()>& call);
template<class E>
E* RaisedAs(const std::function<void()>& call)
{
    return static_cast<E*>(RaisedOf(E::StaticClass(), call));
}

// A delegate of delegateClass over owner's own static method of that name and parameter count.
Tarnix::Delegate* StaticMethodDelegate(Tarnix::Class* delegateClass, const Tarnix::Class* owner, const char* method, int parameters);
template<class D>
D* StaticMethodDelegate(const Tarnix::Class* owner, const char* method, int parameters)
{
    return static_cast<D*>(StaticMethodDelegate(D::StaticClass(), owner, method, parameters));
}
} // namespace ScriptingTest
