// Network scripts: due channels on the manual clock, the synced-field setters, the invoker
// registry's first-registration rule, kinds and type tests, and the label texts.
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Networking/Objects/NetworkIdentity.h"
#include "Scripts/Engine/Networking/Objects/NetworkScript.h"
#include "Scripts/Engine/Networking/Objects/ObjectTestScripts.h"
#include "Scripts/Engine/Networking/Wire/PackedIntReader.h"
#include "Scripts/Engine/Networking/Wire/PackedIntWriter.h"

#include <gtest/gtest.h>

namespace NetworkScriptTest
{
using namespace TrelmEngine;
using namespace TrelmEngine::Networking;
using NetworkingTest::DerivedProbeScript;
using NetworkingTest::ProbeScript;

// Each test registers its own hashes (7, then 701 to 703, then 801), because the invoker registry
// is shared by the whole process and the first registration of a hash stays. A new test should
// pick unused ones too, and leave 802, 12345 and 99999 unregistered, since tests here rely on
// that.
class NetworkScripts : public NetworkingTest::ObjectsTest
{
protected:
};

TEST_F(NetworkScripts, DueOnlyWhenDirtyAndPastTheInterval)
{
    ProbeScript* script = ScriptOf(NewNetworked("due"));
    script->channel = 3;
    At(5.0);
    // The mask is still empty, so the answer is -1 whatever the clock says.
    EXPECT_EQ(-1, script->DueChannel()) << "a fresh script is clean";
    // ClearDirty records the time at which it runs. Starting from 0 makes the elapsed time equal
    // to the clock value, so 0.1 meets the 0.1 second interval from NewNetworked exactly; from a
    // start such as 100, float rounding would miss the equality.
    At(0.0);
    script->ClearDirty();
    // Marking comes after ClearDirty, which would otherwise empty the mask again.
    script->MarkDirty(4);
    At(0.1);
    EXPECT_EQ(-1, script->DueChannel()) << "elapsed equal to the interval";
    At(0.1001);
    EXPECT_EQ(3, script->DueChannel());
    script->ClearDirty();
    EXPECT_EQ(0u, script->dirtyMask);
    EXPECT_EQ(-1, script->DueChannel());
}

TEST_F(NetworkScripts, SyncedFieldsMarkOnlyRealChanges)
{
    ProbeScript* script = ScriptOf(NewNetworked("fields"));
    script->value = 5;
    script->SetSyncedField(5, script->value, 2u);
    EXPECT_EQ(0u, script->dirtyMask) << "an equal value";
    // The last argument is the mask itself and not a bit index: 2u is ORed into dirtyMask as it
    // stands.
    script->SetSyncedField(6, script->value, 2u);
    EXPECT_EQ(2u, script->dirtyMask);
    EXPECT_EQ(6, script->value);

    script->ClearDirty();
    // A typed null is needed, because a bare nullptr would make the template deduce two different
    // types for T.
    Tarnix::String* none = nullptr;
    script->SetSyncedField(none, script->throwIn, 8u);
    EXPECT_EQ(0u, script->dirtyMask) << "null over null";
    script->SetSyncedField(Tarnix::String::New("a"), script->throwIn, 8u);
    script->ClearDirty();
    // When the two pointers differ, SameValue falls back to Equals, so a second text "a" counts as
    // no change.
    script->SetSyncedField(Tarnix::String::New("a"), script->throwIn, 8u);
    EXPECT_EQ(0u, script->dirtyMask) << "texts compare by value";
    // A null value is tested before Equals would be called on it, so clearing a field takes the
    // pointer comparison alone.
    script->SetSyncedField(none, script->throwIn, 8u);
    EXPECT_EQ(8u, script->dirtyMask) << "null over a value";
    EXPECT_EQ(nullptr, script->throwIn);
}

TEST_F(NetworkScripts, ObjectFieldsFollowObjectIds)
{
    ProbeScript* script = ScriptOf(NewNetworked("holder"));
    GameObject* first = NewNetworked("first")->GetGameObject();
    NetworkIdentity* second = NewNetworked("second");
    GameObject* field = nullptr;
    NetObjectId id = NetObjectId::None;

    script->SetSyncedObjectField(first, field, 1u, id);
    EXPECT_EQ(nullptr, field) << "from none to an unspawned object: both id 0";
    EXPECT_EQ(0u, script->dirtyMask);
    EXPECT_EQ(1u, Warnings().size());
    ClearLog();

    // With id 9 against the stored 0 the change is now visible, so only setterBlock can stop the
    // next call.
    second->AssignObjectId(NetObjectId{9});
    script->setterBlock = true;
    script->SetSyncedObjectField(second->GetGameObject(), field, 1u, id);
    EXPECT_EQ(nullptr, field) << "blocked";
    EXPECT_EQ(0u, script->dirtyMask);
    script->setterBlock = false;
    // The same call goes through once the block is lifted, and it updates the field, the stored id
    // and the mask together.
    script->SetSyncedObjectField(second->GetGameObject(), field, 1u, id);
    EXPECT_EQ(second->GetGameObject(), field);
    EXPECT_EQ(9u, id.m_Value);
    EXPECT_EQ(1u, script->dirtyMask);
}

TEST_F(NetworkScripts, TheFirstRegistrationOfAHashWins)
{
    NetworkScript::RegisterCommandInvoker(ProbeScript::StaticClass(), 7, ProbeScript::SetValueInvoker());
    // Same hash, but another kind and another class: the call is ignored without an error, and the
    // lookups below still find the command of ProbeScript.
    NetworkScript::RegisterClientCallInvoker(DerivedProbeScript::StaticClass(), 7, ProbeScript::SetValueInvoker());
    Tarnix::Class* type = nullptr;
    InvokerFunc* function = nullptr;
    EXPECT_TRUE(NetworkScript::LookupCommandInvoker(7, type, function));
    EXPECT_EQ(ProbeScript::StaticClass(), type);
    EXPECT_NE(nullptr, function);
    EXPECT_TRUE(Errors().empty());
    // Both variables still hold the results of the successful lookup, so the nulls checked next
    // show that a failed lookup clears them.
    EXPECT_FALSE(NetworkScript::LookupClientCallInvoker(7, type, function));
    EXPECT_EQ(nullptr, type);
    EXPECT_EQ(nullptr, function);
    EXPECT_EQ(1u, Errors().size()) << "a hash of another kind";
    ClearLog();
    EXPECT_FALSE(NetworkScript::LookupEventInvoker(12345, type, function));
    EXPECT_TRUE(Errors().empty()) << "an unknown hash is only a verbose line";
}

TEST_F(NetworkScripts, RunListChangeWantsTheExactTypeOthersAcceptDerived)
{
    NetworkScript::RegisterCommandInvoker(ProbeScript::StaticClass(), 701, ProbeScript::SetValueInvoker());
    NetworkScript::RegisterListInvoker(ProbeScript::StaticClass(), 702, ProbeScript::SetValueInvoker());
    NetworkScript::RegisterEventInvoker(DerivedProbeScript::StaticClass(), 703, ProbeScript::SetValueInvoker());
    // Zero scripts are asked for, so the object carries just the two added by hand.
    GameObject* object = NewNetworked("derived", 0)->GetGameObject();
    auto* derived = object->AddComponent<DerivedProbeScript>();
    auto* plain = object->AddComponent<ProbeScript>();
    // Each run consumes the argument, so every call gets a fresh reader holding one plain 32-bit
    // 42, the form InvokeSetValue reads.
    auto reader = [] {
        PackedIntWriter* writer = PackedIntWriter::New();
        writer->WriteInt32(42);
        return PackedIntReader::New(writer);
    };
    // 702 belongs to ProbeScript. The derived script is refused although it inherits from that
    // class, while the plain one matches exactly.
    EXPECT_FALSE(derived->RunListChange(702, reader()));
    EXPECT_TRUE(plain->RunListChange(702, reader()));
    EXPECT_TRUE(derived->RunCommand(701, reader()));
    EXPECT_EQ(42, derived->value);
    EXPECT_FALSE(derived->RunClientCall(701, reader())) << "another kind";
    EXPECT_FALSE(plain->RunCommand(99999, reader())) << "not registered";
    // 703 was registered for the derived class, yet the plain script runs it. The invoker casts
    // its target to ProbeScript, which holds for both scripts.
    EXPECT_TRUE(plain->RunEvent(703, reader())) << "events skip the type test";
}

TEST_F(NetworkScripts, ShortNamesAndLabels)
{
    NetworkScript::RegisterCommandInvoker(ProbeScript::StaticClass(), 801, ProbeScript::SetValueInvoker());
    struct Case
    {
        const char* prefix;
        const char* expected;
    };
    // The method is "InvokeSetValue": a prefix anywhere in it drops as many leading characters.
    const Case cases[] = {{"Invoke", "SetValue"}, {"Set", "okeSetValue"}, {"Absent", "InvokeSetValue"}, {"", "InvokeSetValue"}};
    for (const Case& item : cases)
        EXPECT_EQ(item.expected, Tarnix::Utf8Of(NetworkScript::InvokerShortName(801, Tarnix::String::New(item.prefix)))) << item.prefix;
    // 802 has no entry, so the hash itself is printed and the prefix plays no part.
    EXPECT_EQ("802", Tarnix::Utf8Of(NetworkScript::InvokerShortName(802, Tarnix::String::New("Invoke"))));
    EXPECT_EQ("Command:InvokeSetValue", Tarnix::Utf8Of(NetworkScript::InvokerLabel(801)));
    EXPECT_EQ("-5", Tarnix::Utf8Of(NetworkScript::InvokerLabel(-5)));
    // The middle part is the name given to ClassBuilder, NetProbeScript, and not the C++ class
    // name.
    EXPECT_EQ("Command:NetProbeScript:InvokeSetValue", Tarnix::Utf8Of(NetworkScript::DescribeInvoker(801)));
    EXPECT_EQ(nullptr, NetworkScript::DescribeInvoker(802));
}

TEST_F(NetworkScripts, SendsAreRefusedOffTheirSide)
{
    ProbeScript* script = ScriptOf(NewNetworked("sender"));
    PackedIntWriter* writer = PackedIntWriter::New();
    writer->BeginMessage(5);
    script->SendCommandMessage(writer, 0);
    script->SendClientCallMessage(writer, 0);
    script->SendEventMessage(writer, 0);
    EXPECT_EQ(3u, Warnings().size()) << "no player, no server, no active hub";
    EXPECT_TRUE(NetworkingTest::Fake().sent.empty());
    ClearLog();
    // Authority gets the command past the check that refused it above, so it now fails at the
    // missing server connection, which is reported as an error instead of a warning.
    script->GetIdentity()->holdsAuthority = true;
    script->SendCommandMessage(writer, 0);
    EXPECT_EQ(1u, Errors().size()) << "no ready connection to the server";
}
} // namespace NetworkScriptTest
