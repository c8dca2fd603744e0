/*
 * Turns the values that reach a script into text the tests can compare. OnValue adds one line to
 * the static s_Received, with Describe rendering the value, and then runs the hook a test left in
 * s_OnValue. Both statics outlive a single test, so a fixture has to reset them.
 */
#include "Runtime/Misc/ScriptMessageQueueTestTypes.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include <cstdio>
#include <utility>

namespace ScriptMessageTest
{
std::vector<std::string> Receiver::s_Received;
std::function<void()> Receiver::s_OnValue;

void Receiver::OnValue(Tarnix::Object* value)
{
    const MonoBehaviour* behaviour = static_cast<const MonoBehaviour*>(m_CachedPtr);
    s_Received.push_back(std::string(behaviour->GetGameObject().GetName()) + ": " + Describe(value));
    // Moved out and cleared before the call: a hook that queues a message which comes back to
    // OnValue does not run again, and one that destroys this object does not end the function
    // being run. Nothing of the object is used after run().
    std::function<void()> run = std::move(s_OnValue);
    s_OnValue = nullptr;
    if (run)
        run();
}

std::string Describe(Tarnix::Object* value)
{
    if (value == nullptr)
        return "null";
    const CommonScriptingClasses& common = GetMonoManagerPtr()->GetCommonClasses();
    ScriptingClassPtr klass = Scripting::GetObjectClass(value);
    if (klass == common.int32)
        return "int " + std::to_string(*static_cast<int32_t*>(Scripting::Unbox(value)));
    if (klass == common.floatSingle)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "float %g", double(*static_cast<float*>(Scripting::Unbox(value))));
        return text;
    }
    if (klass == common.string)
        return "string \"" + std::string(Scripting::StringToCoreString(reinterpret_cast<ScriptingStringPtr>(value)).c_str()) + "\"";
    // An object array holds references, so each element goes through Describe again and nesting
    // shows as nested brackets: an array of 1 and null gives "[int 1, null]", an empty one "[]".
    if (klass == Scripting::GetArrayClass(common.systemObject, 1))
    {
        ScriptingArrayPtr array = reinterpret_cast<ScriptingArrayPtr>(value);
        std::string text = "[";
        for (int i = 0; i < Scripting::GetArrayLength(array); ++i)
        {
            if (i > 0)
                text += ", ";
            text += Describe(*static_cast<ScriptingObjectPtr*>(Scripting::GetArrayElementAddress(array, i, sizeof(ScriptingObjectPtr))));
        }
        return text + "]";
    }
    return std::string("a ") + Scripting::GetClassName(klass);
}

void RegisterScriptMessageTestClasses()
{
    Tarnix::Image* game = Tarnix::Image::Find(Tarnix::kGameImageFileName);
    Tarnix::ClassBuilder<Receiver>(game, "Game", "MessageReceiver").Method("OnValue", &Receiver::OnValue);
}
} // namespace ScriptMessageTest
