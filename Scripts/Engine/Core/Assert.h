#pragma once
// TrelmEngine.Assertions: failed assertions are logged as assert messages through Debug's
// logger, or raised as AssertionException when raiseExceptions is set (or a debugger is attached,
// which the player never reports).
#include "Platform/Tarnix/Exception.h"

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

    static void Cctor() { s_RaiseExceptions = false; }
    static inline bool s_RaiseExceptions = false;
};
} // namespace Assertions

void RegisterAssertions(Tarnix::Image* coreModule);
} // namespace TrelmEngine
