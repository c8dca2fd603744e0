#pragma once
// Small pieces the networking package's classes share: a new script object without its
// constructor, the script namespace, and the obsolete mark every class of the package carries.
// Include only in .cpp files.
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Corlib.h"
#include "Scripts/Engine/Networking/Wire/WireTexts.h"

#include <new>

namespace TrelmEngine
{
namespace Networking
{
namespace WireObjects
{
inline constexpr const char* kNamespace = "TrelmEngine.Networking";

template<class T>
T* NewOf()
{
    T* object = static_cast<T*>(T::StaticClass()->NewObject());
    if (object == nullptr)
        throw std::bad_alloc();
    return object;
}

// ClassBuilder's ClassAttribute(Deprecated{}).
struct Deprecated
{
    Tarnix::ObsoleteAttribute* operator()() const { return Tarnix::ObsoleteAttribute::New(WireTexts::kDeprecated); }
};
} // namespace WireObjects
} // namespace Networking
} // namespace TrelmEngine
