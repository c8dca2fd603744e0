// A networked object's engine animator over the real transport on 127.0.0.1, two processes (this
// test program spawned once). Both sides make the object with a real Animator over the same
// controller: Speed (float), Lives (int), Grounded (bool), two states Idle and Run. The host
// publishes it with Speed 0.5 and Lives 3; once the client is ready the host plays Run and sets
// Speed 0.75, Lives 5 and Grounded, streamed every send interval. The client's copy is spawned
// from its template and its animator must reach the host's state and values; it prints what it
// reached and leaves, and the host checks it ended well. Threads: the transport's; every wait
// has a watchdog.
#include "Modules/TNET/TNETManager.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Animation/Animator.h"
#include "Scripts/Engine/Core/Resources.h"
#include "Scripts/Engine/Networking/Components/NetworkAnimator.h"
#include "Scripts/Engine/Networking/Components/NetworkManager.h"
#include "Scripts/Engine/Networking/Components/SessionTestSupport.h"
#include "Scripts/Engine/Networking/Objects/ClientWorld.h"
#include "Scripts/Engine/Networking/Objects/NetworkIdentity.h"
#include "Scripts/Engine/Networking/Peers/PeerConnection.h"
#include "Scripts/Engine/Networking/Peers/ServerHub.h"
#include "Scripts/Engine/Networking/TestSupport/EngineAnimator/EngineAnimatorTestSupport.h"
#include "TestSupport/Core/TestWatchdog.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace AnimatorsOverTransportTest
{
using namespace TrelmEngine;
using namespace TrelmEngine::Networking;

// Carries the host's port to the spawned process, and its presence also picks the half to run:
// Client skips when it is unset, the host's test skips when it is set.
const char* const kPortVariable = "TRELM_ANIMATOR_HOST_PORT";
constexpr float kStep = 0.02f;

int32_t Hash(const char* text)
{
    return TrelmEngine::Animator::StringToHash(Tarnix::String::New(text));
}

class AnimatorsOverTransport : public NetworkingTest::SessionOverTransportTest
{
protected:
    void SetUp() override
    {
        SessionOverTransportTest::SetUp();
        // One byte set in a hash that otherwise stays zero. Host and client processes both run
        // this SetUp, so they agree on the hash without exchanging it.
        hash.i0 = 0xa7;
        animators = std::make_unique<NetworkingTest::EngineAnimators>();
    }
    void TearDown() override
    {
        SessionOverTransportTest::TearDown();
        animators.reset();
    }
    // Host and client both build their manager here, so the same channel kinds are added in the
    // same order, ReliableSequenced and then Unreliable. Port 0 leaves the choice of a free port
    // to the system; the client passes the port the host was given.
    NetworkManager* NewSession(int32_t port)
    {
        NetworkManager* manager = NewComponent<NetworkManager>("session");
        manager->connectionPort = port;
        manager->spawnPlayerOnConnect = false;
        Tarnix::Collector::Store(&manager->hostAddress, Tarnix::String::New("127.0.0.1"));
        manager->ownChannelSetup = true;
        manager->channelKinds->Add(QosType::ReliableSequenced);
        manager->channelKinds->Add(QosType::Unreliable);
        manager->GetTransportConfig();
        return manager;
    }
    // The object both sides know by its hash: its engine animator over the controller, and the
    // component that keeps it in step, every parameter streamed.
    NetworkAnimator* NewAnimated(const char* name)
    {
        NetworkIdentity* identity = NewNetworked(name, 0);
        identity->AssignPrefabHash(hash);
        TrelmEngine::GameObject* object = identity->GetGameObject();
        TrelmEngine::Animator* animator = animators->AddTo(object);
        NetworkAnimator* sync = object->AddComponent<NetworkAnimator>();
        Bind(sync, animator);
        return sync;
    }
    static void Bind(NetworkAnimator* sync, TrelmEngine::Animator* animator)
    {
        sync->SetTargetAnimator(animator);
        // Covers the controller's three parameters by index; a parameter added to the controller
        // needs this bound raised to be streamed too.
        for (int32_t i = 0; i < 3; ++i)
            sync->SetParameterStreamed(i, true);
    }
    AssetHash128 hash{};
    std::unique_ptr<NetworkingTest::EngineAnimators> animators;
};

TEST_F(AnimatorsOverTransport, Client)
{
    const char* port = std::getenv(kPortVariable);
    if (port == nullptr)
        GTEST_SKIP() << "the client's half of the animator test";
    // Sixty seconds leave room for both ten-second waits below, so a wait that runs out is
    // reported by its own check before the watchdog acts.
    TestWatchdog watchdog("AnimatorsOverTransport.Client", std::chrono::seconds(60));
    NetworkManager* manager = NewSession(std::atoi(port));
    NetworkAnimator* prefab = NewAnimated("hero");
    // An inactive template is passed over by found(), which asks for an active object, so the
    // template cannot be mistaken for the spawned copy.
    prefab->GetGameObject()->SetActive(false);
    manager->spawnableTemplates->Add(prefab->GetGameObject());
    ASSERT_NE(nullptr, manager->BeginClient());

    NetworkAnimator* copy = nullptr;
    // The search also returns inactive objects, hence the three tests: still alive, active, and
    // run by the client. Without a match copy stays null and the wait goes on.
    auto found = [&] {
        if (Tarnix::ArrayOf<NetworkAnimator*>* all = Resources::FindObjectsOfTypeAll<NetworkAnimator>())
            for (NetworkAnimator* sync : *all)
                if (TrelmEngine::Object::op_Implicit(sync) && sync->GetGameObject()->GetActiveSelf() && sync->GetRunsOnClient())
                    copy = sync;
        return copy != nullptr;
    };
    // The wait ends on success or after ten seconds; the assertion on copy afterwards tells the
    // two apart.
    double giveUp = MonotonicSeconds() + 10.0;
    StepUntil(kStep, [] {}, [&] { return found() || MonotonicSeconds() > giveUp; });
    ASSERT_NE(nullptr, copy) << "no copy of the animated object: " << ::testing::PrintToString(Errors());
    gameObjects.push_back(copy->GetGameObject()->GetInstanceID());
    TrelmEngine::Animator* animator = copy->GetGameObject()->GetComponent<TrelmEngine::Animator>();
    ASSERT_NE(nullptr, animator);
    EXPECT_EQ(animator, copy->GetTargetAnimator()) << "the spawned copy drives its own animator";
    EXPECT_TRUE(copy->IsParameterStreamed(0) && copy->IsParameterStreamed(2)) << "as its template";
    // Exact comparison works for Speed because 0.75 is a sum of powers of two and has an exact
    // float form.
    auto reached = [&] {
        return animator->GetAnimatorStateInfo(0).GetStateHash() == Hash("Run") && animator->GetFloatID(Hash("Speed")) == 0.75f &&
               animator->GetIntegerID(Hash("Lives")) == 5 && animator->GetBoolID(Hash("Grounded"));
    };
    // A fresh ten seconds, not what the first wait left over. Each step advances the animator by
    // hand, as the host's step does.
    giveUp = MonotonicSeconds() + 10.0;
    StepUntil(kStep, [&] { animator->Update(kStep); }, [&] { return reached() || MonotonicSeconds() > giveUp; });
    std::printf("client animator: state %s, Speed %.2f, Lives %d, Grounded %d\n",
                animator->GetAnimatorStateInfo(0).GetStateHash() == Hash("Run") ? "Run" : "not Run",
                animator->GetFloatID(Hash("Speed")), animator->GetIntegerID(Hash("Lives")), animator->GetBoolID(Hash("Grounded")) ? 1 : 0);
    EXPECT_TRUE(reached()) << ::testing::PrintToString(Errors());
    manager->EndClient();
    ClearLog();
}

TEST_F(AnimatorsOverTransport, AClientsAnimatorReachesTheHostsStateAndParameters)
{
    if (std::getenv(kPortVariable) != nullptr)
        GTEST_SKIP() << "the host's half";
    TestWatchdog watchdog("AnimatorsOverTransport.AClientsAnimatorReachesTheHostsStateAndParameters", std::chrono::seconds(60));
    NetworkManager* manager = NewSession(0);
    ASSERT_NE(nullptr, manager->BeginHost());
    // The session asked for port 0, so the real number has to be read back from the transport
    // before the client can be told.
    const int32_t port = TNETManager::Get()->GetHostPort(ServerHub::GetHostId());
    NetworkAnimator* sync = NewAnimated("hero");
    gameObjects.push_back(sync->GetGameObject()->GetInstanceID());
    TrelmEngine::Animator* animator = sync->GetTargetAnimator();
    // Published before the client process exists, so the change made later in step is separate
    // from what the object starts with.
    ServerHub::Publish(sync->GetGameObject(), hash);

    const pid_t client = SpawnSelf(kPortVariable, port, "AnimatorsOverTransport.Client");
    ASSERT_NE(0, client);
    // The scan starts at 1, past the host's own connection in slot 0, and steps over slots that
    // hold null.
    auto clientReady = [] {
        Tarnix::List<PeerConnection*>* connections = ServerHub::GetConnections();
        for (int32_t i = 1; i < connections->Count(); ++i)
            if (PeerConnection* connection = (*connections)[i])
                if (connection->readyToReceive)
                    return true;
        return false;
    };
    // Zero means that no change is planned yet. With the client ready at 12.0, changeAt becomes
    // 12.5 and the first step after that makes the change, once.
    double changeAt = 0.0;
    bool changed = false;
    auto step = [&] {
        if (changeAt == 0.0 && clientReady())
            changeAt = MonotonicSeconds() + 0.5;
        if (!changed && changeAt != 0.0 && MonotonicSeconds() > changeAt)
        {
            animator->Play(Tarnix::String::New("Run"), 0, 0.0f);
            animator->SetFloatID(Hash("Speed"), 0.75f);
            animator->SetIntegerID(Hash("Lives"), 5);
            animator->SetBoolID(Hash("Grounded"), true);
            changed = true;
        }
        animator->Update(kStep);
        sync->StepUpdate();
    };
    int status = 0;
    pid_t ended = 0;
    // With WNOHANG, waitpid gives 0 while the client runs, its pid once it has ended and -1 on an
    // error. Both nonzero results end the loop, and the pid check below fails on -1. The wait has
    // no deadline of its own; the watchdog bounds it.
    StepUntil(kStep, step, [&] { return (ended = waitpid(client, &status, WNOHANG)) != 0; });
    EXPECT_EQ(client, ended);
    EXPECT_TRUE(changed) << "the client never became ready";
    // WEXITSTATUS means something only after a normal exit, so WIFEXITED is tested first; a client
    // killed by a signal fails here too.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the client's checks failed";
    manager->EndHost();
    ClearLog();
}
} // namespace AnimatorsOverTransportTest
