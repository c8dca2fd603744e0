#pragma once
// What the script kits' and the game's tests read back: script texts, the exception a call
// raised, whether a wrapper's object lives, what the test script classes recorded, the log's
// error texts; and the resource table as those tests fill it.
#include "Scripts/Engine/Core/EngineObjects.h"

#include <functional>
#include <string>
#include <vector>

class DelayedCallManager;
class ResourceManager;
class TagManager;
class TestLogCapture;

namespace Tarnix
{
class String;
}

namespace ScriptKitTest
{
Tarnix::String* Text(const char* utf8);
std::string Utf8(Tarnix::String* text);
// "<Namespace>.<Class>: <message>" of the script exception the call raised, "" when none.
std::string Raised(const std::function<void()>& call);
bool Alive(TrelmEngine::Object* object);

// What the program's test classes recorded since the last take, in order.
std::vector<std::string>& Recorded();
// The records since the last take, then cleared.
std::vector<std::string> Take();
std::vector<std::string> Take(std::vector<std::string>& records);

// The captured error texts (exceptions left out: they are logged apart).
std::vector<std::string> Errors(const TestLogCapture& log);

// The managers the script API reaches outside a scene (tags, delayed calls, resources), made and
// put in their slots; then out of their slots and destroyed (clear the delayed calls first).
void CreateScriptApiManagers(TagManager*& tags, DelayedCallManager*& delayedCalls, ResourceManager*& resources);
void DestroyScriptApiManagers(TagManager*& tags, DelayedCallManager*& delayedCalls, ResourceManager*& resources);

// The object as a resource at the path (lower-cased, as the resource table keys them).
void AddResource(ResourceManager& resources, const std::string& path, TrelmEngine::Object* object);
} // namespace ScriptKitTest
