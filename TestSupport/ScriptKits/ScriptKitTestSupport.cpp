/*
 * Gives tests plain C++ views of script-side state: strings, raised exceptions, object lifetime
 * and captured log records. It also makes and removes the four managers that scripts reach through
 * slots, and passes keys and resources on to them. Errors and exceptions are filtered from the
 * same log records into separate lists, so a test has to look at both.
 */
#include "TestSupport/ScriptKits/ScriptKitTestSupport.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Logging/LogRecord.h"
#include "Runtime/Misc/ResourceManager.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ScriptingBackend/ScriptTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace ScriptKitTest
{
Tarnix::String* Text(const char* utf8)
{
    return Tarnix::String::New(utf8);
}

std::string Utf8(Tarnix::String* text)
{
    // A null script string reads as empty, so a test can't tell the two apart here.
    return text != nullptr ? ScriptingTest::Utf8(text) : std::string();
}

std::string Raised(const std::function<void()>& call)
{
    Tarnix::Exception* exception = ScriptingTest::RaisedException(call);
    if (exception == nullptr)
        return std::string();
    Tarnix::Class* klass = exception->GetClass();
    // An exception Broken in the namespace Game with the message "no door" reads "Game.Broken: no
    // door".
    return std::string(klass->GetNamespace()) + "." + klass->GetName() + ": " + ScriptingTest::Utf8(exception->GetMessage());
}

bool Alive(TrelmEngine::Object* object)
{
    // Asks the script API's own conversion to bool, so the answer is the one a script would get.
    return TrelmEngine::Object::op_Implicit(object);
}

std::vector<std::string>& Recorded()
{
    // Made on the first call, so test classes can record at any time without depending on the
    // order of static initialisation.
    static std::vector<std::string> s_Recorded;
    return s_Recorded;
}

std::vector<std::string> Take()
{
    return Take(Recorded());
}

std::vector<std::string> Take(std::vector<std::string>& records)
{
    std::vector<std::string> taken;
    // The swap empties the caller's list and hands its contents over without copying a string.
    taken.swap(records);
    return taken;
}

std::vector<std::string> Errors(const TestLogCapture& log)
{
    std::vector<std::string> errors;
    // A record can carry an exception bit besides an error bit; the second test keeps it out of
    // this list.
    for (const TestLogCapture::Record& record : log.Records())
        if ((record.mode & LogMode::kErrorMask) != 0 && (record.mode & LogMode::kException) == 0)
            errors.push_back(record.message);
    return errors;
}

std::vector<std::string> Exceptions(const TestLogCapture& log)
{
    std::vector<std::string> exceptions;
    for (const TestLogCapture::Record& record : log.Records())
        if ((record.mode & LogMode::kException) != 0)
            exceptions.push_back(record.message);
    return exceptions;
}

void ExpectNoUncheckedExceptions(const TestLogCapture& log, size_t checked)
{
    const std::vector<std::string> exceptions = Exceptions(log);
    // With three exceptions and two checked, only the one at index 2 fails the test. A count at or
    // above the size reports nothing.
    for (size_t i = checked; i < exceptions.size(); ++i)
        ADD_FAILURE() << "exception logged and never checked: " << exceptions[i];
}

// The pointers are references, so the caller's own variables receive the managers and are needed
// again for the destruction.
void CreateScriptApiManagers(TagManager*& tags, DelayedCallManager*& delayedCalls, ResourceManager*& resources, InputManager*& input)
{
    tags = CreateObjectFromCode<TagManager>();
    SetManagerBySlot(ManagerContext::kTagManager, tags);
    delayedCalls = CreateObjectFromCode<DelayedCallManager>();
    SetManagerBySlot(ManagerContext::kDelayedCallManager, delayedCalls);
    resources = CreateObjectFromCode<ResourceManager>();
    SetManagerBySlot(ManagerContext::kResourceManager, resources);
    input = CreateObjectFromCode<InputManager>();
    SetManagerBySlot(ManagerContext::kInputManager, input);
}

void DestroyScriptApiManagers(TagManager*& tags, DelayedCallManager*& delayedCalls, ResourceManager*& resources, InputManager*& input)
{
    // Every slot is emptied before the first manager is destroyed, so nothing that runs during the
    // destruction can reach a dead manager through its slot.
    for (int32_t slot : {ManagerContext::kInputManager, ManagerContext::kResourceManager, ManagerContext::kDelayedCallManager, ManagerContext::kTagManager})
        SetManagerBySlot(slot, nullptr);
    ::Object::DestroyObject(input);
    ::Object::DestroyObject(resources);
    ::Object::DestroyObject(delayedCalls);
    ::Object::DestroyObject(tags);
    // Clears the caller's variables too, so none is left pointing at a destroyed manager.
    input = nullptr;
    resources = nullptr;
    delayedCalls = nullptr;
    tags = nullptr;
}

void AddResource(ResourceManager& resources, const std::string& path, TrelmEngine::Object* object)
{
    std::string lower = path;
    // Taking unsigned char matters, as tolower is undefined for negative values and plain char may
    // be signed. "Prefabs/Enemy" becomes "prefabs/enemy".
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    ::Object* native = object != nullptr ? static_cast<::Object*>(object->GetNativePointer()) : nullptr;
    // A null object still gets an entry at the path, holding a null pointer.
    resources.AddResource(lower, PPtr<::Object>(native));
}

void SetKey(InputManager& input, int32_t code, bool down)
{
    input.SetKeyState(code, down);
}

void EndInputFrame(InputManager& input)
{
    input.InputEndFrame();
}

bool RendererEnabled(TrelmEngine::Renderer* renderer)
{
    // The wrapper must still have its native renderer, as the pointer is used without a check.
    return static_cast<Trelm::Component*>(renderer->GetNativePointer())->GetEnabled();
}
} // namespace ScriptKitTest
