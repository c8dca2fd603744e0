#pragma once
// The text input tests' support. TestKeyboardCalls: the platform's one on-screen keyboard over
// values a test sets, installed (beside the platform calls installed before it) while it lives,
// so script code opens and reads it through TrelmEngine.TouchScreenKeyboard as on a phone; one at
// a time. A listener and a message receiver that try to leak a field's value into the log.
// Main thread.
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Scripts/Engine/Core/EngineObjects.h"

#include <cstdint>
#include <string>

namespace Tarnix
{
class Image;
}

namespace PennaroTest
{
namespace TE = TrelmEngine;

// Game.ValueLeaker: logs "listener saw <value>" of the text input, then raises ArgumentException
// "listener leaks <value>".
class ValueLeaker : public Tarnix::Object
{
    TARNIX_CLASS(ValueLeaker, Tarnix::Object)
public:
    void Leak(TE::Object* field);
};

// Game.ValueLeakReceiver: the same for the named message "OnUIItemSignal", as "receiver".
class ValueLeakReceiver : public TE::MonoBehaviour
{
    TARNIX_CLASS(ValueLeakReceiver, TE::MonoBehaviour)
public:
    void OnUIItemSignal(TE::Object* field);
};

// A TextChanged delegate over a new leaker.
Tarnix::Object* NewValueLeakListener();
void RegisterTextInputTestScripts(Tarnix::Image* game);

class TestKeyboardCalls
{
public:
    TestKeyboardCalls();
    ~TestKeyboardCalls();
    TestKeyboardCalls(const TestKeyboardCalls&) = delete;
    TestKeyboardCalls& operator=(const TestKeyboardCalls&) = delete;

    // The user finishes, cancels or leaves the keyboard: it hides with that status.
    void Close(KeyboardStatus closing = KeyboardStatus::Done)
    {
        status = closing;
        visible = false;
    }

    // UTF-8, as the keyboard holds it.
    std::string text;
    // Cancelled also before any open.
    KeyboardStatus status = KeyboardStatus::Canceled;
    bool visible = false;
    int opens = 0;
    // The last open's secure entry and the last hide-input request.
    bool secure = false;
    bool hideInput = false;

private:
    PlatformHooks m_Previous;
};
} // namespace PennaroTest
