/*
 * Creates the runtime's exception objects and throws them through C++ frames. Factories go through
 * Exception::Create, which fills in message and stack trace; Raise, RaiseNew and
 * RaiseWithParameter wrap the result in a ManagedException whose strong GC handle keeps the object
 * alive while the C++ exception is in flight. When an exception cannot be created, a shared
 * out-of-memory one takes its place, so CreateOutOfMemoryException has to run before anything
 * relies on that fallback.
 */
#include "Platform/Tarnix/Exception.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/GCHandle.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/ShadowStack.h"
#include "Platform/Tarnix/String.h"

#include <string>

namespace Tarnix
{
namespace
{
Exception* s_OutOfMemory = nullptr; // static storage: a collector root
} // namespace

Exception* Exception::Create(Class* klass, const char* message)
{
    // Checked before the cast below, which would otherwise treat an unrelated object as an
    // Exception.
    if (!klass || !klass->HasParent(StaticClass()))
    {
        TARNIX_LOG_ERROR("Tarnix: %s is not an exception class", klass ? klass->GetFullName() : "null");
        return nullptr;
    }
    Exception* exception = static_cast<Exception*>(klass->NewObject());
    if (!exception)
        return nullptr;
    // The constructor runs before the fields are set, so a message it assigns is replaced by the
    // caller's and not the other way round.
    klass->RunDefaultConstructor(exception);
    exception->m_Message = String::New(message ? message : "");
    exception->m_StackTrace = ShadowStack::Capture();
    return exception;
}

Exception* Exception::FromName(const char* nameSpace, const char* name, const char* message)
{
    Exception* exception = Create(Image::GetCorlib(), nameSpace, name, message);
    if (!exception)
        TARNIX_LOG_ERROR("Tarnix: no exception class %s.%s in the core library", nameSpace, name);
    return exception;
}

ArgumentNullException* ArgumentNullException::New(const char* parameterName)
{
    std::string message = "Value cannot be null.";
    // A null or empty name adds no second line to the message; an empty one is still stored in
    // m_ParamName.
    if (parameterName && *parameterName)
        message = message + "\nParameter name: " + parameterName;
    auto* exception = static_cast<ArgumentNullException*>(Exception::Create(StaticClass(), message.c_str()));
    if (exception && parameterName)
        exception->m_ParamName = String::New(parameterName);
    return exception;
}

Exception* TargetInvocationException::New(Exception* inner)
{
    Exception* exception = Exception::Create(StaticClass(), "Exception has been thrown by the target of an invocation.");
    // Callers get the shared exception without `inner` attached, since that object is not to be
    // altered for one failure.
    if (!exception)
        return GetOutOfMemoryException();
    Collector::StoreReference(&exception->m_InnerException, inner);
    return exception;
}

SocketException* SocketException::New(int32_t errorCode, const char* message)
{
    auto* exception = static_cast<SocketException*>(Exception::Create(StaticClass(), message));
    if (exception != nullptr)
        exception->m_NativeErrorCode = errorCode;
    return exception;
}

// A missing image or class gives null without logging; FromName adds the log line for the core
// library.
Exception* Exception::Create(Image* image, const char* nameSpace, const char* name, const char* message)
{
    Class* klass = image ? image->FindClass(nameSpace, name) : nullptr;
    return klass ? Create(klass, message) : nullptr;
}

ManagedException::ManagedException(Exception* exception)
    : m_Handle(GCHandle::NewStrong(exception))
{
}

// Takes a new handle on the same object instead of copying the number. Each copy frees its own
// handle in its destructor, so a shared number would be freed twice.
ManagedException::ManagedException(const ManagedException& other)
    : std::exception(other), m_Handle(GCHandle::NewStrong(other.GetException()))
{
}

ManagedException::~ManagedException()
{
    if (m_Handle != GCHandle::kNone)
        GCHandle::Free(m_Handle);
}

Exception* ManagedException::GetException() const
{
    return static_cast<Exception*>(GCHandle::GetTarget(m_Handle));
}

Exception* ManagedException::GetExceptionOf(const Class* klass) const
{
    Exception* exception = GetException();
    // HasParent gives the subclass match that As relies on for its unchecked cast.
    return exception && exception->GetClass()->HasParent(klass) ? exception : nullptr;
}

void Raise(Exception* exception)
{
    // As in script code, throwing null raises a NullReferenceException.
    if (!exception)
        RaiseNew(NullReferenceException::StaticClass(), "Object reference not set to an instance of an object.");
    // A trace captured at creation is kept, so raising again does not move the origin. The shared
    // out-of-memory exception is left without one, as a trace from one failure would be wrong for
    // the next.
    if (!exception->m_StackTrace && exception != s_OutOfMemory)
        exception->m_StackTrace = ShadowStack::Capture(); // made by script code, raised here
    throw ManagedException(exception);
}

void RaiseNew(Class* klass, const char* message)
{
    Exception* exception = Exception::Create(klass, message);
    // Throws directly instead of through Raise, which itself calls RaiseNew for null.
    throw ManagedException(exception ? exception : s_OutOfMemory);
}

void RaiseWithParameter(Class* klass, const char* message, const char* parameterName)
{
    // The cast comes before the class check, but m_ParamName is touched only once the check has
    // passed.
    auto* exception = static_cast<ArgumentException*>(Exception::Create(klass, message));
    if (!exception || !klass->HasParent(ArgumentException::StaticClass()))
        RaiseNew(klass, message); // out of memory (the shared exception) or no argument exception
    Collector::StoreReference(&exception->m_ParamName, String::New(parameterName));
    Raise(exception);
}

Exception* GetOutOfMemoryException()
{
    return s_OutOfMemory;
}

void CreateOutOfMemoryException()
{
    // Made ahead of time because at the moment of need there may be no memory for it. A repeated
    // call keeps the existing object.
    if (!s_OutOfMemory)
        s_OutOfMemory = Exception::Create(OutOfMemoryException::StaticClass(), "Out of memory.");
}
} // namespace Tarnix
