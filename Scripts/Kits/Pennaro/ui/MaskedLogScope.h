#pragma once
// MaskedLogScope: while it lives, what script code logs reaches the log as a fixed notice (its
// type and context kept), and exceptions as a notice naming their class, never their message:
// the calls out of a masked text field run under it, so its value cannot reach the log through
// them. Scopes nest. A handler that a callback installs meanwhile is left in place. Main thread.
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Core/Debug.h"

#include <functional>

namespace Tarnix
{
class Image;
class String;
} // namespace Tarnix

namespace Pennaro
{
namespace TE = TrelmEngine;

// What reaches the log in place of a message; an exception's class name goes before the second.
inline constexpr char kWithheldLogNotice[] = "pnroUITextInput: a message logged while a masked field reported an edit was withheld";
inline constexpr char kWithheldExceptionNotice[] = " raised while a masked field reported an edit; its message was withheld";

// Game.pnroMaskedLogHandler: the scope's log handler over the one it replaced.
class pnroMaskedLogHandler : public Tarnix::Object
{
    TARNIX_CLASS(pnroMaskedLogHandler, Tarnix::Object)
public:
    void LogFormat(TE::LogType type, Tarnix::Object* context, Tarnix::String* format, Tarnix::ArrayOf<Tarnix::Object*>* arguments);
    void LogException(Tarnix::Exception* exception, Tarnix::Object* context);

    Tarnix::Object* inner;
};

class MaskedLogScope
{
public:
    // Inactive, it changes nothing.
    explicit MaskedLogScope(bool active);
    ~MaskedLogScope();
    MaskedLogScope(const MaskedLogScope&) = delete;
    MaskedLogScope& operator=(const MaskedLogScope&) = delete;

    // Runs the call. Active, a script exception it raises is logged as the notice with its class
    // and false is answered; inactive, exceptions go on to the caller.
    bool Run(const std::function<void()>& call, Tarnix::Object* context);

private:
    pnroMaskedLogHandler* m_Handler = nullptr;
};

void RegisterMaskedLogHandler(Tarnix::Image* game);
} // namespace Pennaro
