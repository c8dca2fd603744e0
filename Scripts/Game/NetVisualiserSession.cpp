/*
 * Plays either end of a network session over the loopback address: the host publishes a body,
 * moves it once and ends after the client has gone, while the client joins, reports its copy
 * beside the target it received, and leaves. Start configures the manager and opens the chosen
 * end; Update counts frames and hands each to HostFrame or ClientFrame, which act at fixed frame
 * numbers. Because the two ends run at their own pace, they meet by holding a frame in HoldUntil,
 * which pumps the network until the other side has caught up or time runs out.
 */
#include "Scripts/Game/NetVisualiserSession.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Resources.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Networking/Components/NetworkManager.h"
#include "Scripts/Engine/Networking/Components/NetworkTransform.h"
#include "Scripts/Engine/Networking/Components/NetworkTransformVisualizer.h"
#include "Scripts/Engine/Networking/Objects/NetworkIdentity.h"
#include "Scripts/Engine/Networking/Peers/PeerConnection.h"
#include "Scripts/Engine/Networking/Peers/ServerHub.h"
#include "Scripts/Engine/Networking/Wire/NetIds.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/NetVisualiserShapes.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

namespace Game
{
namespace TE = TrelmEngine;
namespace Net = TrelmEngine::Networking;
using namespace GameNames;

namespace
{
constexpr float kSendInterval = 0.1f;
// Far more than the host moves the body: the copy is never snapped to its target.
constexpr float kNoSnap = 100.0f;
// Near nothing, but not none (none jumps to each target): the copy's move and turn towards the
// target stay far below a pixel over the run.
constexpr float kHeldBlend = 1e-6f;

// Flushed line by line, so the progress of one end can be followed while it holds a frame.
void Say(const std::string& line)
{
    std::printf("NetVisualiserSession: %s\n", line.c_str());
    std::fflush(stdout);
}

// Two decimals each: 1.5 and -2 give "(1.50, -2.00)". Text too long for the buffer is cut short,
// not written past its end.
std::string Point(float x, float y)
{
    char text[64];
    std::snprintf(text, sizeof(text), "(%.2f, %.2f)", x, y);
    return text;
}

// Both ends must build the same hash: the host publishes the body under it and the client's
// template carries it, which is how a spawn finds its template. The bytes not set here are zero.
Net::AssetHash128 BodyHash()
{
    Net::AssetHash128 hash{};
    hash.i0 = 0x5e;
    hash.i1 = 0x71;
    return hash;
}

// Pumps the session with the frame held until done() or the give-up time; false when it gave up.
bool HoldUntil(const std::function<bool()>& done)
{
    // The steady clock does not jump when the system time is changed, so the limit measures real
    // waiting.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double>(kNetVisualiserGiveUpSeconds);
    // Tested before the first pump, so a condition that already holds costs no wait.
    while (!done())
    {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        // The frame does not end while this loop runs, so the session has to be driven from here;
        // without it the awaited messages would not be handled.
        Net::NetworkIdentity::RunFrame();
        // Leaves the processor to the other end, which may be running on the same machine.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Remote clients ready to receive (slot 0 is the host's own local client).
int32_t ReadyClients()
{
    int32_t ready = 0;
    Tarnix::List<Net::PeerConnection*>* connections = Net::ServerHub::GetConnections();
    // Empty slots are skipped: a local client, an empty slot and a ready remote one count as 1. No
    // connection list at all counts as 0.
    for (int32_t i = 1; connections != nullptr && i < connections->Count(); ++i)
        if (Net::PeerConnection* connection = (*connections)[i]; connection != nullptr && connection->readyToReceive)
            ++ready;
    return ready;
}

// The client's copy of the body: the active one its session runs.
Net::NetworkTransform* ClientCopy()
{
    // This search also returns inactive objects, among them the template made in Start, hence the
    // test for an active object. The client test then passes over one that no session runs yet.
    if (Tarnix::ArrayOf<Net::NetworkTransform*>* all = TE::Resources::FindObjectsOfTypeAll<Net::NetworkTransform>())
        for (Net::NetworkTransform* sync : *all)
            if (TE::Object::op_Implicit(sync) && sync->GetGameObject()->GetActiveSelf() && sync->GetRunsOnClient())
                return sync;
    return nullptr;
}
} // namespace

// Builds the body for both ends, as the host's live object and the client's template, so that
// their components and sync settings agree. The 2D body goes on before the sync component that
// takes its motion from it.
TE::GameObject* NetVisualiserSession::MakeBody(const char* name)
{
    TE::GameObject* visual = TE::GameObject::New(Tarnix::String::New("visual"));
    // Inactive, because it serves as the visualiser's prefab and should not appear in the scene
    // itself.
    visual->SetActive(false);
    TE::GameObject* object = TE::GameObject::New(Tarnix::String::New(name));
    object->GetTransform()->SetPosition(TE::Vector3{kNetVisualiserSpawnX, kNetVisualiserSpawnY, 0.0f});
    TE::Rigidbody2D* body2D = object->AddComponent<TE::Rigidbody2D>();
    // Kinematic, so gravity and contacts do not move it and it stays where the host puts it.
    body2D->SetBodyType(TE::RigidbodyType2D::Kinematic);
    object->AddComponent<Net::NetworkIdentity>()->AssignPrefabHash(BodyHash());
    Net::NetworkTransform* sync = object->AddComponent<Net::NetworkTransform>();
    sync->motionSource = Net::MotionSource::Body2D;
    sync->rotationAxes = Net::RotationAxes::Z;
    sync->sendInterval = kSendInterval;
    sync->movementBlend = kHeldBlend;
    sync->rotationBlend = kHeldBlend;
    sync->snapDistance = kNoSnap;
    object->AddComponent<Net::NetworkTransformVisualizer>()->SetVisualPrefab(visual);
    return object;
}

// The cast is unchecked; it holds because Start stores a NetworkManager in the field. Callers
// first make sure that the manager is still alive.
Net::NetworkManager* NetVisualiserSession::Manager()
{
    return static_cast<Net::NetworkManager*>(m_Manager);
}

// Everything set on the manager up to the branch has to be in place before BeginHost or
// BeginClient, which open the session with it.
void NetVisualiserSession::Start()
{
    Net::NetworkManager* session = GetGameObject()->AddComponent<Net::NetworkManager>();
    Tarnix::Collector::StoreReference(&m_Manager, static_cast<TE::MonoBehaviour*>(session));
    session->connectionPort = hostPort;
    // The body is the one object this session is about, so no player is spawned for a connection.
    session->spawnPlayerOnConnect = false;
    Tarnix::Collector::Store(&session->hostAddress, Tarnix::String::New("127.0.0.1"));
    // Both channels reliable: the one state record the host sends after its move must arrive.
    session->ownChannelSetup = true;
    // One entry for each channel, hence the same kind twice.
    session->channelKinds->Add(Net::QosType::ReliableSequenced);
    session->channelKinds->Add(Net::QosType::ReliableSequenced);
    session->GetTransportConfig();
    if (isHost)
    {
        if (session->BeginHost() == nullptr)
        {
            Say("the host could not start");
            return;
        }
        Say("host listening on 127.0.0.1:" + std::to_string(hostPort));
        Tarnix::Collector::StoreReference(&m_Body, MakeBody("body"));
        Net::ServerHub::Publish(m_Body, BodyHash());
        Say("host published the body at " + Point(kNetVisualiserSpawnX, kNetVisualiserSpawnY));
        return;
    }
    TE::GameObject* templateBody = MakeBody("body");
    // Kept inactive so that ClientCopy does not mistake the template for the spawned copy.
    templateBody->SetActive(false);
    // Added before the client begins, so the template is known by the time the host's spawn
    // arrives.
    session->spawnableTemplates->Add(templateBody);
    if (session->BeginClient() == nullptr)
    {
        Say("the client could not start");
        return;
    }
    Say("client joining 127.0.0.1:" + std::to_string(hostPort));
}

void NetVisualiserSession::Update()
{
    // Counted even without a manager, so the frame numbers keep in step with the behaviour's
    // updates.
    ++m_Frame;
    if (!TE::Object::op_Implicit(m_Manager))
        return;
    if (isHost)
        HostFrame();
    else
        ClientFrame();
}

void NetVisualiserSession::HostFrame()
{
    // Matched by equality, so a wait that gave up is not tried again in the next frame.
    if (m_Frame == kNetVisualiserHostReadyFrame)
    {
        if (!HoldUntil([] { return ReadyClients() > 0; }))
        {
            Say("no client became ready");
            return;
        }
        // The body may have gone with a call out of the session.
        if (!TE::Object::op_Implicit(m_Body))
            return;
        TE::Rigidbody2D* body2D = m_Body->GetComponent<TE::Rigidbody2D>();
        // The pose is set on the transform and on the 2D body alike: the sync takes its motion
        // from the body, and neither is left holding the old pose.
        m_Body->GetTransform()->SetPosition(TE::Vector3{kNetVisualiserTargetX, kNetVisualiserTargetY, 0.0f});
        m_Body->GetTransform()->SetEulerAngles(TE::Vector3{0.0f, 0.0f, kNetVisualiserTargetAngle});
        body2D->SetPosition(TE::Vector2{kNetVisualiserTargetX, kNetVisualiserTargetY});
        body2D->SetRotation(kNetVisualiserTargetAngle);
        Say("client ready; host moved the body to " + Point(kNetVisualiserTargetX, kNetVisualiserTargetY) + " at " +
            std::to_string(int(kNetVisualiserTargetAngle)) + " degrees");
    }
    else if (m_Frame == kNetVisualiserHostLeaveFrame)
    {
        // The host stays up until no remote client is ready, so a client still reading its target
        // is not cut off.
        if (!HoldUntil([] { return ReadyClients() == 0; }))
        {
            Say("the client did not leave");
            return;
        }
        Say("the client left; host ending");
        Manager()->EndHost();
    }
}

void NetVisualiserSession::ClientFrame()
{
    if (m_Frame == kNetVisualiserClientTargetFrame)
    {
        Net::NetworkTransform* copy = nullptr;
        // The time test rules out a copy that has spawned but received no target. The floats are
        // compared exactly, so a target that differs in the last bit would keep the client waiting
        // until the limit.
        const bool reached = HoldUntil([&copy] {
            copy = ClientCopy();
            return copy != nullptr && copy->lastTargetTime != 0.0f && copy->targetAngle2D == kNetVisualiserTargetAngle &&
                   copy->targetPosition.x == kNetVisualiserTargetX && copy->targetPosition.y == kNetVisualiserTargetY;
        });
        if (!reached)
        {
            Say("the copy never received the target");
            return;
        }
        // With the blend held near zero the copy is still close to where it spawned, so the
        // printed position and target show the gap between them.
        const TE::Vector3 at = copy->GetTransform()->GetPosition();
        char angle[32];
        std::snprintf(angle, sizeof(angle), "%.1f", copy->targetAngle2D);
        Say("client copy at " + Point(at.x, at.y) + ", target " + Point(copy->targetPosition.x, copy->targetPosition.y) + " at " + angle +
            " degrees");
    }
    else if (m_Frame == kNetVisualiserClientLeaveFrame)
    {
        Manager()->EndClient();
        Say("client left");
    }
}

void NetVisualiserSession::OnDestroy()
{
    // A run cut short still closes its side of the session.
    if (!TE::Object::op_Implicit(m_Manager))
        return;
    // The active test keeps a session that HostFrame has already ended from being ended a second
    // time.
    if (isHost && Net::ServerHub::IsActive())
        Manager()->EndHost();
}

void RegisterNetVisualiserSession(Tarnix::Image* game)
{
    Tarnix::ClassBuilder<NetVisualiserSession>(game, GameNames::kNamespace, GameNames::kNetVisualiserSessionClass)
        .Field("isHost", &NetVisualiserSession::isHost)
        .Field("hostPort", &NetVisualiserSession::hostPort)
        .Field("m_Manager", &NetVisualiserSession::m_Manager, Tarnix::FieldAttributes::Private)
        .Field("m_Body", &NetVisualiserSession::m_Body, Tarnix::FieldAttributes::Private)
        .Field("m_Frame", &NetVisualiserSession::m_Frame, Tarnix::FieldAttributes::Private)
        .Method("Start", &NetVisualiserSession::Start)
        .Method("Update", &NetVisualiserSession::Update)
        .Method("OnDestroy", &NetVisualiserSession::OnDestroy);
}
} // namespace Game
