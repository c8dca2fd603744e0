/*
 * Drives the session kind with a fake provider whose callbacks append their names to one list, so
 * the tests can check which calls arrive and in what order. Started makes the subsystem, registers
 * the provider through the published interface table as a plug-in would, and starts it. Frame then
 * raises the hooks, the subsystem turns them into provider calls, and a changed tracking state
 * ends up in the script record.
 */
#include "Modules/XR/Subsystems/Session/XRSessionSubsystem.h"
#include "Modules/XR/Subsystems/XRKindTestFixture.h"
#include "Modules/XR/XRFrameHooks.h"
#include "Modules/XR/XRInterfaceGUIDs.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Modules/XR/XRTestScripts.h"
#include "Runtime/PluginInterface/PluginInterface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    const XRSessionInterface& SessionInterface()
    {
        // The result is dereferenced directly, so this may be called only once the fixture's SetUp
        // has registered the kinds and published their interfaces.
        return *static_cast<const XRSessionInterface*>(GetPluginInterfaceRegistry()->LookUpInterfaceByHalves(kXRSessionInterfaceGUID.high, kXRSessionInterfaceGUID.low));
    }

    struct FakeSession
    {
        int32_t state = 0;
        std::vector<std::string> calls;
    };
    FakeSession& Of(void* userData) { return *static_cast<FakeSession*>(userData); }
    int32_t GetState(XRSubsystemHandle, void* userData)
    {
        Of(userData).calls.push_back("state");
        return Of(userData).state;
    }
    void EarlyUpdate(XRSubsystemHandle, void* userData) { Of(userData).calls.push_back("early"); }
    void BeforeRender(XRSubsystemHandle, void* userData) { Of(userData).calls.push_back("render"); }
    void Pause(XRSubsystemHandle, void* userData) { Of(userData).calls.push_back("pause"); }
    void Resume(XRSubsystemHandle, void* userData) { Of(userData).calls.push_back("resume"); }

    class XRSessionSubsystemTests : public XRKindTest::KindFixture
    {
    protected:
        // With withProvider false the subsystem starts on its default provider, which lets a test
        // see what a refused registration leaves behind.
        XRSessionSubsystem* Started(bool withProvider = true)
        {
            XRSessionSubsystem* session = Create<XRSessionSubsystem>("session");
            if (session == nullptr)
                return nullptr;
            // Filled by position, so the order must match the fields of XRSessionProvider. The
            // table is a local that is gone before the first frame, while m_Fake is reached
            // through userData and has to outlive the subsystem; TearDown destroys the manager
            // before the fixture's members go.
            const XRSessionProvider provider = {&m_Fake, &GetState, &EarlyUpdate, &BeforeRender, &Pause, &Resume};
            if (withProvider)
                EXPECT_EQ(0, SessionInterface().RegisterSessionProvider(session->GetHandle(), &provider));
            EXPECT_EQ(0, session->Start());
            return session;
        }

        static void Frame()
        {
            // Unlike the fixture's RunFrame, this raises the frame start and not the update: the
            // session listens to the early update and the point before rendering.
            XRFrameHooks& hooks = XRFrameHooks::Get();
            hooks.RaiseEarlyUpdate();
            hooks.RaiseFrameStarted();
        }

        FakeSession m_Fake;
    };
}

TEST_F(XRSessionSubsystemTests, TheProviderHearsTheFrameAndAChangedStateReachesScriptsOnce)
{
    XRSessionSubsystem* session = Started();
    ASSERT_NE(nullptr, session);
    Frame();
    // The state is asked for after the render callback, so a provider can still change it there
    // and have it count for the same frame.
    EXPECT_EQ((std::vector<std::string>{"early", "render", "state"}), m_Fake.calls);
    EXPECT_TRUE(XRTest::GetRecord().events.empty()) << "state 0 is the initial one";
    m_Fake.state = 2;
    Frame();
    Frame();
    // Two frames give one event: the first compares 2 with the stored 0, the second compares 2
    // with 2.
    EXPECT_EQ((std::vector<std::string>{"tracking 2"}), XRTest::GetRecord().events);
    EXPECT_EQ(2, session->GetTrackingState());

    m_Fake.calls.clear();
    XRFrameHooks::Get().RaisePauseChanged(1);
    XRFrameHooks::Get().RaisePauseChanged(0);
    EXPECT_EQ((std::vector<std::string>{"pause", "resume"}), m_Fake.calls);

    session->Stop();
    // Cleared after Stop, so only calls made while stopped would show up below.
    m_Fake.calls.clear();
    Frame();
    XRFrameHooks::Get().RaisePauseChanged(1);
    EXPECT_TRUE(m_Fake.calls.empty()) << "nothing while stopped";
}

TEST_F(XRSessionSubsystemTests, RegistrationIsAllOrNothing)
{
    XRSessionSubsystem* session = Started(false);
    ASSERT_NE(nullptr, session);
    // A single missing entry, here resume, is enough to have the whole table refused.
    const XRSessionProvider noResume = {&m_Fake, &GetState, &EarlyUpdate, &BeforeRender, &Pause, nullptr};
    EXPECT_EQ(2, SessionInterface().RegisterSessionProvider(session->GetHandle(), &noResume));
    EXPECT_EQ(2, SessionInterface().RegisterSessionProvider(nullptr, &noResume));
    EXPECT_EQ(2, SessionInterface().RegisterSessionProvider(session->GetHandle(), nullptr));
    // Had the refused table been taken up even in part, the frame would record calls or raise
    // "tracking 3".
    m_Fake.state = 3;
    Frame();
    XRFrameHooks::Get().RaisePauseChanged(1);
    EXPECT_TRUE(m_Fake.calls.empty()) << "the defaults answer state 0 and do nothing";
    EXPECT_TRUE(XRTest::GetRecord().events.empty());
}

TEST_F(XRSessionSubsystemTests, TheStateEventMayDestroyTheSubsystem)
{
    XRSessionSubsystem* session = Started();
    ASSERT_NE(nullptr, session);
    m_Fake.state = 1;
    // The subsystem is destroyed from inside its own event, with its before-render step still on
    // the stack. The session pointer dangles afterwards, so the checks ask the manager and the
    // fake instead.
    XRTest::GetRecord().action = [this, session] { Destroy(session); };
    Frame();
    EXPECT_TRUE(XRSubsystemManager::Get().GetSubsystems().empty());
    m_Fake.calls.clear();
    // A hook left registered would call into the destroyed subsystem on this second frame.
    Frame();
    EXPECT_TRUE(m_Fake.calls.empty());
}
