/*
 * Sends each server edit of a typed list to the peers watching the owning object, and applies such
 * changes on the receiving side. The shared logic sits in the Ops template; a macro gives every
 * element class thin members that forward to it, and the classes differ in how one element is
 * written and read. An edit changes the local list first, then SendChange asks SendingIdentity
 * whether to send, builds the message and passes it to FinishChange. ApplyChange reads the fields
 * in the order SendChange writes them, so the two must change together. Bind has to come before
 * any edit that should be sent; AddLocal sends nothing.
 */
#include "Scripts/Engine/Networking/Objects/SyncedList.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Networking/Objects/NetworkIdentity.h"
#include "Scripts/Engine/Networking/Objects/NetworkScript.h"
#include "Scripts/Engine/Networking/Peers/ServerHub.h"
#include "Scripts/Engine/Networking/Transport/NetLog.h"
#include "Scripts/Engine/Networking/Wire/NetMessageKind.h"
#include "Scripts/Engine/Networking/Wire/PackedIntReader.h"
#include "Scripts/Engine/Networking/Wire/PackedIntWriter.h"
#include "Scripts/Engine/Networking/Wire/WireObjects.h"

#include <cmath>
#include <string_view>

namespace TrelmEngine
{
namespace Networking
{
namespace
{
constexpr const char* kUnbound = "A synced list edit without a live owning script sends nothing";
constexpr const char* kNoIdentity = "A synced list's owner has no NetworkIdentity; the edit sends nothing";
// WriteAll appends the element count, so the text ends in a colon and a space.
constexpr const char* kTooLong = "A synced list of more than 65,535 elements cannot be written whole: ";

// The element types' equality: values, floats equal or both NaN, texts by characters (null
// equals only null).
bool Same(bool a, bool b)
{
    return a == b;
}
bool Same(int32_t a, int32_t b)
{
    return a == b;
}
bool Same(uint32_t a, uint32_t b)
{
    return a == b;
}
bool Same(float a, float b)
{
    // NaN is unequal to itself, so without the second test IndexOf could not find a NaN, and
    // setting NaN over NaN would send a change each time. +0 and -0 count as equal.
    return a == b || (std::isnan(a) && std::isnan(b));
}
bool Same(Tarnix::String* a, Tarnix::String* b)
{
    // With at least one null, comparing the pointers is true only when both are null. This also
    // keeps the character comparison below from touching a null text.
    if (a == nullptr || b == nullptr)
        return a == b;
    return std::u16string_view(a->GetChars(), a->GetLength()) == std::u16string_view(b->GetChars(), b->GetLength());
}

// Writes one element in place. Text elements are object references and have to go in through the
// collector's store; plain values are assigned. The choice is made at compile time from the
// element type.
template<class T>
void Store(Tarnix::List<T>* list, int32_t index, T value)
{
    if constexpr (std::is_pointer_v<T>)
        Tarnix::Collector::StoreReference(&(*list)[index], value);
    else
        (*list)[index] = value;
}

// The operations every element class shares, over its typed list.
template<class L>
struct Ops
{
    typedef typename L::Element T;

    // Searches from the front and returns the first element that Same accepts, or -1. In {3, 5, 3}
    // the value 3 gives 0. Remove and ApplyChange both rely on this, so the two sides take out the
    // same element as long as their lists agree.
    static int32_t IndexOf(L* list, T value)
    {
        Tarnix::List<T>* elements = list->Elements();
        for (int32_t i = 0; i < elements->Count(); ++i)
            if (Same((*elements)[i], value))
                return i;
        return -1;
    }

    static void SendChange(L* list, SyncedListChange change, int32_t index, T element)
    {
        // Asked before a writer is made: on a client, or for a list without an owner, the edit
        // stays local and no message is built.
        NetworkIdentity* identity = list->SendingIdentity();
        if (identity == nullptr)
            return;
        PackedIntWriter* writer = PackedIntWriter::New();
        writer->BeginMessage(NetMessageKind::ListChange);
        writer->WriteObjectId(identity->objectId);
        // The cast keeps the bits of a negative hash; it only takes more packed bytes.
        writer->WritePackedUInt32(static_cast<uint32_t>(list->listHash));
        writer->WriteByte(static_cast<uint8_t>(change));
        writer->WritePackedUInt32(static_cast<uint32_t>(index));
        // An element is written for every kind of change, even where it has no meaning, because
        // ApplyChange reads one whatever the code is. Clearing an int list therefore sends code 1,
        // index 0 and element 0.
        list->WriteElement(writer, element);
        writer->EndMessage();
        list->FinishChange(writer, change, index);
    }

    static void SetItem(L* list, int32_t index, T value)
    {
        Tarnix::List<T>* elements = list->Elements();
        const T current = (*elements)[index];
        // Worked out before the store, while the old value is still in place.
        bool changed = !Same(current, value);
        if constexpr (std::is_pointer_v<T>)
        {
            // Null over null neither stores nor sends.
            if (current == nullptr && value == nullptr)
                return;
        }
        // The store happens even for an equal value, so the list ends up holding the very object
        // or bit pattern it was given, such as -0 over +0. Only a real difference is sent: 7 over
        // 7 sends nothing, 8 over 7 sends Replaced.
        Store(elements, index, value);
        if (changed)
            SendChange(list, SyncedListChange::Replaced, index, value);
    }

    // Applies one received change. It works on the typed list directly instead of through Add,
    // Insert or Clear, so applying a change does not send another. The reader must already stand
    // at the change code, past the object id and the list hash.
    static void ApplyChange(L* list, PackedIntReader* reader)
    {
        const uint8_t code = reader->ReadByte();
        const int32_t index = static_cast<int32_t>(reader->ReadPackedUInt32());
        // Read before the switch for all codes, so the reader ends up after this change even when
        // the element is not used, as for Cleared and RemovedAt.
        const T element = list->ReadElement(reader);
        Tarnix::List<T>* elements = list->Elements();
        switch (code)
        {
        case 0: elements->Add(element); break;
        case 1: elements->Clear(); break;
        case 2: elements->Insert(index, element); break;
        // Removal goes by value: the sender puts 0 as the index, and the first equal element is
        // taken out. If none is equal, the list stays as it is.
        case 3:
            if (const int32_t at = IndexOf(list, element); at >= 0)
                elements->RemoveAt(at);
            break;
        case 4: elements->RemoveAt(index); break;
        // Replaced and Resent are handled alike: the element is stored without comparing it to the
        // old one.
        case 5:
        case 6: Store(elements, index, element); break;
        default: break;
        }
        // Runs after the list has changed, so the callback sees the new contents. An unknown code
        // leaves the list alone but is still reported.
        list->Called(code, index);
    }

    static bool WriteAll(PackedIntWriter* writer, L* list)
    {
        Tarnix::List<T>* elements = list->Elements();
        // Tested before anything is written, so a refused list leaves the writer untouched. 65,535
        // elements pass and 65,536 are refused. The result tells the caller whether a count and
        // elements follow in the writer.
        if (elements->Count() > SyncedList::kMaxWholeCount)
        {
            NetLog::Error(kTooLong + std::to_string(elements->Count()));
            return false;
        }
        writer->WriteUInt16(static_cast<uint16_t>(elements->Count()));
        for (int32_t i = 0; i < elements->Count(); ++i)
            list->WriteElement(writer, (*elements)[i]);
        return true;
    }

    // Refills an existing list from the bytes WriteAll wrote, keeping its owner, hash and
    // callback. No change callback runs per element.
    static void ReadReference(PackedIntReader* reader, L* list)
    {
        const uint16_t count = reader->ReadUInt16();
        // This is the sending Clear. On a bound list on a server it sends one Cleared message, on
        // a client it sends nothing, and on a list without an owner it logs an error before the
        // filling goes on. The elements after it go in through AddLocal and send nothing.
        list->Clear();
        for (uint16_t i = 0; i < count; ++i)
            list->AddLocal(list->ReadElement(reader));
    }

    // Builds a new list from the same bytes. The result has no owner, hash or callback, so Bind
    // must follow before its edits can be sent. The list starts empty, so no Clear is needed.
    static L* ReadNew(PackedIntReader* reader)
    {
        const uint16_t count = reader->ReadUInt16();
        L* list = L::New();
        for (uint16_t i = 0; i < count; ++i)
            list->AddLocal(list->ReadElement(reader));
        return list;
    }
};
} // namespace

void SyncedListCallback::Invoke(SyncedListChange change, int32_t index)
{
    // The arguments are passed as addresses, in the order of the delegate's parameters. They point
    // at this call's own parameters and are valid only until it returns.
    void* arguments[] = {&change, &index};
    MulticastDelegate::Invoke(arguments, nullptr);
}

// Sets where later edits go and under which hash. The elements and the callback are left alone, so
// a list can be filled with AddLocal before it is bound.
void SyncedList::Bind(NetworkScript* script, int32_t hash)
{
    Tarnix::Collector::Store(&owner, script);
    listHash = hash;
}

void SyncedList::SetChangeCallback(SyncedListCallback* callback)
{
    Tarnix::Collector::Store(&changeCallback, callback);
}

NetworkIdentity* SyncedList::SendingIdentity()
{
    // The engine object's own conversion decides whether the script is still live. It has to come
    // first, since the lines below go through the owner.
    if (!TrelmEngine::Object::op_Implicit(owner))
    {
        NetLog::Error(kUnbound);
        return nullptr;
    }
    // Looked up again for each edit; nothing is kept between calls.
    NetworkIdentity* identity = owner->GetGameObject()->GetComponent<NetworkIdentity>();
    if (!TrelmEngine::Object::op_Implicit(identity))
    {
        NetLog::Error(kNoIdentity);
        return nullptr;
    }
    // Off the server this is null without a message, so a client may edit its copy; the edit stays
    // there until a change from the server overrides it.
    return identity->GetRunsOnServer() ? identity : nullptr;
}

// SendChange calls this only after SendingIdentity returned an identity, so the owner was found
// live and running on a server. The owner is used here without a new test before the send.
void SyncedList::FinishChange(PackedIntWriter* writer, SyncedListChange change, int32_t index)
{
    ServerHub::SendWriterToReadyPeers(owner->GetGameObject(), writer, owner->SendChannel());
    // A host's own client receives no list changes: its callback runs here.
    if (TrelmEngine::Object::op_Implicit(owner) && owner->GetRunsOnServer() && owner->GetRunsOnClient() && changeCallback != nullptr)
        changeCallback->Invoke(change, index);
}

// Passes a received code on as it came. The enum's underlying type is uint8_t, so any byte
// converts, and a callback must be ready for values without a name, such as 9.
void SyncedList::Called(uint8_t code, int32_t index)
{
    if (changeCallback != nullptr)
        changeCallback->Invoke(static_cast<SyncedListChange>(code), index);
}

// The members of one element class. Ctor makes the typed list that Elements() casts back without a
// check, so an object must go through New or Ctor before use. Each edit changes the list first and
// sends afterwards: Add sends Count() - 1, which is 1 for the second element. Remove sends the
// value with index 0, as the receiver searches for it, and sends nothing if the value is absent.
// Clear and RemoveAt send a default element. Resend sends the current element without comparing.
#define TRELM_SYNCED_LIST_DEFINITIONS(Class)                                                                                    \
    void Class::Ctor() { Tarnix::Collector::StoreReference(&elements, NetLog::Made(Tarnix::List<Element>::New())); }            \
    Class* Class::New()                                                                                                         \
    {                                                                                                                           \
        Class* list = WireObjects::NewOf<Class>();                                                                              \
        list->Ctor();                                                                                                           \
        return list;                                                                                                            \
    }                                                                                                                           \
    Tarnix::List<Class::Element>* Class::Elements() { return static_cast<Tarnix::List<Element>*>(elements); }                  \
    int32_t Class::GetCount() { return Elements()->Count(); }                                                                  \
    Class::Element Class::GetItem(int32_t index) { return (*Elements())[index]; }                                             \
    void Class::SetItem(int32_t index, Element value) { Ops<Class>::SetItem(this, index, value); }                             \
    int32_t Class::IndexOf(Element value) { return Ops<Class>::IndexOf(this, value); }                                         \
    void Class::AddLocal(Element value) { Elements()->Add(value); }                                                            \
    void Class::Add(Element value)                                                                                             \
    {                                                                                                                           \
        Elements()->Add(value);                                                                                                 \
        SendChange(SyncedListChange::Appended, Elements()->Count() - 1, value);                                                \
    }                                                                                                                           \
    void Class::Clear()                                                                                                         \
    {                                                                                                                           \
        Elements()->Clear();                                                                                                    \
        SendChange(SyncedListChange::Cleared, 0);                                                                               \
    }                                                                                                                           \
    void Class::Insert(int32_t index, Element value)                                                                           \
    {                                                                                                                           \
        Elements()->Insert(index, value);                                                                                       \
        SendChange(SyncedListChange::Inserted, index, value);                                                                   \
    }                                                                                                                           \
    bool Class::Remove(Element value)                                                                                           \
    {                                                                                                                           \
        const int32_t at = IndexOf(value);                                                                                      \
        if (at < 0)                                                                                                             \
            return false;                                                                                                       \
        Elements()->RemoveAt(at);                                                                                               \
        SendChange(SyncedListChange::Removed, 0, value);                                                                        \
        return true;                                                                                                            \
    }                                                                                                                           \
    void Class::RemoveAt(int32_t index)                                                                                         \
    {                                                                                                                           \
        Elements()->RemoveAt(index);                                                                                            \
        SendChange(SyncedListChange::RemovedAt, index);                                                                         \
    }                                                                                                                           \
    void Class::Resend(int32_t index) { SendChange(SyncedListChange::Resent, index, (*Elements())[index]); }                   \
    void Class::SendChange(SyncedListChange change, int32_t index, Element element) { Ops<Class>::SendChange(this, change, index, element); } \
    void Class::ApplyChange(PackedIntReader* reader) { Ops<Class>::ApplyChange(this, reader); }                                \
    bool Class::WriteAll(PackedIntWriter* writer, Class* list) { return Ops<Class>::WriteAll(writer, list); }                  \
    void Class::ReadReference(PackedIntReader* reader, Class* list) { Ops<Class>::ReadReference(reader, list); }               \
    Class* Class::ReadNew(PackedIntReader* reader) { return Ops<Class>::ReadNew(reader); }

// The element types must match those given to the operations macro in the header. Only
// WriteElement and ReadElement are left to define by hand for each class.
TRELM_SYNCED_LIST_DEFINITIONS(SyncedListBool)
TRELM_SYNCED_LIST_DEFINITIONS(SyncedListInt)
TRELM_SYNCED_LIST_DEFINITIONS(SyncedListUInt)
TRELM_SYNCED_LIST_DEFINITIONS(SyncedListFloat)
TRELM_SYNCED_LIST_DEFINITIONS(SyncedListString)
#undef TRELM_SYNCED_LIST_DEFINITIONS

void SyncedListBool::WriteElement(PackedIntWriter* writer, bool element)
{
    writer->WriteBool(element);
}
bool SyncedListBool::ReadElement(PackedIntReader* reader)
{
    return reader->ReadBool();
}
void SyncedListInt::WriteElement(PackedIntWriter* writer, int32_t element)
{
    // The cast keeps the bits, so small non-negative values stay short, while -1 becomes
    // 0xFFFFFFFF and takes five packed bytes.
    writer->WritePackedUInt32(static_cast<uint32_t>(element));
}
int32_t SyncedListInt::ReadElement(PackedIntReader* reader)
{
    // The cast back restores the sign: 0xFFFFFFFF is read as -1.
    return static_cast<int32_t>(reader->ReadPackedUInt32());
}
void SyncedListUInt::WriteElement(PackedIntWriter* writer, uint32_t element)
{
    writer->WritePackedUInt32(element);
}
uint32_t SyncedListUInt::ReadElement(PackedIntReader* reader)
{
    return reader->ReadPackedUInt32();
}
void SyncedListFloat::WriteElement(PackedIntWriter* writer, float element)
{
    writer->WriteFloat(element);
}
float SyncedListFloat::ReadElement(PackedIntReader* reader)
{
    return reader->ReadFloat();
}
void SyncedListString::WriteElement(PackedIntWriter* writer, Tarnix::String* element)
{
    // A null text and an empty one give the same two zero bytes, so the reader cannot tell them
    // apart, although Same does.
    writer->WriteText(element);
}
Tarnix::String* SyncedListString::ReadElement(PackedIntReader* reader)
{
    return reader->ReadText();
}

// The first of two steps: it declares the classes, the base before the classes derived from it.
// RegisterSyncedLists adds the members afterwards.
void RegisterSyncedListClasses(Tarnix::Image* image)
{
    using namespace Tarnix;
    const char* const ns = WireObjects::kNamespace;
    ClassBuilder<SyncedListChange>(image, ns, "SyncedListChange");
    ClassBuilder<SyncedListCallback>(image, ns, "SyncedListCallback").ClassAttribute(WireObjects::Deprecated{});
    ClassBuilder<SyncedList>(image, ns, "SyncedList", TypeAttributes::Public | TypeAttributes::Abstract);
    ClassBuilder<SyncedListBool>(image, ns, "SyncedListBool");
    ClassBuilder<SyncedListInt>(image, ns, "SyncedListInt");
    ClassBuilder<SyncedListUInt>(image, ns, "SyncedListUInt");
    ClassBuilder<SyncedListFloat>(image, ns, "SyncedListFloat");
    ClassBuilder<SyncedListString>(image, ns, "SyncedListString");
}

namespace
{
// Adds the members of one element class, which have the same names in all of them. What the base
// class holds is registered once, in RegisterSyncedLists. The attribute at the end of the chain
// belongs to ReadNew, the method just before it, so a new method must not go between the two.
template<class L>
void RegisterElementClass()
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    ClassBuilder<L>::Extend(L::StaticClass())
        .ClassAttribute(WireObjects::Deprecated{})
        .template Constructor<&L::Ctor>()
        .Method("WriteElement", &L::WriteElement, kOverride)
        .Method("ReadElement", &L::ReadElement, kOverride)
        .Method("get_count", &L::GetCount, kAccessor)
        .Method("get_isReadOnly", &L::GetIsReadOnly, kAccessor)
        .Method("get_Item", &L::GetItem, kAccessor)
        .Method("set_Item", &L::SetItem, kAccessor)
        .Method("Contains", &L::Contains)
        .Method("IndexOf", &L::IndexOf)
        .Method("AddLocal", &L::AddLocal)
        .Method("Add", &L::Add)
        .Method("Clear", &L::Clear)
        .Method("Insert", &L::Insert)
        .Method("Remove", &L::Remove)
        .Method("RemoveAt", &L::RemoveAt)
        .Method("Resend", &L::Resend)
        .Method("ApplyChange", &L::ApplyChange)
        .Method("WriteAll", &L::WriteAll)
        .Method("ReadReference", &L::ReadReference)
        .Method("ReadNew", &L::ReadNew)
        .MemberAttribute([] { return ObsoleteAttribute::New("ReadReference is now used instead"); });
}
} // namespace

void RegisterSyncedLists(Tarnix::Image* /*image*/)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    // The fields, Bind and the callback accessors belong to the base and are registered on it
    // alone.
    ClassBuilder<SyncedList>::Extend(SyncedList::StaticClass())
        .ClassAttribute(WireObjects::Deprecated{})
        .Field("elements", &SyncedList::elements, FieldAttributes::Private)
        .Field("owner", &SyncedList::owner, FieldAttributes::Private)
        .Field("listHash", &SyncedList::listHash, FieldAttributes::Private)
        .Field("changeCallback", &SyncedList::changeCallback, FieldAttributes::Private)
        .Method("Bind", &SyncedList::Bind)
        .Method("get_changeCallback", &SyncedList::GetChangeCallback, kAccessor)
        .Method("set_changeCallback", &SyncedList::SetChangeCallback, kAccessor);
    // A new element class needs a line here, one in RegisterSyncedListClasses and one expansion of
    // the definitions macro.
    RegisterElementClass<SyncedListBool>();
    RegisterElementClass<SyncedListInt>();
    RegisterElementClass<SyncedListUInt>();
    RegisterElementClass<SyncedListFloat>();
    RegisterElementClass<SyncedListString>();
}
} // namespace Networking
} // namespace TrelmEngine
