#pragma once
// What the script kits' and the game's tests read back: script texts, the exception a call
// raised, whether a wrapper's object lives, what the test script classes recorded, the log's
// error texts; and the resource table as those tests fill it.
#include "Scripts/Engine/Core/EngineObjects.h"

#include <functional>
#include <string>
#include <vector>

class DelayedCallManager;
class InputManager;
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
// The captured exception texts, in order.
std::vector<std::string> Exceptions(const TestLogCapture& log);
// A test failure naming each exception after the first `checked` ones: an exception is logged
// apart from the errors, so a test that looks only at the errors would pass over it.
void ExpectNoUncheckedExceptions(const TestLogCapture& log, size_t checked);

// The managers the script API reaches outside a scene (tags, delayed calls, resources, input),
// made and put in their slots; then out of their slots and destroyed (clear the delayed calls
// first). Without the input manager every script that reads Input throws in its update.
void CreateScriptApiManagers(TagManager*& tags, DelayedCallManager*& delayedCalls, ResourceManager*& resources, InputManager*& input);
void DestroyScriptApiManagers(TagManager*& tags, DelayedCallManager*& delayedCalls, ResourceManager*& resources, InputManager*& input);

// The object as a resource at the path (lower-cased, as the resource table keys them).
void AddResource(ResourceManager& resources, const std::string& path, TrelmEngine::Object* object);

// A key going down (or up) as the input manager hears it, and the end of its frame, for tests
// that include no native header.
void SetKey(InputManager& input, int32_t code, bool down);
void EndInputFrame(InputManager& input);
// The native renderer's enabled flag (the script API has only the setter).
bool RendererEnabled(TrelmEngine::Renderer* renderer);
} // namespace ScriptKitTest
