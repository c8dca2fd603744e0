/*
 * Takes the online client through one connect, ping and close cycle, spread over frames. Start
 * subscribes OnConnected, which only sets a flag; Update does the rest, moving from connecting to
 * connected to pong seen to done by means of m_ConnectedAt, m_PongSeen and m_Done. Both ways out,
 * success and time-out, stop the client before they quit the application.
 */
#include "Scripts/Game/Online/OnlineProbe.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Application.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/Events/TrelmActionImpl.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Online/OnlineClient.h"
#include "Scripts/Game/Online/SocketPacket.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace Game
{
namespace TE = TrelmEngine;

namespace
{
constexpr auto kWaitingFrameSleep = std::chrono::milliseconds(5);

// Flushed line by line, since output to a pipe is otherwise held back in a buffer and a reader
// would see it late.
void ProbeLine(const std::string& line)
{
    std::printf("OnlineProbe: %s\n", line.c_str());
    std::fflush(stdout);
}

double SteadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
} // namespace

// The ping interval is set before Connect so that the new connection uses it from its first ping.
void OnlineProbe::Start()
{
    m_StartedAt = SteadySeconds();
    OnlineClient* client = OnlineClient::GetInstance();
    const std::string serverText = server ? Tarnix::Utf8Of(server) : std::string();
    ProbeLine("connecting to " + serverText);
    client->pingInterval = pingInterval;
    client->Connect(server);
    // Connect made the handler table anew: subscribe after it.
    client->On(Tarnix::String::New(GameNames::kOnlineEventConnected),
               static_cast<OnlineClient::Handler*>(
                   Tarnix::Delegate::Create(OnlineClient::Handler::StaticClass(), this, StaticClass()->FindOwnMethod("OnConnected", 1))));
}

void OnlineProbe::OnConnected(SocketEvent*)
{
    m_Connected = true;
}

void OnlineProbe::Update()
{
    // Frames may still run after Quit was asked for; the flag keeps them from closing or reporting
    // twice.
    if (m_Done)
        return;
    OnlineClient* client = OnlineClient::GetInstance();
    const double now = SteadySeconds();
    // The handshake's id may follow the upgrade by a moment.
    if (m_ConnectedAt == 0.0 && m_Connected && client->get_ConnectionId())
    {
        m_ConnectedAt = now;
        ProbeLine("connected as " + Tarnix::Utf8Of(client->get_ConnectionId()));
    }
    // Looked at only once the connection has been reported, so the output lines keep their order
    // even when both happen in one frame.
    if (m_ConnectedAt != 0.0 && !m_PongSeen && OnlineClient::Flag(client->pongReceived))
    {
        m_PongSeen = true;
        ProbeLine("pong received");
    }
    // The limit runs from Start and covers both steps. After a pong it no longer applies, however
    // long the hold is.
    if (!m_PongSeen && now - m_StartedAt >= giveUpSeconds)
    {
        m_Done = true;
        const std::string serverText = server ? Tarnix::Utf8Of(server) : std::string();
        const char* missing = m_ConnectedAt == 0.0 ? "no connection to " : "no pong from ";
        TE::Debug::LogError(Tarnix::String::New((std::string("OnlineProbe: ") + missing + serverText).c_str()));
        client->StopThreads();
        TE::Application::Quit();
        return;
    }
    // The hold counts from the connection, not from the pong: connected at 10 s with a hold of 2
    // s, a pong at 11 s closes at 12 s, and a pong at 13 s closes in that same frame.
    if (!m_PongSeen || now - m_ConnectedAt < holdSeconds)
    {
        std::this_thread::sleep_for(kWaitingFrameSleep);
        return;
    }
    m_Done = true;
    client->Close();
    ProbeLine("closed");
    TE::Application::Quit();
}

// Start looks up "OnConnected" with one parameter by its registered name, so that string must stay
// the same in both places.
void RegisterOnlineProbe(Tarnix::Image* game)
{
    Tarnix::ClassBuilder<OnlineProbe>(game, GameNames::kNamespace, GameNames::kOnlineProbeClass)
        .Field("server", &OnlineProbe::server)
        .Field("pingInterval", &OnlineProbe::pingInterval)
        .Field("holdSeconds", &OnlineProbe::holdSeconds)
        .Field("giveUpSeconds", &OnlineProbe::giveUpSeconds)
        .Field("m_StartedAt", &OnlineProbe::m_StartedAt, Tarnix::FieldAttributes::Private)
        .Field("m_ConnectedAt", &OnlineProbe::m_ConnectedAt, Tarnix::FieldAttributes::Private)
        .Field("m_Connected", &OnlineProbe::m_Connected, Tarnix::FieldAttributes::Private)
        .Field("m_PongSeen", &OnlineProbe::m_PongSeen, Tarnix::FieldAttributes::Private)
        .Field("m_Done", &OnlineProbe::m_Done, Tarnix::FieldAttributes::Private)
        .Method("Start", &OnlineProbe::Start)
        .Method("Update", &OnlineProbe::Update)
        .Method("OnConnected", &OnlineProbe::OnConnected);
}
} // namespace Game
