/*
 * Converts between script strings and UTF-8, names objects for messages, and passes log lines and
 * exceptions on to the script runtime. The log functions build their script string through Text,
 * while the raising ones hand plain C strings to RaiseNew and do not return.
 */
#include "Scripts/Kits/Pooling/PoolTexts.h"

#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Pooling
{
bool IsLive(TrelmEngine::Object* object)
{
    return TrelmEngine::Object::op_Implicit(object);
}

std::string Utf8(Tarnix::String* text)
{
    return Tarnix::Utf8Of(text);
}

Tarnix::String* Text(const std::string& utf8)
{
    return Tarnix::String::NewWithLength(utf8.data(), utf8.size());
}

std::string NameOf(TrelmEngine::Object* object)
{
    // Tested before GetName so that the name is not asked of a null or destroyed object.
    if (TrelmEngine::Object::op_Equality(object, nullptr))
        return "null";
    return Utf8(object->GetName());
}

std::string RemoveAll(std::string text, const std::string& what)
{
    // An empty pattern would be found at the starting position each time, so the loop below would
    // not advance or end.
    if (what.empty())
        return text;
    // One pass from the left, as the core library's replace: text joined by a removal is not
    // searched again.
    std::string result;
    size_t from = 0;
    // Removing "ab" from "aabbc": the match at 1 keeps "a" and moves from to 3, then the tail "bc"
    // makes the result "abc".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, from))
    {
        result.append(text, from, at - from);
        from = at + what.size();
    }
    // Without a match from is still 0, so this copies the whole text.
    result.append(text, from, std::string::npos);
    return result;
}

void LogInfo(const std::string& message)
{
    TrelmEngine::Debug::Log(Text(message));
}

void LogWarning(const std::string& message)
{
    TrelmEngine::Debug::LogWarning(Text(message));
}

void LogError(const std::string& message)
{
    TrelmEngine::Debug::LogError(Text(message));
}

void RaiseWith(Tarnix::Class* exceptionClass, const std::string& message)
{
    Tarnix::RaiseNew(exceptionClass, message.c_str());
}

void RaiseNullPrefab()
{
    Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "the prefab is null");
}

void RaiseReadOnly(const char* message)
{
    Tarnix::RaiseNew(Tarnix::NotImplementedException::StaticClass(), message != nullptr ? message : "The method or operation is not implemented.");
}
} // namespace Pooling
