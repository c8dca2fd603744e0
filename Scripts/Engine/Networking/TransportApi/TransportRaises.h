#pragma once
// The transport script API's shared small pieces: a new script object without its constructor,
// and the exceptions it raises with a composed message. Include only in this folder's .cpp files.
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Exception.h"

#include <new>
#include <string>

namespace TrelmEngine
{
namespace Networking
{
namespace TransportRaises
{
template<class T>
T* NewOf()
{
    T* object = static_cast<T*>(T::StaticClass()->NewObject());
    if (object == nullptr)
        throw std::bad_alloc();
    return object;
}

[[noreturn]] inline void RaiseOutOfRange(const std::string& message)
{
    Tarnix::RaiseNew(Tarnix::ArgumentOutOfRangeException::StaticClass(), message.c_str());
}

[[noreturn]] inline void RaiseNullReference(const char* message)
{
    Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), message);
}

[[noreturn]] inline void RaiseArgument(const std::string& message)
{
    Tarnix::RaiseNew(Tarnix::ArgumentException::StaticClass(), message.c_str());
}
} // namespace TransportRaises
} // namespace Networking
} // namespace TrelmEngine
