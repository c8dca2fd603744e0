/*
 * Runs calls into the script runtime and turns the outcome into plain values a test can compare.
 * RaisedClass and RaisedOf both go through RaisedException, which catches only ManagedException.
 */
#include "TestSupport/ScriptingBackend/ScriptTestHelpers.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"

namespace ScriptingTest
{
std::string Utf8(const Tarnix::String* text)
{
    if (text == nullptr)
        return "(null)";
    // The buffer has one byte more than GetUtf8Length() reports; the resize then cuts the string
    // to the count ToUtf8 returns, so the unused tail does not take part in comparisons.
    std::string result(text->GetUtf8Length() + 1, '\0');
    result.resize(text->ToUtf8(result.data(), result.size()));
    return result;
}

Tarnix::Exception* RaisedException(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const Tarnix::ManagedException& raised)
    {
        return raised.GetException();
    }
    return nullptr;
}

Tarnix::Class* RaisedClass(const std::function<void()>& call)
{
    Tarnix::Exception* exception = RaisedException(call);
    return exception != nullptr ? exception->GetClass() : nullptr;
}

Tarnix::Exception* RaisedOf(const Tarnix::Class* klass, const std::function<void()>& call)
{
    Tarnix::Exception* exception = RaisedException(call);
    // The null test comes first because a call that raised nothing has no class to ask.
    return exception != nullptr && exception->GetClass()->HasParent(klass) ? exception : nullptr;
}

Tarnix::Delegate* StaticMethodDelegate(Tarnix::Class* delegateClass, const Tarnix::Class* owner, const char* method, int parameters)
{
    return Tarnix::Delegate::Create(delegateClass, nullptr, owner->FindOwnMethod(method, parameters));
}
} // namespace ScriptingTest
