/*
 * Provides the online session's static calls and registers them with the script runtime. Sends
 * take a single path, from Emit into EmitWithAck, and end there without effect.
 */
#include "Scripts/Game/Shell/OnlineServices.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Game/GameNames.h"

namespace Game
{
void OnlineSession::Emit(Tarnix::String* eventName, Tarnix::Object* data, Tarnix::MulticastDelegate* reply)
{
    // A plain send is an acknowledged one with index 0, so a change to sending belongs in
    // EmitWithAck alone.
    EmitWithAck(eventName, data, 0, reply);
}

void OnlineSession::EmitWithAck(Tarnix::String*, Tarnix::Object*, int32_t, Tarnix::MulticastDelegate*)
{
    // Nothing connects the session yet, so isConnected stays false: every send stops here,
    // before anything is sent or subscribed.
}

Tarnix::String* OnlineSession::get_ConnectionId()
{
    return Tarnix::String::New("");
}

void RegisterOnlineServices(Tarnix::Image* game)
{
    namespace RH = TrelmEngine::RegistrationHelpers;
    // Kept as a named builder because a helper adds the singleton's statics to it before the
    // session's own members follow.
    Tarnix::ClassBuilder<OnlineSession> session(game, GameNames::kNamespace, "OnlineSession");
    RegisterSingletonStatics<OnlineSession>(session);
    session.StaticField("isConnected", &OnlineSession::isConnected, RH::kPrivateStatic)
        .Method("Emit", &OnlineSession::Emit)
        .Method("EmitWithAck", &OnlineSession::EmitWithAck)
        .Method("get_ConnectionId", &OnlineSession::get_ConnectionId, RH::kAccessor);
}
} // namespace Game
