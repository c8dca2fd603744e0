// The player connection over a recording native side (and once over the player's own inert one):
// subscriptions counted per registration, the connection's engine-called callbacks, messages
// with and without data, waiting without polling, and the empty GUID refused.
#include "Scripts/Engine/Core/PlayerConnection.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/String.h"
#include "Player/Export/ExportTestSupport.h"
#include "Scripts/Engine/Core/CoreTexts.h"
#include "Scripts/Engine/Core/Events/TrelmActionImpl.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ScriptingBackend/ScriptTestHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace TE = TrelmEngine;
using namespace TrelmEngine::Networking::PlayerConnection;
using Tarnix::Guid;

namespace
{
std::vector<std::string> s_Native;
int s_Polls = 0;

// Game.RecordingConnection: the native side as the tests see it.
class RecordingConnection : public Tarnix::Object
{
    TARNIX_CLASS(RecordingConnection, Tarnix::Object)
public:
    void Initialize() { s_Native.push_back("Initialize"); }
    void DisconnectAll() { s_Native.push_back("DisconnectAll"); }
    void SendMessage(Guid id, Tarnix::ArrayOf<uint8_t>* data, int32_t player)
    {
        s_Native.push_back("SendMessage " + id.ToText() + " " + std::to_string(data ? data->GetLength() : -1) + " " + std::to_string(player));
    }
    void Poll() { ++s_Polls; }
    void RegisterInternal(Guid id) { s_Native.push_back("RegisterInternal " + id.ToText()); }
    void UnregisterInternal(Guid id) { s_Native.push_back("UnregisterInternal " + id.ToText()); }
    bool IsConnected() { return true; }
};

// Game.ConnectionListeners: what the listeners heard, as text.
class ConnectionListeners : public Tarnix::Object
{
    TARNIX_CLASS(ConnectionListeners, Tarnix::Object)
public:
    static void Message(ConnectionMessage* message)
    {
        s_Heard.push_back("message " + std::to_string(message->m_PlayerId) + " " +
                          (message->m_Data ? std::string(reinterpret_cast<const char*>(message->m_Data->Data()), size_t(message->m_Data->GetLength())) : "(null)"));
        s_LastMessage = message;
    }
    static void OtherMessage(ConnectionMessage* message)
    {
        s_Heard.push_back("other");
        s_OtherMessage = message;
    }
    static void Player(int32_t playerId) { s_Heard.push_back("player " + std::to_string(playerId)); }
    static inline std::vector<std::string> s_Heard;
    static inline ConnectionMessage* s_LastMessage = nullptr;
    static inline ConnectionMessage* s_OtherMessage = nullptr;
};

Tarnix::Class* ListenersClass()
{
    static Tarnix::Class* const s_Class = [] {
        Tarnix::Image* game = Tarnix::Image::Find(Tarnix::kGameImageFileName);
        Tarnix::ClassBuilder<RecordingConnection>(game, "Game", "RecordingConnection")
            .Method("Initialize", &RecordingConnection::Initialize)
            .Method("DisconnectAll", &RecordingConnection::DisconnectAll)
            .Method("SendMessage", &RecordingConnection::SendMessage)
            .Method("Poll", &RecordingConnection::Poll)
            .Method("RegisterInternal", &RecordingConnection::RegisterInternal)
            .Method("UnregisterInternal", &RecordingConnection::UnregisterInternal)
            .Method("IsConnected", &RecordingConnection::IsConnected)
            .Interface<TE::IPlayerConnectionNative>();
        return Tarnix::ClassBuilder<ConnectionListeners>(game, "Game", "ConnectionListeners")
            .Method("Message", &ConnectionListeners::Message)
            .Method("OtherMessage", &ConnectionListeners::OtherMessage)
            .Method("Player", &ConnectionListeners::Player)
            .Get();
    }();
    return s_Class;
}

ConnectionMessageAction* MessageListener(const char* method)
{
    return static_cast<ConnectionMessageAction*>(ScriptingTest::StaticMethodDelegate(ConnectionMessageActionClass(), ListenersClass(), method, 1));
}
ConnectionStateAction* PlayerListener()
{
    return ScriptingTest::StaticMethodDelegate<ConnectionStateAction>(ListenersClass(), "Player", 1);
}

Guid Id(const char* text) { return Guid::Parse(Tarnix::String::New(text)); }
constexpr const char* kId = "0f8fad5b-d9cb-469f-a165-70867728950e";
constexpr const char* kOtherId = "00112233-4455-6677-8899-aabbccddeeff";

class PlayerConnectionTests : public ExportTest::Fixture
{
protected:
    void SetUp() override
    {
        ExportTest::Fixture::SetUp();
        ListenersClass();
        Tarnix::Collector::StoreReference(&PlayerConnection::s_NativeApi, RecordingConnection::StaticClass()->NewObject());
        s_Native.clear();
        s_Polls = 0;
        ConnectionListeners::s_Heard.clear();
    }
    void TearDown() override
    {
        if (PlayerConnection::s_Instance != nullptr)
            TE::Object::DestroyImmediate(PlayerConnection::s_Instance);
        Tarnix::Collector::Store(&PlayerConnection::s_Instance, static_cast<PlayerConnection*>(nullptr));
        Tarnix::Collector::StoreReference(&PlayerConnection::s_NativeApi, nullptr);
        ExportTest::Fixture::TearDown();
    }
};
} // namespace

TEST_F(PlayerConnectionTests, TheSingletonIsHiddenAndInitialisesTheNativeSideOnce)
{
    PlayerConnection* connection = PlayerConnection::GetInstance();
    ASSERT_NE(nullptr, connection);
    EXPECT_EQ(connection, PlayerConnection::GetInstance());
    EXPECT_EQ(61, int32_t(connection->GetHideFlags()));
    connection->OnEnable();
    EXPECT_EQ((std::vector<std::string>{"Initialize"}), s_Native) << "enabled at creation, once";
    EXPECT_TRUE(connection->GetIsConnected());
}

TEST_F(PlayerConnectionTests, SubscriptionsCountRegistrationsAndTellTheNativeSideAtTheEnds)
{
    PlayerConnection* connection = PlayerConnection::GetInstance();
    s_Native.clear();
    ConnectionMessageAction* listener = MessageListener("Message");
    connection->Register(Id(kId), listener);
    connection->Register(Id(kId), listener);
    EXPECT_EQ((std::vector<std::string>{std::string("RegisterInternal ") + kId}), s_Native) << "once for two registrations";
    ASSERT_EQ(1, connection->m_Events->m_Subscriptions->Count());
    EXPECT_EQ(2, (*connection->m_Events->m_Subscriptions)[0]->m_ListenerCount);

    s_Native.clear();
    connection->Unregister(Id(kId), listener);
    EXPECT_TRUE(s_Native.empty()) << "one registration left";
    EXPECT_EQ(1, (*connection->m_Events->m_Subscriptions)[0]->m_ListenerCount);
    connection->Unregister(Id(kId), listener);
    EXPECT_EQ((std::vector<std::string>{std::string("UnregisterInternal ") + kId}), s_Native);
    EXPECT_EQ(0, connection->m_Events->m_Subscriptions->Count());

    s_Native.clear();
    connection->Unregister(Id(kOtherId), listener);
    EXPECT_EQ((std::vector<std::string>{std::string("UnregisterInternal ") + kOtherId}), s_Native) << "never registered";
}

TEST_F(PlayerConnectionTests, ConnectionListenersHearThePlayersAlreadyThereInOrder)
{
    PlayerConnection::ConnectedCallbackInternal(3);
    PlayerConnection::ConnectedCallbackInternal(5);
    PlayerConnection* connection = PlayerConnection::GetInstance();
    connection->RegisterConnection(PlayerListener());
    EXPECT_EQ((std::vector<std::string>{"player 3", "player 5"}), ConnectionListeners::s_Heard);
    PlayerConnection::ConnectedCallbackInternal(8);
    connection->RegisterDisconnection(PlayerListener());
    PlayerConnection::DisconnectedCallback(3);
    PlayerConnection::DisconnectedCallback(42);
    EXPECT_EQ((std::vector<std::string>{"player 3", "player 5", "player 8", "player 3", "player 42"}), ConnectionListeners::s_Heard);
    ASSERT_EQ(2, connection->m_ConnectedPlayers->Count());
    EXPECT_EQ(5, (*connection->m_ConnectedPlayers)[0]);
    EXPECT_EQ(8, (*connection->m_ConnectedPlayers)[1]);
}

TEST_F(PlayerConnectionTests, MessagesReachEverySubscriberOfTheirIdOnly)
{
    PlayerConnection* connection = PlayerConnection::GetInstance();
    connection->Register(Id(kId), MessageListener("Message"));
    connection->Register(Id(kOtherId), MessageListener("OtherMessage"));
    PlayerConnection::MessageCallbackInternal(nullptr, 0, 7, Tarnix::String::New(kId));
    char bytes[] = {'a', 'b', 'c'};
    PlayerConnection::MessageCallbackInternal(bytes, 3, 9, Tarnix::String::New("{0F8FAD5B-D9CB-469F-A165-70867728950E}"));
    EXPECT_EQ((std::vector<std::string>{"message 7 (null)", "message 9 abc"}), ConnectionListeners::s_Heard);
    bytes[0] = 'z';
    EXPECT_EQ('a', ConnectionListeners::s_LastMessage->m_Data->Data()[0]) << "the data is copied";

    {
        TestLogCapture log;
        PlayerConnection::MessageCallbackInternal(bytes, 3, 9, Tarnix::String::New("ffffffff-4455-6677-8899-aabbccddeeff"));
        EXPECT_EQ((std::vector<std::string>{std::string(TE::CoreTexts::kPlayerConnectionNoSubscribers) + "ffffffff-4455-6677-8899-aabbccddeeff"}), log.Messages());
        EXPECT_EQ((std::vector<int>{0x100 | 0x4000}), log.Modes()) << "a script's error record";
    }
    EXPECT_EQ("System.FormatException: Unrecognized Guid format.",
              ExportTest::RaisedBy([&] { PlayerConnection::MessageCallbackInternal(nullptr, 0, 1, Tarnix::String::New("not a guid")); }));
    EXPECT_EQ("System.OverflowException: Arithmetic operation resulted in an overflow.",
              ExportTest::RaisedBy([&] { PlayerConnection::MessageCallbackInternal(bytes, uint64_t{1} << 31, 1, Tarnix::String::New(kId)); }));
}

TEST_F(PlayerConnectionTests, WaitingPollsOnlyWhileTimeIsLeftAndLeavesNoSubscription)
{
    PlayerConnection* connection = PlayerConnection::GetInstance();
    s_Native.clear();
    EXPECT_FALSE(connection->WaitForMessage(Id(kId), 0));
    EXPECT_EQ(0, s_Polls);
    EXPECT_FALSE(connection->WaitForMessage(Id(kId), 5));
    EXPECT_GT(s_Polls, 0);
    EXPECT_EQ(0, connection->m_Events->m_Subscriptions->Count());
    EXPECT_EQ((std::vector<std::string>{std::string("RegisterInternal ") + kId, std::string("UnregisterInternal ") + kId,
                                        std::string("RegisterInternal ") + kId, std::string("UnregisterInternal ") + kId}),
              s_Native);
}

TEST_F(PlayerConnectionTests, TheEmptyIdIsRefusedBeforeTheNativeSideHearsOfIt)
{
    PlayerConnection* connection = PlayerConnection::GetInstance();
    s_Native.clear();
    auto* data = Tarnix::ArrayOf<uint8_t>::New(2);
    const std::string refused = "System.ArgumentException: " + std::string(TE::CoreTexts::kPlayerConnectionEmptyMessageId);
    for (const auto& call : std::vector<std::function<void()>>{[&] { connection->Register(Guid::GetEmpty(), MessageListener("Message")); },
                                                               [&] { connection->Send(Guid::GetEmpty(), data); }})
    {
        EXPECT_EQ(refused, ExportTest::RaisedBy(call));
        auto* raised = ScriptingTest::RaisedAs<Tarnix::ArgumentException>(call);
        ASSERT_NE(nullptr, raised);
        EXPECT_EQ("messageId", ScriptingTest::Utf8(raised->m_ParamName));
    }
    EXPECT_TRUE(s_Native.empty());
    connection->Send(Id(kId), data);
    EXPECT_EQ((std::vector<std::string>{std::string("SendMessage ") + kId + " 2 0"}), s_Native);

    auto* inert = static_cast<TE::PlayerConnectionInternal*>(TE::PlayerConnectionInternal::StaticClass()->NewObject());
    auto* raised = ScriptingTest::RaisedAs<Tarnix::ArgumentException>([&] { inert->SendMessage(Guid::GetEmpty(), data, 0); });
    ASSERT_NE(nullptr, raised);
    EXPECT_EQ(TE::CoreTexts::kPlayerConnectionEmptyMessageId, ScriptingTest::Utf8(raised->GetMessage()));
    EXPECT_EQ(nullptr, raised->m_ParamName) << "no parameter name";
}

TEST_F(PlayerConnectionTests, ThePlayersOwnSideIsInert)
{
    Tarnix::Collector::StoreReference(&PlayerConnection::s_NativeApi, nullptr);
    TestLogCapture log;
    PlayerConnection* connection = PlayerConnection::GetInstance();
    connection->Register(Id(kId), MessageListener("Message"));
    connection->Send(Id(kId), Tarnix::ArrayOf<uint8_t>::New(1));
    EXPECT_FALSE(connection->WaitForMessage(Id(kOtherId), 2));
    connection->Unregister(Id(kId), MessageListener("Message"));
    connection->DisconnectAll();
    EXPECT_FALSE(connection->GetIsConnected());
    EXPECT_EQ(std::vector<std::string>{}, log.Errors());
}
