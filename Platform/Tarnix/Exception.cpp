#include "Platform/Tarnix/Exception.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/GCHandle.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/String.h"

namespace Tarnix
{
namespace
{
Exception* s_OutOfMemory = nullptr; // static storage: a collector root
} // namespace

Exception* Exception::Create(Class* klass, const char* message)
{
    if (!klass || !klass->HasParent(StaticClass()))
    {
        TARNIX_LOG_ERROR("Tarnix: %s is not an exception class", klass ? klass->GetFullName() : "null");
        return nullptr;
    }
    Exception* exception = static_cast<Exception*>(klass->NewObject());
    if (!exception)
        return nullptr;
    klass->RunDefaultConstructor(exception);
    exception->m_Message = String::New(message ? message : "");
    return exception;
}

Exception* Exception::Create(Image* image, const char* nameSpace, const char* name, const char* message)
{
    Class* klass = image ? image->FindClass(nameSpace, name) : nullptr;
    return klass ? Create(klass, message) : nullptr;
}

ManagedException::ManagedException(Exception* exception)
    : m_Handle(GCHandle::NewStrong(exception))
{
}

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

void Raise(Exception* exception)
{
    // As in script code, throwing null raises a NullReferenceException.
    if (!exception)
        RaiseNew(NullReferenceException::StaticClass(), "Object reference not set to an instance of an object.");
    throw ManagedException(exception);
}

void RaiseNew(Class* klass, const char* message)
{
    Exception* exception = Exception::Create(klass, message);
    throw ManagedException(exception ? exception : s_OutOfMemory);
}

void CreateOutOfMemoryException()
{
    if (!s_OutOfMemory)
        s_OutOfMemory = Exception::Create(OutOfMemoryException::StaticClass(), "Out of memory.");
}
} // namespace Tarnix
