/*
 * Gives the transport a script object to call back and leaves counts behind for the tests to read.
 * The New…Action functions wrap a listener's method in a delegate; when the transport invokes it,
 * the method first notes which thread it is on, then updates the shared atomics. ResetCounts has
 * to run on the test's main thread before the events, since it also records that thread for the
 * comparison.
 */
#include "Player/Export/Networking/TransportTestScripts.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/Domain.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Scripts/Engine/Core/Events/TrelmActionImpl.h"

#include <thread>

namespace TransportExportTest
{
namespace
{
std::thread::id s_MainThread;

void Note()
{
    if (!Tarnix::IsCurrentThreadAttached())
        TransportListener::s_Unattached.fetch_add(1);
    if (std::this_thread::get_id() == s_MainThread)
        TransportListener::s_OnMainThread.fetch_add(1);
}
} // namespace

void TransportListener::OnEvent(int32_t hostId)
{
    Note();
    s_LastHost.store(hostId);
    s_Events.fetch_add(1);
    // The counts are already stored here, so an event that ends in an exception is still seen by
    // the tests.
    if (m_Behaviour == kThrow)
        Tarnix::RaiseNew(Tarnix::InvalidOperationException::StaticClass(), "listener refuses the event");
    if (m_Behaviour == kShutDown)
    {
        // Back to plain counting before the call, so a later event to this listener does not ask
        // for a second shutdown.
        m_Behaviour = kCount;
        reinterpret_cast<void (*)()>(const_cast<void*>(Tarnix::ResolveInternalCall("TrelmEngine.Networking.NetworkTransport::Cleanup()")))();
    }
}

void TransportListener::OnReady(int32_t, int32_t)
{
    Note();
    s_Ready.fetch_add(1);
}

Tarnix::Object* TransportListener::NewEventAction(TransportListener* listener)
{
    return Tarnix::Delegate::Create(TrelmEngine::Events::TrelmAction<int32_t>::StaticClass(), listener, StaticClass()->FindOwnMethod("OnEvent", 1));
}

Tarnix::Object* TransportListener::NewReadyAction(TransportListener* listener)
{
    return Tarnix::Delegate::Create(TrelmEngine::Events::TrelmAction<int32_t, int32_t>::StaticClass(), listener,
                                    StaticClass()->FindOwnMethod("OnReady", 2));
}

TransportListener* TransportListener::New(int32_t behaviour)
{
    auto* listener = static_cast<TransportListener*>(StaticClass()->NewObject());
    listener->m_Behaviour = behaviour;
    return listener;
}

void TransportListener::ResetCounts()
{
    s_MainThread = std::this_thread::get_id();
    s_Events.store(0);
    s_Ready.store(0);
    // -1 tells "no event yet" from an event of host 0.
    s_LastHost.store(-1);
    s_Unattached.store(0);
    s_OnMainThread.store(0);
}

void RegisterTransportTestScripts()
{
    Tarnix::Image* game = Tarnix::Image::Find(Tarnix::kGameImageFileName);
    Tarnix::ClassBuilder<TransportListener>(game, "Game", "TransportListener")
        .Field("m_Behaviour", &TransportListener::m_Behaviour)
        .Method("OnEvent", &TransportListener::OnEvent)
        .Method("OnReady", &TransportListener::OnReady);
}
} // namespace TransportExportTest
