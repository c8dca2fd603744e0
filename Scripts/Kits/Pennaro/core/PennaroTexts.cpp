/*
 * Bridges the kit's C++ code to the runtime's strings, liveness test, log and exceptions, so
 * callers compare, convert and report through one set of free functions.
 */
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"

#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Pennaro
{
bool IsLive(TrelmEngine::Object* object)
{
    return TrelmEngine::Object::op_Implicit(object);
}

bool SameText(Tarnix::String* a, Tarnix::String* b)
{
    if (a == b)
        return true;
    // Identity has already answered for two nulls, so a null here means exactly one side is
    // missing.
    if (a == nullptr || b == nullptr)
        return false;
    return a->Equals(b);
}

std::string Utf8(Tarnix::String* text)
{
    return Tarnix::Utf8Of(text);
}

Tarnix::String* Text(const std::string& utf8)
{
    return Tarnix::String::NewWithLength(utf8.data(), utf8.size());
}

void LogError(const std::string& message)
{
    TrelmEngine::Debug::LogError(Text(message));
}

void RaiseNullReference()
{
    Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "Object reference not set to an instance of an object.");
}
} // namespace Pennaro
