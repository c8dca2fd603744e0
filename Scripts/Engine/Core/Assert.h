#pragma once
// TrelmEngine.Assertions: failed assertions are logged as assert messages through Debug's
// logger, or raised as AssertionException when raiseExceptions is set (or a debugger is attached,
// which the player never reports).
#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/Equality.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/SharedGenerics.h"

#include <type_traits>

namespace Tarnix
{
class Image;
class String;
}

namespace TrelmEngine
{
class Object;

namespace Assertions
{
// The class library's default equality comparer of T.
template<class T>
struct DefaultEqualityComparer
{
    bool Equals(const T& x, const T& y) const { return Tarnix::ItemEquals(x, y); }
};

class AssertionException : public Tarnix::Exception
{
    TARNIX_CLASS(AssertionException, Tarnix::Exception)
public:
    void Ctor(Tarnix::String* message, Tarnix::String* userMessage);
    // Null when the collector is out of memory.
    static AssertionException* New(Tarnix::String* message, Tarnix::String* userMessage);
    // The base message; with a user message, a line feed and the user message after it.
    Tarnix::String* GetFullMessage();

    Tarnix::String* m_UserMessage;
};

class AssertionMessages : public Tarnix::Object
{
    TARNIX_CLASS(AssertionMessages, Tarnix::Object)
public:
    static Tarnix::String* GetMessage(Tarnix::String* failureMessage);
    static Tarnix::String* GetMessage(Tarnix::String* failureMessage, Tarnix::String* expected);
    static Tarnix::String* GetEqualityMessage(Tarnix::Object* actual, Tarnix::Object* expected, bool expectEqual);
};

class Assert : public Tarnix::Object
{
    TARNIX_CLASS(Assert, Tarnix::Object)
public:
    static void Fail(Tarnix::String* message, Tarnix::String* userMessage);
    // Engine-object equality: a destroyed object equals null.
    static void AreEqual(TrelmEngine::Object* expected, TrelmEngine::Object* actual, Tarnix::String* message);
    static void AreEqual(int32_t expected, int32_t actual);
    // Any other type through the default comparer of T.
    template<class T>
    static void AreEqual(const T& expected, const T& actual, Tarnix::String* message)
    {
        static constexpr DefaultEqualityComparer<T> kComparer{};
        AreEqual(expected, actual, message, &kComparer);
    }
    // Engine objects through their own equality (a destroyed object equals null); else the
    // comparer, asked (actual, expected). A null comparer raises NullReferenceException.
    template<class T, class Comparer>
    static void AreEqual(const T& expected, const T& actual, Tarnix::String* message, const Comparer* comparer)
    {
        if constexpr (std::is_pointer_v<T> && std::is_base_of_v<TrelmEngine::Object, std::remove_pointer_t<T>>)
            AreEqual(static_cast<TrelmEngine::Object*>(expected), static_cast<TrelmEngine::Object*>(actual), message);
        else
        {
            if (comparer == nullptr)
                Tarnix::Raise(nullptr);
            if (comparer->Equals(actual, expected))
                return;
            Fail(AssertionMessages::GetEqualityMessage(AsObject(actual), AsObject(expected), true), message);
        }
    }

    static void Cctor() { s_RaiseExceptions = false; }
    static inline bool s_RaiseExceptions = false;

private:
    // A value boxed, a reference as it is.
    template<class T>
    static Tarnix::Object* AsObject(const T& value)
    {
        if constexpr (std::is_pointer_v<T>)
            return Tarnix::ToObject(value);
        else
            return Tarnix::Box(value);
    }
};
} // namespace Assertions

void RegisterAssertions(Tarnix::Image* coreModule);
} // namespace TrelmEngine
