// Synced lists: the change messages a server edit sends (and a host's callback), equality by
// element type, clearing, applying changes on a client, the packed int encoding, and the whole
// list in state (its u16 count and the refusal past it).
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Networking/Objects/NetworkIdentity.h"
#include "Scripts/Engine/Networking/Objects/ObjectTestScripts.h"
#include "Scripts/Engine/Networking/Objects/SyncedList.h"
#include "Scripts/Engine/Networking/Peers/PeerConnection.h"
#include "Scripts/Engine/Networking/Peers/ServerHub.h"
#include "Scripts/Engine/Networking/Wire/PackedIntReader.h"
#include "Scripts/Engine/Networking/Wire/PackedIntWriter.h"
#include "Scripts/Engine/Networking/Wire/WireTestScripts.h"

#include <cmath>
#include <gtest/gtest.h>

namespace SyncedListTest
{
using namespace TrelmEngine;
using namespace TrelmEngine::Networking;
using NetworkingTest::Fake;
using NetworkingTest::FakeEvent;
using NetworkingTest::ListProbe;
using NetworkingTest::ProbeScript;
using NetworkingTest::SentMessage;
using NetworkingTest::TakeSentAfterFlush;

// Small enough to take one packed byte, as does the hash one above it used for a second list.
// Changes() depends on this when it cuts off a fixed two bytes.
constexpr int32_t kHash = 0x11;

class SyncedLists : public NetworkingTest::ObjectsTest
{
protected:
    // A published object watched by a ready connection 1; its list bound to its script.
    template<class L>
    L* ServerList()
    {
        // The port is opened and the connection made ready before the object is published, so
        // connection 1 is among its watchers when the edits begin.
        EXPECT_TRUE(ServerHub::OpenPort(7777));
        Fake().Push(ServerHub::GetHostId(), FakeEvent{TransportEventType::ConnectEvent, 1, 0, {}, 0});
        ServerHub::FrameUpdate();
        (*ServerHub::GetConnections())[1]->readyToReceive = true;
        identity = NewNetworked("listed");
        ServerHub::Publish(identity->GetGameObject());
        // Throws away what connecting and publishing sent, leaving only list changes for the test
        // to see.
        TakeSentAfterFlush();
        L* list = L::New();
        Tarnix::Collector::StoreReference(&ScriptOf(identity)->list, list);
        list->Bind(ScriptOf(identity), kHash);
        // Drops callback records left from before, so a test starts with none.
        ListProbe::Take();
        return list;
    }
    // The change messages' payloads after the object id and hash: code, index, element bytes.
    static std::vector<std::vector<uint8_t>> Changes()
    {
        // Taking the messages also empties the queue, so each call returns the changes since the
        // last one. Messages of other kinds are dropped.
        std::vector<std::vector<uint8_t>> changes;
        for (const SentMessage& message : TakeSentAfterFlush())
            if (message.kind == 9)
                changes.emplace_back(message.payload.begin() + 2, message.payload.end());
        return changes;
    }
    // Builds what ApplyChange reads, starting at the code. The object id and the hash are left out
    // because ApplyChange does not read them.
    static PackedIntReader* Change(uint8_t code, uint32_t index, const std::vector<uint8_t>& element)
    {
        PackedIntWriter* writer = PackedIntWriter::New();
        writer->WriteByte(code);
        writer->WritePackedUInt32(index);
        for (uint8_t byte : element)
            writer->WriteByte(byte);
        return PackedIntReader::New(writer->CopyUsedBytes());
    }
    NetworkIdentity* identity = nullptr;
};

TEST_F(SyncedLists, EditsOnTheServerSendTheirChanges)
{
    // The list goes {5}, {5, 6}, then {6} after the removal, {7, 6} after the insert, {8, 6} after
    // the replacement, {8} and empty. Removing 9 and setting 7 over 7 add no message, so nine
    // calls give seven changes.
    SyncedListInt* list = ServerList<SyncedListInt>();
    list->Add(5);
    list->Add(6);
    EXPECT_FALSE(list->Remove(9));
    EXPECT_TRUE(list->Remove(5));
    list->Insert(0, 7);
    list->SetItem(0, 7);
    list->SetItem(0, 8);
    list->RemoveAt(1);
    list->Clear();
    EXPECT_EQ((std::vector<std::vector<uint8_t>>{{0, 0, 5}, {0, 1, 6}, {3, 0, 5}, {2, 0, 7}, {5, 0, 8}, {4, 1, 0}, {1, 0, 0}}), Changes())
        << "appended with the new index, removed with index 0; an equal value and an absent removal send nothing";
    EXPECT_TRUE(ListProbe::Take().empty()) << "no callback on a server without its own client";

    // A host: one callback right after each send.
    identity->runsOnClient = true;
    // With the client flag set as well, the server acts as a host. The list was cleared above, so
    // the new element is appended at index 0 and the callback records code 0, index 0.
    list->SetChangeCallback(ListProbe::Callback());
    list->Add(4);
    EXPECT_EQ((std::vector<std::string>{"0 0"}), ListProbe::Take());
    EXPECT_EQ(1u, Changes().size());
}

TEST_F(SyncedLists, EqualityByElementType)
{
    SyncedListFloat* floats = ServerList<SyncedListFloat>();
    // AddLocal fills the list without a message, so any change seen below comes from SetItem.
    floats->AddLocal(std::nanf(""));
    floats->SetItem(0, std::nanf(""));
    floats->AddLocal(0.0f);
    floats->SetItem(1, -0.0f);
    EXPECT_TRUE(Changes().empty()) << "NaN to NaN, +0 to -0";
    EXPECT_EQ(0, floats->IndexOf(std::nanf("")));

    // A second list on the same script, told apart by its own hash.
    SyncedListString* texts = SyncedListString::New();
    texts->Bind(ScriptOf(identity), kHash + 1);
    texts->AddLocal(nullptr);
    texts->SetItem(0, nullptr);
    EXPECT_TRUE(Changes().empty()) << "null to null";
    // Null and empty are different values for SetItem, so this one is sent. The element is an
    // empty text, written as two zero bytes after code 5 and index 0.
    texts->SetItem(0, Tarnix::String::New(""));
    EXPECT_EQ((std::vector<std::vector<uint8_t>>{{5, 0, 0, 0}}), Changes()) << "null to the empty text";
    EXPECT_TRUE(texts->Contains(Tarnix::String::New("")));
    texts->Clear();
    EXPECT_EQ((std::vector<std::vector<uint8_t>>{{1, 0, 0, 0}}), Changes()) << "cleared with a null text";
}

TEST_F(SyncedLists, ClientsApplyChangesAndCallBack)
{
    // Bound on a client: its owner does not run on a server.
    ProbeScript* owner = ScriptOf(NewNetworked("client"));
    SyncedListInt* list = SyncedListInt::New();
    list->Bind(owner, kHash);
    list->SetChangeCallback(ListProbe::Callback());
    ListProbe::Take();
    // The value 3 stands at both ends, so the removal below shows which of the two is taken.
    for (int32_t value : {3, 5, 3})
        list->AddLocal(value);
    // {3, 5, 3} becomes {5, 3}; the index 0 in the message plays no part.
    list->ApplyChange(Change(3, 0, {3}));
    EXPECT_EQ(2, list->GetCount());
    EXPECT_EQ(5, list->GetItem(0)) << "the first equal element removed";
    // Code 9 has no case in the switch, yet the callback still receives it with its index 4.
    list->ApplyChange(Change(9, 4, {1}));
    EXPECT_EQ(2, list->GetCount()) << "an unknown code changes nothing";
    EXPECT_EQ((std::vector<std::string>{"3 0", "9 4"}), ListProbe::Take());
    // Stored locally, while SendingIdentity returns null without an error because the owner is not
    // on a server.
    list->SetItem(0, 50);
    list->ApplyChange(Change(5, 0, {6}));
    EXPECT_EQ(6, list->GetItem(0)) << "a local edit, overridden by the server's next change";

    SyncedListString* texts = SyncedListString::New();
    texts->AddLocal(Tarnix::String::New("a"));
    // This list has neither owner nor callback, and applying a change needs neither. The two zero
    // bytes are the empty text that is read before the list is cleared.
    texts->ApplyChange(Change(1, 0, {0, 0}));
    EXPECT_EQ(0, texts->GetCount()) << "cleared; its empty text ignored";
    EXPECT_TRUE(Errors().empty()) << "client edits send nothing and log nothing";
}

TEST_F(SyncedLists, MinusOneTravelsAsFivePackedBytes)
{
    SyncedListInt* list = SyncedListInt::New();
    PackedIntWriter* writer = PackedIntWriter::New();
    // Works on a list without an owner, since writing and reading one element uses only the writer
    // or reader. -1 goes out as 0xFFFFFFFF and is cast back on reading.
    list->WriteElement(writer, -1);
    EXPECT_EQ(5u, writer->GetWrittenCount());
    EXPECT_EQ(-1, list->ReadElement(PackedIntReader::New(writer->CopyUsedBytes())));
}

TEST_F(SyncedLists, TheWholeListInState)
{
    SyncedListInt* list = ServerList<SyncedListInt>();
    PackedIntWriter* writer = PackedIntWriter::New();
    // An empty list is valid and writes just its count of zero.
    EXPECT_TRUE(SyncedListInt::WriteAll(writer, SyncedListInt::New()));
    EXPECT_EQ((std::vector<uint8_t>{0, 0}), NetworkingTest::Written(writer));

    SyncedListInt* source = SyncedListInt::New();
    for (int32_t value : {1, 2})
        source->AddLocal(value);
    writer = PackedIntWriter::New();
    SyncedListInt::WriteAll(writer, source);
    // The Clear inside ReadReference sends; the two elements are added locally and do not, so a
    // single change goes out.
    SyncedListInt::ReadReference(PackedIntReader::New(writer->CopyUsedBytes()), list);
    EXPECT_EQ(2, list->GetCount());
    EXPECT_EQ((std::vector<std::vector<uint8_t>>{{1, 0, 0}}), Changes()) << "a bound list on a running server sends one Cleared";
    SyncedListInt* client = SyncedListInt::New();
    // Bound to a script that does not run on the server, so the same refill sends nothing even
    // though a server is open in this test.
    client->Bind(ScriptOf(NewNetworked("client")), kHash);
    SyncedListInt::ReadReference(PackedIntReader::New(writer->CopyUsedBytes()), client);
    EXPECT_EQ(2, client->GetCount());
    EXPECT_TRUE(Changes().empty());

    // Filled with AddLocal because the list has no owner: Add would log an error for each element
    // and spoil the error count below. Cut to 16 bits, the count 70,000 would read as 4,464.
    SyncedListInt* huge = SyncedListInt::New();
    for (int32_t i = 0; i < 70000; ++i)
        huge->AddLocal(i);
    writer = PackedIntWriter::New();
    EXPECT_FALSE(SyncedListInt::WriteAll(writer, huge));
    EXPECT_EQ(0u, writer->GetWrittenCount()) << "refused whole: not cut";
    EXPECT_EQ(1u, Errors().size());
    ClearLog();
}
} // namespace SyncedListTest
