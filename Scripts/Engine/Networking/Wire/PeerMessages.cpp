/*
 * Turns the host-migration and script-channel bodies into bytes and back, and registers their
 * classes with the script runtime. Each ReadFrom takes its fields in exactly the order the
 * matching WriteTo puts them, and no field tags are written, so the two halves of a pair must
 * change together. Rosters nest: PeerRosterMessage hands its own reader or writer to each
 * PeerRecordMessage, which goes on where the last one stopped. A count from the wire is first
 * checked against the bytes left, then sizes the array, which is then filled. Object references
 * are stored through Tarnix::Collector::Store, numbers and flags by plain assignment.
 */
#include "Scripts/Engine/Networking/Wire/PeerMessages.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Networking/Wire/PackedIntReader.h"
#include "Scripts/Engine/Networking/Wire/PackedIntWriter.h"
#include "Scripts/Engine/Networking/Wire/WireObjects.h"

#include <new>
#include <string>

namespace TrelmEngine
{
namespace Networking
{
namespace
{
// Turns a null answer from A::New into std::bad_alloc, so the readers below use the array without
// a check of their own.
template<class A>
A* NewArray(int32_t count)
{
    A* array = A::New(count);
    if (array == nullptr)
        throw std::bad_alloc();
    return array;
}
} // namespace

void PeerPlayerOwnerMessage::ReadFrom(PackedIntReader* reader)
{
    // Connection ids are signed but travel as their unsigned 32-bit pattern: -1 is written as
    // 4,294,967,295 and the cast back gives -1 again.
    ownerConnectionId = static_cast<int32_t>(reader->ReadPackedUInt32());
    objectId = reader->ReadObjectId();
    ownerFlag = reader->ReadBool();
}

void PeerPlayerOwnerMessage::WriteTo(PackedIntWriter* writer)
{
    writer->WritePackedUInt32(static_cast<uint32_t>(ownerConnectionId));
    writer->WriteObjectId(objectId);
    writer->WriteBool(ownerFlag);
}

// The scalars are overwritten as they are read, while players is replaced only after the last
// entry. A read that throws midway therefore leaves new scalars beside the old array.
void PeerRecordMessage::ReadFrom(PackedIntReader* reader)
{
    peerConnectionId = static_cast<int32_t>(reader->ReadPackedUInt32());
    Tarnix::Collector::Store(&peerAddress, reader->ReadText());
    peerPort = static_cast<int32_t>(reader->ReadPackedUInt32());
    isHostPeer = reader->ReadBool();
    isRecipient = reader->ReadBool();
    const uint32_t count = reader->ReadPackedUInt32();
    // A roster makes a new record per entry, so keeping the old players shows only when one record
    // object is read into more than once.
    if (count == 0)
        return;
    // Must come before the allocation, as count can be anything up to 4,294,967,295. It is a lower
    // bound only: an entry takes at least two bytes, so with 60 bytes left a count of 50 passes
    // here and the reader fails later, inside the loop. A count that passes also fits the int32_t
    // cast below.
    reader->RequireRemaining(count);
    auto* read = NewArray<Tarnix::ArrayOf<PeerPlayerEntry>>(static_cast<int32_t>(count));
    for (uint32_t i = 0; i < count; ++i)
    {
        // Entries are value types lying inside the array, so the reference fills the element in
        // place.
        PeerPlayerEntry& entry = read->Data()[i];
        entry.objectId = reader->ReadObjectId();
        // Keeps the low 16 bits, which undoes the sign extension in WriteTo: 4,294,967,295 becomes
        // -1.
        entry.playerNumber = static_cast<int16_t>(reader->ReadPackedUInt32());
    }
    Tarnix::Collector::Store(&players, read);
}

void PeerRecordMessage::WriteTo(PackedIntWriter* writer)
{
    writer->WritePackedUInt32(static_cast<uint32_t>(peerConnectionId));
    writer->WriteText(peerAddress);
    writer->WritePackedUInt32(static_cast<uint32_t>(peerPort));
    writer->WriteBool(isHostPeer);
    writer->WriteBool(isRecipient);
    // Null and empty arrays give the same bytes, so the receiver cannot tell them apart.
    if (players == nullptr)
        return writer->WritePackedUInt32(0);
    writer->WritePackedUInt32(static_cast<uint32_t>(players->GetLength()));
    for (const PeerPlayerEntry& entry : *players)
    {
        writer->WriteObjectId(entry.objectId);
        writer->WritePackedUInt32(static_cast<uint32_t>(static_cast<int32_t>(entry.playerNumber)));
    }
}

// The players are left out. Connection 3 with address "a" and port 7777 gives "PeerRecord
// connection 3 address a port 7777 host True recipient False" for a host that is not the
// recipient.
Tarnix::String* PeerRecordMessage::ToString()
{
    const std::string text = "PeerRecord connection " + std::to_string(peerConnectionId) + " address " + Tarnix::Utf8Of(peerAddress) + " port " +
                             std::to_string(peerPort) + " host " + (isHostPeer ? "True" : "False") + " recipient " + (isRecipient ? "True" : "False");
    return Tarnix::String::New(text.c_str());
}

void PeerRosterMessage::ReadFrom(PackedIntReader* reader)
{
    recipientConnectionId = static_cast<int32_t>(reader->ReadPackedUInt32());
    // The 16-bit count caps the array at 65,535 slots. Unlike the players of a record, a count of
    // 0 here stores a new, empty array.
    const uint16_t count = reader->ReadUInt16();
    reader->RequireRemaining(count);
    auto* records = NewArray<Tarnix::ArrayOf<PeerRecordMessage*>>(count);
    // Attached before it is filled, so each record is reachable from this message as soon as it is
    // stored. If a record fails to read, peerRecords keeps the partly filled array.
    Tarnix::Collector::Store(&peerRecords, records);
    for (int32_t i = 0; i < count; ++i)
    {
        PeerRecordMessage* record = WireObjects::NewOf<PeerRecordMessage>();
        // Stored before it reads itself, since the record's ReadFrom makes further objects in
        // turn.
        Tarnix::Collector::Store(&records->Data()[i], record);
        record->ReadFrom(reader);
    }
}

void PeerRosterMessage::WriteTo(PackedIntWriter* writer)
{
    writer->WritePackedUInt32(static_cast<uint32_t>(recipientConnectionId));
    // Senders always fill the records; a null array is written as none.
    const int32_t count = peerRecords != nullptr ? peerRecords->GetLength() : 0;
    writer->WriteUInt16(static_cast<uint16_t>(count));
    // Every slot must hold a record by now: each one is called without a null test.
    for (int32_t i = 0; i < count; ++i)
        (*peerRecords)[i]->WriteTo(writer);
}

void PlayerReclaimMessage::ReadFrom(PackedIntReader* reader)
{
    formerConnectionId = static_cast<int32_t>(reader->ReadPackedUInt32());
    playerNumber = static_cast<int16_t>(reader->ReadPackedUInt32());
    objectId = reader->ReadObjectId();
    Tarnix::Collector::Store(&extraBytes, reader->ReadSizedBytes());
    extraSize = extraBytes->GetLength();
}

void PlayerReclaimMessage::WriteTo(PackedIntWriter* writer)
{
    writer->WritePackedUInt32(static_cast<uint32_t>(formerConnectionId));
    writer->WritePackedUInt32(static_cast<uint32_t>(static_cast<int32_t>(playerNumber)));
    writer->WriteObjectId(objectId);
    // extraSize, not the array's length, decides how much goes out: a 256-byte buffer with
    // extraSize 10 sends ten bytes.
    writer->WriteSizedBytes(extraBytes, extraSize);
}

void ScriptChannelsMessage::ReadFrom(PackedIntReader* reader)
{
    const uint16_t count = reader->ReadUInt16();
    reader->RequireRemaining(count);
    auto* read = NewArray<Tarnix::ArrayOf<ScriptChannelEntry>>(count);
    Tarnix::Collector::Store(&entries, read);
    for (int32_t i = 0; i < count; ++i)
    {
        // The name is an object reference inside a value-type element, so it goes through the
        // collector; the channel is a plain byte and does not.
        ScriptChannelEntry& entry = read->Data()[i];
        Tarnix::Collector::Store(&entry.scriptName, reader->ReadText());
        entry.channel = reader->ReadByte();
    }
}

void ScriptChannelsMessage::WriteTo(PackedIntWriter* writer)
{
    // A null array is sent as 0 entries and reads back as an empty array, not as null.
    const int32_t count = entries != nullptr ? entries->GetLength() : 0;
    writer->WriteUInt16(static_cast<uint16_t>(count));
    for (int32_t i = 0; i < count; ++i)
    {
        writer->WriteText((*entries)[i].scriptName);
        writer->WriteByte((*entries)[i].channel);
    }
}

// The strings are the names the runtime registers, so renaming a C++ member alone does not change
// them. Registration order is not wire order: PeerRosterMessage lists peerRecords first, yet
// recipientConnectionId is sent first.
void RegisterPeerMessages(Tarnix::Image* image)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    const char* const ns = WireObjects::kNamespace;
    ClassBuilder<PeerPlayerEntry>(image, ns, "PeerPlayerEntry", kValueType)
        .ClassAttribute(WireObjects::Deprecated{})
        .Field("objectId", &PeerPlayerEntry::objectId)
        .Field("playerNumber", &PeerPlayerEntry::playerNumber);
    ClassBuilder<ScriptChannelEntry>(image, ns, "ScriptChannelEntry", kValueType)
        .ClassAttribute(WireObjects::Deprecated{})
        .Field("scriptName", &ScriptChannelEntry::scriptName)
        .Field("channel", &ScriptChannelEntry::channel);
    typedef PeerPlayerOwnerMessage O;
    ClassBuilder<O>(image, ns, "PeerPlayerOwnerMessage")
        .ClassAttribute(WireObjects::Deprecated{})
        .Field("ownerConnectionId", &O::ownerConnectionId)
        .Field("objectId", &O::objectId)
        .Field("ownerFlag", &O::ownerFlag)
        .Method("ReadFrom", &O::ReadFrom, kOverride)
        .Method("WriteTo", &O::WriteTo, kOverride);
    typedef PeerRecordMessage P;
    ClassBuilder<P>(image, ns, "PeerRecordMessage")
        .ClassAttribute(WireObjects::Deprecated{})
        .Field("peerConnectionId", &P::peerConnectionId)
        .Field("peerAddress", &P::peerAddress)
        .Field("peerPort", &P::peerPort)
        .Field("isHostPeer", &P::isHostPeer)
        .Field("isRecipient", &P::isRecipient)
        .Field("players", &P::players)
        .Method("ReadFrom", &P::ReadFrom, kOverride)
        .Method("WriteTo", &P::WriteTo, kOverride)
        .Method("ToString", &P::ToString, kOverride);
    typedef PeerRosterMessage R;
    ClassBuilder<R>(image, ns, "PeerRosterMessage")
        .ClassAttribute(WireObjects::Deprecated{})
        .Field("peerRecords", &R::peerRecords)
        .Field("recipientConnectionId", &R::recipientConnectionId)
        .Method("ReadFrom", &R::ReadFrom, kOverride)
        .Method("WriteTo", &R::WriteTo, kOverride);
    typedef PlayerReclaimMessage C;
    ClassBuilder<C>(image, ns, "PlayerReclaimMessage")
        .ClassAttribute(WireObjects::Deprecated{})
        .Field("formerConnectionId", &C::formerConnectionId)
        .Field("playerNumber", &C::playerNumber)
        .Field("objectId", &C::objectId)
        .Field("extraSize", &C::extraSize)
        .Field("extraBytes", &C::extraBytes)
        .Method("ReadFrom", &C::ReadFrom, kOverride)
        .Method("WriteTo", &C::WriteTo, kOverride);
    typedef ScriptChannelsMessage S;
    ClassBuilder<S>(image, ns, "ScriptChannelsMessage")
        .ClassAttribute(WireObjects::Deprecated{})
        .Field("entries", &S::entries)
        .Method("ReadFrom", &S::ReadFrom, kOverride)
        .Method("WriteTo", &S::WriteTo, kOverride);
}
} // namespace Networking
} // namespace TrelmEngine
