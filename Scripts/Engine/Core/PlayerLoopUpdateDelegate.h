#pragma once
// The update a script-defined player-loop system carries: no arguments, no result; the player
// loop invokes it at the system's turn, each entry of its invocation list in order.
#include "Platform/Tarnix/Delegate.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class PlayerLoopUpdateDelegate : public Tarnix::MulticastDelegate // void()
{
    TARNIX_CLASS(PlayerLoopUpdateDelegate, Tarnix::MulticastDelegate)
};

void RegisterPlayerLoopUpdateDelegate(Tarnix::Image* coreModule);
} // namespace TrelmEngine
