#pragma once
// TrelmEngine.Networking.SyncedList and its element classes: a list field of a network script
// whose edits on the server go at once, one kind-9 message each (object id, list hash, change
// code, index, element), to the object's ready watchers; a client applies each change to its
// copy and tells the script through the change callback. The whole contents travel in the
// script's own state through WriteAll and ReadReference (a u16 count, then the elements), so a
// list longer than 65,535 elements is refused there. Main thread only.
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/Object.h"

#include <cstdint>

namespace Tarnix
{
class Image;
class String;
template<class T> class List;
}

namespace TrelmEngine
{
namespace Networking
{
class NetworkIdentity;
class NetworkScript;
class PackedIntReader;
class PackedIntWriter;

enum class SyncedListChange : uint8_t
{
    Appended = 0,
    Cleared = 1,
    Inserted = 2,
    Removed = 3,
    RemovedAt = 4,
    Replaced = 5,
    Resent = 6,
};
TARNIX_ENUM(SyncedListChange)

class SyncedListCallback : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(SyncedListCallback, Tarnix::MulticastDelegate)
public:
    void Invoke(SyncedListChange change, int32_t index);
};

// What the element classes share: the binding, the callback and the sending.
class SyncedList : public Tarnix::Object
{
    TARNIX_CLASS(SyncedList, Tarnix::Object)
public:
    static constexpr int32_t kMaxWholeCount = 65535;

    void Bind(NetworkScript* script, int32_t hash);
    SyncedListCallback* GetChangeCallback() { return changeCallback; }
    void SetChangeCallback(SyncedListCallback* callback);
    // The identity whose ready watchers a change goes to, or null (with an error for an unbound
    // list or an owner without an identity; silently off the server).
    NetworkIdentity* SendingIdentity();
    // The framed change in a new writer, sent; a host's callback runs right after.
    void FinishChange(PackedIntWriter* writer, SyncedListChange change, int32_t index);
    void Called(uint8_t code, int32_t index);

    // The typed list of the element class.
    Tarnix::Object* elements;
    NetworkScript* owner;
    int32_t listHash;
    SyncedListCallback* changeCallback;
};

// The operations of one element class over its typed elements.
#define TRELM_SYNCED_LIST_OPERATIONS(Class, T)                                                  \
public:                                                                                         \
    typedef T Element;                                                                          \
    void Ctor();                                                                                \
    static Class* New();                                                                        \
    Tarnix::List<T>* Elements();                                                                \
    virtual void WriteElement(PackedIntWriter* writer, T element);                              \
    virtual T ReadElement(PackedIntReader* reader);                                             \
    int32_t GetCount();                                                                         \
    bool GetIsReadOnly() { return false; }                                                      \
    T GetItem(int32_t index);                                                                   \
    void SetItem(int32_t index, T value);                                                       \
    bool Contains(T value) { return IndexOf(value) >= 0; }                                      \
    int32_t IndexOf(T value);                                                                   \
    void AddLocal(T value);                                                                     \
    void Add(T value);                                                                          \
    void Clear();                                                                               \
    void Insert(int32_t index, T value);                                                        \
    bool Remove(T value);                                                                       \
    void RemoveAt(int32_t index);                                                               \
    void Resend(int32_t index);                                                                 \
    void SendChange(SyncedListChange change, int32_t index, T element);                         \
    void SendChange(SyncedListChange change, int32_t index) { SendChange(change, index, Element{}); } \
    void ApplyChange(PackedIntReader* reader);                                                  \
    /* False (an error, nothing written) past 65,535 elements. */                               \
    static bool WriteAll(PackedIntWriter* writer, Class* list);                                 \
    static void ReadReference(PackedIntReader* reader, Class* list);                            \
    static Class* ReadNew(PackedIntReader* reader);

class SyncedListBool : public SyncedList
{
    TARNIX_CLASS(SyncedListBool, SyncedList)
    TRELM_SYNCED_LIST_OPERATIONS(SyncedListBool, bool)
};

class SyncedListInt : public SyncedList
{
    TARNIX_CLASS(SyncedListInt, SyncedList)
    TRELM_SYNCED_LIST_OPERATIONS(SyncedListInt, int32_t)
};

class SyncedListUInt : public SyncedList
{
    TARNIX_CLASS(SyncedListUInt, SyncedList)
    TRELM_SYNCED_LIST_OPERATIONS(SyncedListUInt, uint32_t)
};

class SyncedListFloat : public SyncedList
{
    TARNIX_CLASS(SyncedListFloat, SyncedList)
    TRELM_SYNCED_LIST_OPERATIONS(SyncedListFloat, float)
};

class SyncedListString : public SyncedList
{
    TARNIX_CLASS(SyncedListString, SyncedList)
    TRELM_SYNCED_LIST_OPERATIONS(SyncedListString, Tarnix::String*)
};

#undef TRELM_SYNCED_LIST_OPERATIONS

void RegisterSyncedListClasses(Tarnix::Image* image);
void RegisterSyncedLists(Tarnix::Image* image);
} // namespace Networking
} // namespace TrelmEngine
