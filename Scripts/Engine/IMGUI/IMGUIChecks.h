#pragma once
// The null check script code makes before using a reference: NullReferenceException, as the
// script runtime raises it, instead of a C++ call through null.
#include "Platform/Tarnix/Exception.h"

namespace TrelmEngine
{
template<class T>
T* NotNull(T* object)
{
    if (object == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "Object reference not set to an instance of an object");
    return object;
}
} // namespace TrelmEngine
