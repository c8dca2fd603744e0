// The handler table (the reserved kinds, keeping and replacing entries, the map shared by
// reference), the kinds' labels, the byte dump, and the callables with several targets.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/VectorTypes.h"
#include "Scripts/Engine/Networking/Transport/LogFilter.h"
#include "Scripts/Engine/Networking/Wire/HandlerTable.h"
#include "Scripts/Engine/Networking/Wire/NetMessageKind.h"
#include "Scripts/Engine/Networking/Wire/PackedIntReader.h"
#include "Scripts/Engine/Networking/Wire/WireTestScripts.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ScriptKits/ScriptKitTestSupport.h"

#include <gtest/gtest.h>

namespace HandlerTableTest
{
using namespace TrelmEngine;
using namespace TrelmEngine::Networking;
using NetworkingTest::ArrayOf;
using NetworkingTest::HandlerOf;
using NetworkingTest::WireProbe;
using ScriptKitTest::Raised;

std::vector<std::string> TakeRecords()
{
    std::vector<std::string> records;
    records.swap(WireProbe::Records());
    return records;
}

void Dispatch(HandlerTable* table, int16_t kind)
{
    ReceivedMessage* message = ReceivedMessage::New();
    message->kind = kind;
    message->channel = 1;
    table->Lookup(kind)->Invoke(message);
}

TEST(HandlerTable, RegisterRefusesTheReservedKindsAndReplaces)
{
    HandlerTable* table = HandlerTable::New();
    NetMessageHandler* first = HandlerOf(WireProbe::New("first"));
    NetMessageHandler* second = HandlerOf(WireProbe::New("second"));
    {
        TestLogCapture log;
        table->Register(31, first);
        EXPECT_EQ(nullptr, table->Lookup(31));
        ASSERT_EQ(1u, ScriptKitTest::Errors(log).size());
        EXPECT_NE(std::string::npos, ScriptKitTest::Errors(log)[0].find("refused kind 31"));
        table->Register(32, nullptr);
        EXPECT_EQ(2u, ScriptKitTest::Errors(log).size());
    }
    table->Register(32, first);
    EXPECT_EQ(first, table->Lookup(32));
    table->Register(32, second);
    Dispatch(table, 32);
    EXPECT_EQ((std::vector<std::string>{"second kind 32 channel 1 left 0"}), TakeRecords());

    // RegisterIfAbsent takes any kind and keeps what is there.
    table->RegisterIfAbsent(5, first);
    table->RegisterIfAbsent(5, second);
    table->RegisterIfAbsent(32, first);
    Dispatch(table, 5);
    Dispatch(table, 32);
    EXPECT_EQ((std::vector<std::string>{"first kind 5 channel 1 left 0", "second kind 32 channel 1 left 0"}), TakeRecords());
    {
        TestLogCapture log;
        table->RegisterIfAbsent(6, nullptr);
        EXPECT_EQ(1u, ScriptKitTest::Errors(log).size());
        EXPECT_EQ(nullptr, table->Lookup(6));
    }

    EXPECT_EQ(nullptr, table->Lookup(99));
    table->Unregister(5);
    table->Unregister(5);
    EXPECT_EQ(nullptr, table->Lookup(5));
    // The map is the table's own: a registration after it was handed out is seen through it.
    HandlerTable::Map* shared = table->GetMap();
    table->Register(40, first);
    EXPECT_TRUE(shared->ContainsKey(40));
    table->Clear();
    EXPECT_EQ(0, shared->Count());
}

TEST(HandlerTable, DebugLogsNameTheHandlersMethod)
{
    const int32_t saved = LogFilter::GetCurrentLogLevel();
    LogFilter::SetCurrentLogLevel(1);
    HandlerTable* table = HandlerTable::New();
    TestLogCapture log;
    table->Register(33, HandlerOf(WireProbe::New("a")));
    table->Register(33, HandlerOf(WireProbe::New("b")));
    LogFilter::SetCurrentLogLevel(saved);
    ASSERT_EQ(3u, log.Count());
    EXPECT_NE(std::string::npos, log.Messages()[0].find("Handler for message kind 33: OnMessage"));
    EXPECT_NE(std::string::npos, log.Messages()[1].find("Replacing the handler of message kind 33"));
}

TEST(NetMessageKind, LabelsOfEveryKind)
{
    EXPECT_EQ("Unassigned", Tarnix::Utf8Of(NetMessageKind::LabelOf(0)));
    EXPECT_EQ("PacketPart", Tarnix::Utf8Of(NetMessageKind::LabelOf(NetMessageKind::PacketPart)));
    EXPECT_EQ("PeerPlayerOwner", Tarnix::Utf8Of(NetMessageKind::LabelOf(18)));
    EXPECT_EQ("LinkUp", Tarnix::Utf8Of(NetMessageKind::LabelOf(32)));
    EXPECT_EQ("PlayerReclaim", Tarnix::Utf8Of(NetMessageKind::LabelOf(47)));
    EXPECT_EQ("Kind 25 (unassigned)", Tarnix::Utf8Of(NetMessageKind::LabelOf(25)));
    EXPECT_EQ("", Tarnix::Utf8Of(NetMessageKind::LabelOf(48)));
    EXPECT_EQ("", Tarnix::Utf8Of(NetMessageKind::LabelOf(-1)));
    for (int16_t kind = 0; kind <= 47; ++kind)
        EXPECT_NE("", Tarnix::Utf8Of(NetMessageKind::LabelOf(kind))) << kind;
}

TEST(ReceivedMessage, DumpBytesAndReadBody)
{
    Tarnix::ArrayOf<uint8_t>* bytes = ArrayOf({1, 200, 3});
    EXPECT_EQ("[]", Tarnix::Utf8Of(ReceivedMessage::DumpBytes(bytes, 0)));
    EXPECT_EQ("[1 200 ]", Tarnix::Utf8Of(ReceivedMessage::DumpBytes(bytes, 2)));
    EXPECT_EQ("System.IndexOutOfRangeException: Index was outside the bounds of the array.", Raised([&] { ReceivedMessage::DumpBytes(bytes, 4); }));
}

TEST(Callables, CombinedTargetsRunInOrderAndTheLastSpawnWins)
{
    WireProbe* a = WireProbe::New("a");
    WireProbe* b = WireProbe::New("b");
    a->spawns = GameObject::New(Tarnix::String::New("FromA"));
    b->spawns = GameObject::New(Tarnix::String::New("FromB"));
    auto* spawn = static_cast<SpawnHandler*>(Tarnix::MulticastDelegate::Combine(NetworkingTest::SpawnHandlerOf(a), NetworkingTest::SpawnHandlerOf(b)));
    AssetHash128 hash{};
    hash.i15 = 2;
    GameObject* made = spawn->Invoke(Vector3{1, 0, 0}, hash);
    EXPECT_EQ(b->spawns, made);
    EXPECT_EQ((std::vector<std::string>{"a spawn 1.000000 00000000000000000000000000000002", "b spawn 1.000000 00000000000000000000000000000002"}),
              TakeRecords());
    auto* unspawn = static_cast<UnspawnHandler*>(Tarnix::MulticastDelegate::Combine(NetworkingTest::UnspawnHandlerOf(b), NetworkingTest::UnspawnHandlerOf(a)));
    unspawn->Invoke(made);
    EXPECT_EQ((std::vector<std::string>{"b unspawn", "a unspawn"}), TakeRecords());
    auto* handler = static_cast<NetMessageHandler*>(Tarnix::MulticastDelegate::Combine(HandlerOf(a), HandlerOf(b)));
    EXPECT_STREQ("OnMessage", handler->MethodName());
    ReceivedMessage* message = ReceivedMessage::New();
    message->kind = 40;
    message->reader = NetworkingTest::ReaderOver({1, 2, 3});
    handler->Invoke(message);
    EXPECT_EQ((std::vector<std::string>{"a kind 40 channel 0 left 3", "b kind 40 channel 0 left 3"}), TakeRecords());
    TrelmEngine::Object::DestroyImmediate(a->spawns);
    TrelmEngine::Object::DestroyImmediate(b->spawns);
}
} // namespace HandlerTableTest
