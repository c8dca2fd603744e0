/*
 * Resolves a delegate to a method name and a failure to its numeric code, and registers these
 * helpers as a static script class. The text form goes through ErrorCodeOf, so number and text
 * agree and a null failure raises from both.
 */
#include "Scripts/Engine/Networking/Transport/SocketErrorCompat.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Method.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

#include <string>

namespace TrelmEngine
{
namespace Networking
{
Tarnix::String* SocketErrorCompat::MethodNameOf(Tarnix::Delegate* callable)
{
    if (callable == nullptr)
        return nullptr;
    // The cast is unchecked: the callable has to be a MulticastDelegate.
    auto* multicast = static_cast<Tarnix::MulticastDelegate*>(callable);
    const int32_t count = multicast->GetInvocationCount();
    // Three combined methods give a count of 3, and GetInvocation(2) is the last; with a count of
    // 1 or less the delegate itself is asked.
    const Tarnix::Delegate* last = count > 1 ? multicast->GetInvocation(count - 1) : callable;
    const Tarnix::Method* method = last->GetMethod();
    return method != nullptr ? Tarnix::String::New(method->GetName()) : nullptr;
}

int32_t SocketErrorCompat::ErrorCodeOf(Tarnix::Exception* failure)
{
    if (failure == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "failure is null");
    // The class is tested before the cast, because only a SocketException has GetErrorCode; other
    // failures fall through to m_HResult.
    if (auto* socket = failure->GetClass()->HasParent(Tarnix::SocketException::StaticClass()) ? static_cast<Tarnix::SocketException*>(failure) : nullptr)
        return socket->GetErrorCode();
    return failure->m_HResult;
}

Tarnix::String* SocketErrorCompat::ErrorCodeText(Tarnix::Exception* failure)
{
    return Tarnix::String::New(std::to_string(ErrorCodeOf(failure)).c_str());
}

void RegisterSocketErrorCompat(Tarnix::Image* image)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    ClassBuilder<SocketErrorCompat>(image, "TrelmEngine.Networking", "SocketErrorCompat", kStaticClass)
        .Method("MethodNameOf", &SocketErrorCompat::MethodNameOf)
        .Method("ErrorCodeOf", &SocketErrorCompat::ErrorCodeOf)
        .Method("ErrorCodeText", &SocketErrorCompat::ErrorCodeText);
}
} // namespace Networking
} // namespace TrelmEngine
