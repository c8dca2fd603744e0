/*
 * Puts a fake on-screen keyboard behind the platform's hooks and gives tests script callbacks that
 * expose a field's text. The keyboard functions take no instance, so they reach the installed
 * TestKeyboardCalls through one file-level pointer. Its constructor copies the current hooks,
 * swaps in a new keyboard table and installs the result; its destructor puts the copy back. The
 * callbacks share one helper that logs the text and then raises with it.
 */
#include "Scripts/Kits/Pennaro/ui/TextInputTestSupport.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/ui/pnroUITextInput.h"

#include <cstdio>
#include <cstdlib>

namespace PennaroTest
{
namespace
{
void LeakValue(TE::Object* field, const std::string& who)
{
    // The cast is unchecked, so the sender must be a pnroUITextInput.
    const std::string value = Pennaro::Utf8(static_cast<Pennaro::pnroUITextInput*>(field)->text);
    TE::Debug::Log(Pennaro::Text(who + " saw " + value));
    Tarnix::RaiseNew(Tarnix::ArgumentException::StaticClass(), (who + " leaks " + value).c_str());
}

TestKeyboardCalls* s_Keyboard = nullptr;

void Create(KeyboardRecord*, const char* text, int32_t, bool, bool, bool secure, bool, const char*, int32_t)
{
    // A null text becomes empty, because a std::string cannot be assigned from a null pointer.
    s_Keyboard->text = text != nullptr ? text : "";
    s_Keyboard->status = KeyboardStatus::Visible;
    s_Keyboard->visible = true;
    s_Keyboard->secure = secure;
    ++s_Keyboard->opens;
}

void SetActive(bool active)
{
    // Hiding it from code ends the input as a lost focus, as the phone does.
    s_Keyboard->visible = active;
    // This replaces any status Close left: Done turns into LostFocus if code hides the keyboard
    // afterwards.
    s_Keyboard->status = active ? KeyboardStatus::Visible : KeyboardStatus::LostFocus;
}
} // namespace

void ValueLeaker::Leak(TE::Object* field)
{
    LeakValue(field, "listener");
}

void ValueLeakReceiver::OnUIItemSignal(TE::Object* field)
{
    LeakValue(field, "receiver");
}

Tarnix::Object* NewValueLeakListener()
{
    Tarnix::Object* leaker = ValueLeaker::StaticClass()->NewObject();
    return Tarnix::Delegate::Create(Pennaro::pnroUITextInputSignal::StaticClass(), leaker, ValueLeaker::StaticClass()->FindOwnMethod("Leak", 1));
}

void RegisterTextInputTestScripts(Tarnix::Image* game)
{
    using namespace Tarnix;
    ClassBuilder<ValueLeaker>(game, "Game", "ValueLeaker").Method("Leak", &ValueLeaker::Leak);
    ClassBuilder<ValueLeakReceiver>(game, "Game", "ValueLeakReceiver").Method("OnUIItemSignal", &ValueLeakReceiver::OnUIItemSignal);
}

TestKeyboardCalls::TestKeyboardCalls()
    : m_Previous(GetPlatformHooks())
{
    if (s_Keyboard != nullptr)
    {
        std::fprintf(stderr, "TestKeyboardCalls: one is installed already\n");
        std::abort();
    }
    // The pointer is set before the hooks go in, because the keyboard functions use it without a
    // null check.
    s_Keyboard = this;
    PlatformHooks calls = m_Previous;
    PlatformKeyboardCalls& keyboard = calls.keyboard;
    // Starting from an empty table keeps the previous platform's keyboard calls from mixing with
    // these.
    keyboard = PlatformKeyboardCalls{};
    keyboard.create = &Create;
    keyboard.isVisible = [] { return s_Keyboard->visible; };
    keyboard.status = [] { return s_Keyboard->status; };
    keyboard.setInputHidden = [](bool hidden) { s_Keyboard->hideInput = hidden; };
    // The receiver gets a view of the string's own storage, valid only until the text next
    // changes.
    keyboard.text = [](PlatformTextReceiver receive, void* context) { receive(context, PlatformText{s_Keyboard->text.data(), s_Keyboard->text.size()}); };
    keyboard.setText = [](const char* text) { s_Keyboard->text = text != nullptr ? text : ""; };
    keyboard.setActive = &SetActive;
    keyboard.hide = [] { SetActive(false); };
    SetPlatformHooks(calls);
}

TestKeyboardCalls::~TestKeyboardCalls()
{
    // The hooks go back first, so no installed function is left with a null pointer.
    SetPlatformHooks(m_Previous);
    s_Keyboard = nullptr;
}
} // namespace PennaroTest
