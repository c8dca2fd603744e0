#pragma once
// TrelmEngine.Networking.NetworkScript: the base of every script that takes part in networking.
// It reads its object's NetworkIdentity, keeps the dirty mask of its synchronised fields, sends
// the invocation messages script code has written (commands, client calls, targeted calls,
// events) and holds the process-wide invoker registry: hash -> (kind, script class, function),
// where the first registration of a hash wins. The identity calls the virtual operations.
// Main thread only; the registry is shared without a lock.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/Dictionary.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Networking/Wire/NetIds.h"

#include <cstdint>
#include <string>
#include <type_traits>

namespace Tarnix
{
class Class;
class Image;
class String;
template<class T> class List;
}

namespace TrelmEngine
{
namespace Networking
{
class NetworkIdentity;
class PackedIntReader;
class PackedIntWriter;
class PeerConnection;

enum class InvokerKind : int32_t
{
    Command = 0,
    ClientCall = 1,
    Event = 2,
    ListChange = 3,
};
TARNIX_ENUM(InvokerKind)

class NetworkScript;

// Reads an invocation's arguments and runs the target's method.
class InvokerFunc : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(InvokerFunc, Tarnix::MulticastDelegate)
public:
    void Invoke(NetworkScript* target, PackedIntReader* reader);
    // The method it calls (its last one when combined).
    const char* MethodName() const;
};

// Declared for scripts that keep one; the package never makes or calls it.
class SecondaryInvokerFunc : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(SecondaryInvokerFunc, Tarnix::MulticastDelegate)
public:
    void Invoke(Tarnix::Object* first, Tarnix::Object* second);
};

class InvokerEntry : public Tarnix::Object
{
    TARNIX_CLASS(InvokerEntry, Tarnix::Object)
public:
    static InvokerEntry* New(InvokerKind kind, Tarnix::Class* scriptType, InvokerFunc* function);
    // "<kind>:<script type>:<method>".
    Tarnix::String* Describe();

    InvokerKind kind;
    Tarnix::Class* scriptType;
    InvokerFunc* function;
};

class NetworkScript : public MonoBehaviour
{
    TARNIX_CLASS(NetworkScript, MonoBehaviour)
public:
    typedef Tarnix::Dictionary<int32_t, InvokerEntry*> InvokerMap;
    // Between the parts of Describe and InvokerLabel.
    static constexpr const char* kSeparator = ":";

    // The virtual operations, in their slot order.
    virtual bool RunCommand(int32_t hash, PackedIntReader* reader);
    virtual bool RunClientCall(int32_t hash, PackedIntReader* reader);
    virtual bool RunEvent(int32_t hash, PackedIntReader* reader);
    virtual bool RunListChange(int32_t hash, PackedIntReader* reader);
    // An update writes a packed 0 and answers false (nothing of the script's to send).
    virtual bool WriteState(PackedIntWriter* writer, bool initial);
    virtual void ReadState(PackedIntReader* reader, bool initial);
    virtual void BeforeClientStart() {}
    virtual void OnObjectDestroyed() {}
    virtual void OnServerStarted() {}
    virtual void OnClientStarted() {}
    virtual void OnOwnPlayerStarted() {}
    virtual void OnAuthorityGained() {}
    virtual void OnAuthorityLost() {}
    // Adds the connections that are to watch the object; false: the script does not choose.
    virtual bool CollectWatchers(Tarnix::List<PeerConnection*>* watchers, bool initial);
    virtual void OnHostVisibility(bool /*visible*/) {}
    virtual bool AcceptsWatcher(PeerConnection* /*connection*/) { return true; }
    // The class's NetScriptSettingsAttribute when it carries one, else 0 and 0.1 seconds.
    virtual int32_t SendChannel();
    virtual float SendInterval();

    // Null (with an error) when the game object has no NetworkIdentity.
    NetworkIdentity* GetIdentity();
    bool GetOwnerAuthority();
    bool GetRunsOnServer();
    bool GetRunsOnClient();
    bool GetIsOwnPlayer();
    bool GetHoldsAuthority();
    NetObjectId GetObjectId();
    PeerConnection* GetServerLink();
    PeerConnection* GetPlayerLink();
    int16_t GetPlayerNumber();

    // Each finishes the writer's message and sends it; refusals warn and send nothing.
    void SendCommandMessage(PackedIntWriter* writer, int32_t channel);
    void SendClientCallMessage(PackedIntWriter* writer, int32_t channel);
    void SendTargetedCallMessage(PeerConnection* connection, PackedIntWriter* writer, int32_t channel);
    void SendEventMessage(PackedIntWriter* writer, int32_t channel);

    void MarkDirty(uint32_t bits) { dirtyMask |= bits; }
    // Engine time of now; the mask emptied.
    void ClearDirty();
    // The send channel when dirty and more than SendInterval seconds past the last ClearDirty;
    // else -1.
    int32_t DueChannel();
    // Equal values (a null value equals only a null field) change nothing.
    template<class T>
    void SetSyncedField(T value, T& field, uint32_t bit);
    // The field follows the object's id: a change between two objects without ids is not seen.
    void SetSyncedObjectField(GameObject* value, GameObject*& field, uint32_t bit, NetObjectId& idField);

    static void RegisterCommandInvoker(Tarnix::Class* scriptType, int32_t hash, InvokerFunc* function);
    static void RegisterClientCallInvoker(Tarnix::Class* scriptType, int32_t hash, InvokerFunc* function);
    static void RegisterEventInvoker(Tarnix::Class* scriptType, int32_t hash, InvokerFunc* function);
    static void RegisterListInvoker(Tarnix::Class* scriptType, int32_t hash, InvokerFunc* function);
    static bool LookupInvoker(int32_t hash, InvokerKind kind, Tarnix::Class*& scriptType, InvokerFunc*& function);
    static bool LookupCommandInvoker(int32_t hash, Tarnix::Class*& scriptType, InvokerFunc*& function);
    static bool LookupClientCallInvoker(int32_t hash, Tarnix::Class*& scriptType, InvokerFunc*& function);
    static bool LookupEventInvoker(int32_t hash, Tarnix::Class*& scriptType, InvokerFunc*& function);
    static bool LookupListInvoker(int32_t hash, Tarnix::Class*& scriptType, InvokerFunc*& function);
    bool HasInvoker(int32_t hash);
    // Null when the hash is not registered.
    static Tarnix::String* DescribeInvoker(int32_t hash);
    // "<kind>:<method>", or the hash in decimal when it is not registered.
    static Tarnix::String* InvokerLabel(int32_t hash);
    static Tarnix::String* InvokerShortName(int32_t hash, Tarnix::String* prefix);
    static Tarnix::String* CommandShortName(int32_t hash);
    static Tarnix::String* ClientCallShortName(int32_t hash);
    static Tarnix::String* EventShortName(int32_t hash);
    static Tarnix::String* ListShortName(int32_t hash);
    // Always logged, whatever the log level.
    static void LogInvokers();
    static InvokerMap* Invokers();
    static const char* KindName(InvokerKind kind);

    uint32_t dirtyMask;
    float lastClearTime;
    bool setterBlock;
    NetworkIdentity* cachedIdentity;

    static inline InvokerMap* s_Invokers = nullptr;

private:
    static void Register(InvokerKind kind, Tarnix::Class* scriptType, int32_t hash, InvokerFunc* function);
    bool RunInvoker(int32_t hash, PackedIntReader* reader, InvokerKind kind);
    void LogFieldChange(uint32_t bit, const std::string& before, const std::string& after);
};

namespace NetworkScriptDetail
{
template<class T>
bool SameValue(const T& a, const T& b)
{
    if constexpr (std::is_pointer_v<T>)
        return a == nullptr ? b == nullptr : (a == b || a->Equals(b));
    else
        return a == b;
}
template<class T>
std::string Printable(const T& value)
{
    if constexpr (std::is_pointer_v<T>)
        return value == nullptr ? "null" : "object";
    else if constexpr (std::is_arithmetic_v<T>)
        return std::to_string(value);
    else
        return "value";
}
bool ShowsVerbose();
} // namespace NetworkScriptDetail

template<class T>
void NetworkScript::SetSyncedField(T value, T& field, uint32_t bit)
{
    if (NetworkScriptDetail::SameValue(value, field))
        return;
    if (NetworkScriptDetail::ShowsVerbose())
        LogFieldChange(bit, NetworkScriptDetail::Printable(field), NetworkScriptDetail::Printable(value));
    MarkDirty(bit);
    if constexpr (std::is_pointer_v<T>)
        Tarnix::Collector::StoreReference(&field, value);
    else
        field = value;
}

void RegisterNetworkScript(Tarnix::Image* image);
} // namespace Networking
} // namespace TrelmEngine
