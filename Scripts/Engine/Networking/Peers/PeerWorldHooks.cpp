/*
 * Keeps one process-wide table of hooks that starts out with functions that do nothing, so callers
 * need no null check before the upper layers install theirs; Install replaces the whole table.
 */
#include "Scripts/Engine/Networking/Peers/PeerWorldHooks.h"

namespace TrelmEngine
{
namespace Networking
{
namespace PeerWorldHooks
{
namespace
{
void NoIdentityCall(Tarnix::Object*, PeerConnection*) {}
NetObjectId NoId(Tarnix::Object*)
{
    return NetObjectId::None;
}
void NoRelease(NetObjectId) {}
void NoConnectionCall(PeerConnection*) {}
void NoCall() {}
void NoHandlers(ClientPeer*, bool) {}
void NoComparison(ScriptChannelsMessage*, int32_t) {}

// Filled by position: the order must follow the fields of Hooks.
constexpr Hooks kNone{&NoIdentityCall, &NoIdentityCall, &NoIdentityCall, &NoId, &NoRelease, &NoConnectionCall, &NoCall, &NoHandlers, &NoCall, &NoComparison};
Hooks s_Hooks = kNone;
} // namespace

void Install(const Hooks& hooks)
{
    s_Hooks = hooks;
}

void Uninstall()
{
    s_Hooks = kNone;
}

const Hooks& Get()
{
    return s_Hooks;
}
} // namespace PeerWorldHooks
} // namespace Networking
} // namespace TrelmEngine
