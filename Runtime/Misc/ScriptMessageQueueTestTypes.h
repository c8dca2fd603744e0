#pragma once
// The script side of the message-queue tests: a behaviour that logs each value it receives,
// with the name of its game object, and may run a test's code inside the call.

#include "TestSupport/Scripting/MonoScriptTestTypes.h"

#include <functional>
#include <string>
#include <vector>

namespace ScriptMessageTest
{
class Receiver : public MonoTest::MonoBehaviourScript
{
    TARNIX_CLASS(Receiver, MonoTest::MonoBehaviourScript)
public:
    // Logs "<game object>: <value>", then runs s_OnValue once.
    void OnValue(Tarnix::Object* value);

    static std::vector<std::string> s_Received;
    static std::function<void()> s_OnValue;
};

// "null", "int 5", "float 1.5", "string \"text\"", "[a, b]": what reached the script.
std::string Describe(Tarnix::Object* value);

// After the behaviour-script test classes.
void RegisterScriptMessageTestClasses();
} // namespace ScriptMessageTest
