#include "Scripts/Engine/Core/Assert.h"

#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/InvariantText.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

#include <new>

namespace TrelmEngine
{
namespace Assertions
{
namespace
{
constexpr const char* kDefaultFailure = "Assertion failed";

Tarnix::String* Text(const char* utf8)
{
    Tarnix::String* text = Tarnix::String::New(utf8);
    if (text == nullptr)
        throw std::bad_alloc();
    return text;
}

// The class library's debugger query; the player never runs under one.
bool IsDebuggerAttached() { return false; }
} // namespace

void AssertionException::Ctor(Tarnix::String* message, Tarnix::String* userMessage)
{
    Tarnix::Collector::StoreReference(&m_Message, message);
    Tarnix::Collector::StoreReference(&m_UserMessage, userMessage);
}

AssertionException* AssertionException::New(Tarnix::String* message, Tarnix::String* userMessage)
{
    auto* exception = static_cast<AssertionException*>(Tarnix::Exception::Create(StaticClass(), ""));
    if (exception != nullptr)
        exception->Ctor(message, userMessage);
    return exception;
}

Tarnix::String* AssertionException::GetFullMessage()
{
    if (m_UserMessage == nullptr)
        return m_Message;
    return InvariantText::Format("{0}\n{1}", {m_Message, m_UserMessage});
}

Tarnix::String* AssertionMessages::GetMessage(Tarnix::String* failureMessage)
{
    return InvariantText::Format("{0} {1}", {Text("Assertion failure."), failureMessage});
}

Tarnix::String* AssertionMessages::GetMessage(Tarnix::String* failureMessage, Tarnix::String* expected)
{
    return GetMessage(InvariantText::Format("{0}{1}{2} {3}", {failureMessage, Text("\n"), Text("Expected:"), expected}));
}

Tarnix::String* AssertionMessages::GetEqualityMessage(Tarnix::Object* actual, Tarnix::Object* expected, bool expectEqual)
{
    Tarnix::String* description = InvariantText::Format("Values are {0}.", {Text(expectEqual ? "not equal" : "equal")});
    Tarnix::String* comparison = InvariantText::Format("{0} {2} {1}", {actual, expected, Text(expectEqual ? "==" : "!=")});
    return GetMessage(description, comparison);
}

void Assert::Fail(Tarnix::String* message, Tarnix::String* userMessage)
{
    if (IsDebuggerAttached() || s_RaiseExceptions)
    {
        AssertionException* exception = AssertionException::New(message, userMessage);
        if (exception == nullptr)
            throw std::bad_alloc();
        Tarnix::Raise(exception);
    }
    Tarnix::String* text = message != nullptr ? message : Text(kDefaultFailure);
    if (userMessage != nullptr)
        text = InvariantText::Format("{0}\n{1}", {userMessage, text});
    Debug::LogAssertion(text);
}

void Assert::AreEqual(TrelmEngine::Object* expected, TrelmEngine::Object* actual, Tarnix::String* message)
{
    if (!TrelmEngine::Object::CompareEngineObjects(actual, expected))
        Fail(AssertionMessages::GetEqualityMessage(actual, expected, true), message);
}

void Assert::AreEqual(int32_t expected, int32_t actual)
{
    if (expected != actual)
        AreEqual<int32_t>(expected, actual, nullptr);
}
} // namespace Assertions

void RegisterAssertions(Tarnix::Image* core)
{
    using namespace Tarnix;
    using namespace Assertions;
    using RegistrationHelpers::kStaticClass;
    ClassBuilder<AssertionException>(core, "TrelmEngine.Assertions", "AssertionException")
        .Field("m_UserMessage", &AssertionException::m_UserMessage, FieldAttributes::Private)
        .Method(".ctor", &AssertionException::Ctor, RegistrationHelpers::kConstructor)
        .Method("get_Message", &AssertionException::GetFullMessage, RegistrationHelpers::kOverride | MethodAttributes::SpecialName);
    ClassBuilder<AssertionMessages>(core, "TrelmEngine.Assertions", "AssertionMessages", kStaticClass)
        .Method("GetMessage", RegistrationHelpers::Static<String*(String*)>(&AssertionMessages::GetMessage))
        .Method("GetMessage", RegistrationHelpers::Static<String*(String*, String*)>(&AssertionMessages::GetMessage))
        .Method("GetEqualityMessage", &AssertionMessages::GetEqualityMessage);
    ClassBuilder<Assert>(core, "TrelmEngine.Assertions", "Assert", kStaticClass)
        .StaticField("raiseExceptions", &Assert::s_RaiseExceptions, FieldAttributes::Public | FieldAttributes::Static)
        .TypeInitializer<&Assert::Cctor>()
        .Method("Fail", &Assert::Fail)
        .Method("AreEqual", RegistrationHelpers::Static<void(TrelmEngine::Object*, TrelmEngine::Object*, String*)>(&Assert::AreEqual))
        .Method("AreEqual", RegistrationHelpers::Static<void(int32_t, int32_t)>(&Assert::AreEqual))
        .GenericMethodDefinition<void(Tarnix::Object*, Tarnix::Object*, String*)>("AreEqual")
        .GenericMethodDefinition<void(Tarnix::Object*, Tarnix::Object*, String*, Tarnix::Object*)>("AreEqual");
}
} // namespace TrelmEngine
