/*
 * Gives networked scripts their calls, their sending and their change tracking. Handlers are kept
 * in one static map from hash to kind, script class and function; an incoming call is found there
 * and invoked on the script. Outgoing calls first check the role, which is asked of the identity
 * on the same game object and found through a cache. Changed fields set bits in a mask, DueChannel
 * tells when the send interval has passed, and ClearDirty empties the mask and starts the next
 * interval. The last function makes these members known to the image.
 */
#include "Scripts/Engine/Networking/Objects/NetworkScript.h"

#include "Platform/Tarnix/AttributeSet.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/Method.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Networking/Objects/ClientWorld.h"
#include "Scripts/Engine/Networking/Objects/NetworkIdentity.h"
#include "Scripts/Engine/Networking/Objects/ObjectTexts.h"
#include "Scripts/Engine/Networking/Peers/PeerConnection.h"
#include "Scripts/Engine/Networking/Peers/ServerHub.h"
#include "Scripts/Engine/Networking/Transport/MarkerAttributes.h"
#include "Scripts/Engine/Networking/Transport/NetClock.h"
#include "Scripts/Engine/Networking/Transport/NetLog.h"
#include "Scripts/Engine/Networking/Wire/PackedIntReader.h"
#include "Scripts/Engine/Networking/Wire/PackedIntWriter.h"
#include "Scripts/Engine/Networking/Wire/WireObjects.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace TrelmEngine
{
namespace Networking
{
namespace
{
// Channel and interval for classes where neither they nor a parent carry the settings attribute.
constexpr int32_t kDefaultChannel = 0;
constexpr float kDefaultInterval = 0.1f;

// A class's send settings from its NetScriptSettingsAttribute (its own or a parent's), read once
// per class: class metadata lives as long as the process.
const std::pair<int32_t, float>& SettingsOf(Tarnix::Class* klass)
{
    static std::unordered_map<const Tarnix::Class*, std::pair<int32_t, float>> s_Settings;
    auto found = s_Settings.find(klass);
    if (found != s_Settings.end())
        return found->second;
    std::pair<int32_t, float> settings{kDefaultChannel, kDefaultInterval};
    // Walks from the class towards its root, so the nearest attribute wins. It supplies channel
    // and interval together: a derived class with its own attribute takes neither value from its
    // parent's.
    for (Tarnix::Class* walk = klass; walk != nullptr; walk = walk->GetParent())
    {
        const Tarnix::AttributeSet* attributes = walk->GetAttributes();
        if (attributes == nullptr || !attributes->Contains(NetScriptSettingsAttribute::StaticClass()))
            continue;
        auto* attribute = static_cast<NetScriptSettingsAttribute*>(attributes->Construct(NetScriptSettingsAttribute::StaticClass()));
        if (attribute != nullptr)
            settings = {attribute->channel, attribute->sendInterval};
        // Stops at the first class that has the attribute even if constructing it gave null. The
        // defaults stand then, and no parent is asked.
        break;
    }
    // References into an unordered_map stay valid when it grows, so a caller may keep this one
    // while other classes are added.
    return s_Settings.emplace(klass, settings).first->second;
}

bool SameOrDerived(Tarnix::Class* klass, Tarnix::Class* base)
{
    return klass == base || klass->IsSubclassOf(base, false);
}
} // namespace

bool NetworkScriptDetail::ShowsVerbose()
{
    return LogFilter::ShowsVerbose();
}

// --- the delegates and the entry ---------------------------------------------------------------

void InvokerFunc::Invoke(NetworkScript* target, PackedIntReader* reader)
{
    // Arguments are passed by position as untyped pointers, so this order must be the handler's
    // own: the script first, then the reader.
    void* arguments[] = {target, reader};
    MulticastDelegate::Invoke(arguments, nullptr);
}

const char* InvokerFunc::MethodName() const
{
    // A multicast delegate can hold several methods, and the last one gives the name: with two
    // joined, that is index 1. A missing invocation or method gives an empty string, so callers
    // can append the result without a check.
    const Delegate* last = GetInvocation(GetInvocationCount() - 1);
    return last != nullptr && last->GetMethod() != nullptr ? last->GetMethod()->GetName() : "";
}

void SecondaryInvokerFunc::Invoke(Tarnix::Object* first, Tarnix::Object* second)
{
    void* arguments[] = {first, second};
    MulticastDelegate::Invoke(arguments, nullptr);
}

InvokerEntry* InvokerEntry::New(InvokerKind kind, Tarnix::Class* scriptType, InvokerFunc* function)
{
    InvokerEntry* entry = WireObjects::NewOf<InvokerEntry>();
    entry->kind = kind;
    entry->scriptType = scriptType;
    // The delegate is a collected object, so its reference is stored through the collector. The
    // class pointer above needs no such care, since class metadata lives as long as the process.
    Tarnix::Collector::Store(&entry->function, function);
    return entry;
}

// Joins kind, full class name and method name. A missing class or function leaves its place empty
// but keeps the separators, so the text has three parts in any case.
Tarnix::String* InvokerEntry::Describe()
{
    std::string text = NetworkScript::KindName(kind);
    text += NetworkScript::kSeparator;
    text += scriptType != nullptr ? scriptType->GetFullName() : "";
    text += NetworkScript::kSeparator;
    text += function != nullptr ? function->MethodName() : "";
    return Tarnix::String::New(text.c_str());
}

// --- virtual operations ------------------------------------------------------------------------

bool NetworkScript::RunInvoker(int32_t hash, PackedIntReader* reader, InvokerKind kind)
{
    InvokerEntry* entry = nullptr;
    // A hash that is unknown or belongs to another kind just gives false here, with no log line;
    // LookupInvoker is the variant that reports it.
    if (!Invokers()->TryGetValue(hash, entry) || entry == nullptr || entry->kind != kind)
        return false;
    Tarnix::Class* own = GetClass();
    // How closely the script must fit depends on the kind. A list change needs exactly the
    // registered class, a command or client call also accepts a derived class, and an event is not
    // checked at all. So a command registered for a base class runs on a derived script, while a
    // list change registered for that base is refused.
    if (kind == InvokerKind::ListChange ? own != entry->scriptType : (kind != InvokerKind::Event && !SameOrDerived(own, entry->scriptType)))
        return false;
    entry->function->Invoke(this, reader);
    return true;
}

bool NetworkScript::RunCommand(int32_t hash, PackedIntReader* reader)
{
    return RunInvoker(hash, reader, InvokerKind::Command);
}

bool NetworkScript::RunClientCall(int32_t hash, PackedIntReader* reader)
{
    return RunInvoker(hash, reader, InvokerKind::ClientCall);
}

bool NetworkScript::RunEvent(int32_t hash, PackedIntReader* reader)
{
    return RunInvoker(hash, reader, InvokerKind::Event);
}

bool NetworkScript::RunListChange(int32_t hash, PackedIntReader* reader)
{
    return RunInvoker(hash, reader, InvokerKind::ListChange);
}

// The base has no synced fields, so a first state is empty and a later update is just a change
// mask of 0. ReadState takes off exactly that. An override that alters one side must alter the
// other, or whatever follows in the same message is read from the wrong place.
bool NetworkScript::WriteState(PackedIntWriter* writer, bool initial)
{
    if (!initial)
        writer->WritePackedUInt32(0);
    return false;
}

void NetworkScript::ReadState(PackedIntReader* reader, bool initial)
{
    // The mask is read only to move past it; its value is dropped.
    if (!initial)
        reader->ReadPackedUInt32();
}

bool NetworkScript::CollectWatchers(Tarnix::List<PeerConnection*>* /*watchers*/, bool /*initial*/)
{
    return false;
}

// Uses the class of the actual object, so a derived script's attribute counts although this method
// belongs to the base. An override can choose another channel, but not a negative one, as
// DueChannel uses -1 for nothing to send.
int32_t NetworkScript::SendChannel()
{
    return SettingsOf(GetClass()).first;
}

float NetworkScript::SendInterval()
{
    return SettingsOf(GetClass()).second;
}

// --- the identity's properties -----------------------------------------------------------------

NetworkIdentity* NetworkScript::GetIdentity()
{
    // The conversion is false for a destroyed object as well as for null, so a cached identity
    // that has since been destroyed is searched for again.
    if (TrelmEngine::Object::op_Implicit(cachedIdentity))
        return cachedIdentity;
    NetworkIdentity* found = GetGameObject() != nullptr ? GetGameObject()->GetComponent<NetworkIdentity>() : nullptr;
    if (!TrelmEngine::Object::op_Implicit(found))
    {
        // Lets go of a destroyed identity instead of holding on to it. With the cache empty, each
        // further call searches and logs again until an identity is found.
        Tarnix::Collector::Store(&cachedIdentity, static_cast<NetworkIdentity*>(nullptr));
        NetLog::Error(ObjectTexts::kNoIdentity);
        return nullptr;
    }
    Tarnix::Collector::Store(&cachedIdentity, found);
    return found;
}

// This getter and those after it need an identity on the game object. They ask it each time and
// store nothing, so a change of role or id shows at the next call.
bool NetworkScript::GetOwnerAuthority()
{
    return GetIdentity()->ownerAuthority;
}

bool NetworkScript::GetRunsOnServer()
{
    return GetIdentity()->GetRunsOnServer();
}

bool NetworkScript::GetRunsOnClient()
{
    return GetIdentity()->runsOnClient;
}

bool NetworkScript::GetIsOwnPlayer()
{
    return GetIdentity()->isOwnPlayer;
}

bool NetworkScript::GetHoldsAuthority()
{
    return GetIdentity()->holdsAuthority;
}

NetObjectId NetworkScript::GetObjectId()
{
    return GetIdentity()->objectId;
}

PeerConnection* NetworkScript::GetServerLink()
{
    return GetIdentity()->serverLink;
}

PeerConnection* NetworkScript::GetPlayerLink()
{
    return GetIdentity()->playerLink;
}

int16_t NetworkScript::GetPlayerNumber()
{
    return GetIdentity()->playerNumber;
}

// --- sending -----------------------------------------------------------------------------------

void NetworkScript::SendCommandMessage(PackedIntWriter* writer, int32_t channel)
{
    // A client may send commands for its own player or for an object it has authority over; one of
    // the two is enough. Otherwise the message is dropped with a warning and the writer is left
    // unfinished.
    if (!GetIsOwnPlayer() && !GetHoldsAuthority())
    {
        NetLog::Warning(ObjectTexts::kCommandRefused);
        return;
    }
    PeerConnection* server = ClientWorld::ServerConnection();
    if (server == nullptr)
    {
        NetLog::Error(ObjectTexts::kNoServerConnection + ObjectTexts::Of(GetServerLink()) + ObjectTexts::kNoServerConnectionEnd);
        return;
    }
    // The caller has begun the message and written its content. It has to be ended before it is
    // transmitted, and this happens only once the checks above have passed.
    writer->EndMessage();
    server->TransmitWriter(writer, channel);
}

void NetworkScript::SendClientCallMessage(PackedIntWriter* writer, int32_t channel)
{
    // Asks about this identity and not just the server: an object whose id has been taken away is
    // refused even while the hub is active.
    if (!GetRunsOnServer())
    {
        NetLog::Warning(ObjectTexts::kClientCallRefused);
        return;
    }
    writer->EndMessage();
    ServerHub::SendWriterToReadyPeers(GetGameObject(), writer, channel);
}

void NetworkScript::SendTargetedCallMessage(PeerConnection* connection, PackedIntWriter* writer, int32_t channel)
{
    if (!GetRunsOnServer())
    {
        NetLog::Warning(ObjectTexts::kTargetedCallRefused);
        return;
    }
    writer->EndMessage();
    // Goes to the one connection the caller names, which must not be null, where the client call
    // above goes to the ready peers of this object.
    connection->TransmitWriter(writer, channel);
}

void NetworkScript::SendEventMessage(PackedIntWriter* writer, int32_t channel)
{
    // Events need only an active server. Unlike client calls they do not ask whether this identity
    // is running on it.
    if (!ServerHub::IsActive())
    {
        NetLog::Warning(ObjectTexts::kEventRefused);
        return;
    }
    writer->EndMessage();
    ServerHub::SendWriterToReadyPeers(GetGameObject(), writer, channel);
}

// --- dirty state -------------------------------------------------------------------------------

void NetworkScript::ClearDirty()
{
    // The time is taken even when no bit was set, so the wait for the next send counts from the
    // last clearing and not from the last change.
    lastClearTime = NetClock::GameTime();
    dirtyMask = 0;
}

int32_t NetworkScript::DueChannel()
{
    // Gives -1 when nothing changed or the interval is not yet over. With the default of 0.1, a
    // script cleared at time 2.0 and changed at 2.05 becomes due only after 2.1. The comparison is
    // strict, so even an interval of 0 needs the clock to have moved on since the clearing.
    if (dirtyMask == 0 || !(NetClock::GameTime() - lastClearTime > SendInterval()))
        return -1;
    return SendChannel();
}

void NetworkScript::LogFieldChange(uint32_t bit, const std::string& before, const std::string& after)
{
    TRELM_NETLOG_VERBOSE(ObjectTexts::kFieldChange + std::string(GetClass()->GetFullName()) + ObjectTexts::kFieldBit + std::to_string(bit) + ObjectTexts::kFieldFrom + before +
                    ObjectTexts::kFieldTo + after);
}

void NetworkScript::SetSyncedObjectField(GameObject* value, GameObject*& field, uint32_t bit, NetObjectId& idField)
{
    // While the block is set the whole call is ignored: neither the field nor the mask changes.
    if (setterBlock)
        return;
    // Stays None for a null or destroyed value and for an object without an identity, so those
    // cases need no branch of their own.
    NetObjectId newId = NetObjectId::None;
    if (TrelmEngine::Object::op_Implicit(value))
    {
        NetworkIdentity* identity = value->GetComponent<NetworkIdentity>();
        if (TrelmEngine::Object::op_Implicit(identity))
        {
            newId = identity->objectId;
            // An object that has no id yet is reported but not refused here; it takes part in the
            // comparison below as None.
            if (newId.IsNone())
                NetLog::Warning(ObjectTexts::kUnspawnedValue + ObjectTexts::Of(value) + ObjectTexts::kUnspawnedValueEnd);
        }
    }
    NetObjectId oldId = NetObjectId::None;
    if (TrelmEngine::Object::op_Implicit(field))
    {
        NetworkIdentity* identity = field->GetComponent<NetworkIdentity>();
        if (TrelmEngine::Object::op_Implicit(identity))
            oldId = identity->objectId;
    }
    // Ids are compared, not pointers. Setting an object with id 5 over one with id 5 marks
    // nothing, while clearing that field compares None with 5 and goes on to mark the change.
    if (newId == oldId)
        return;
    if (LogFilter::ShowsVerbose())
        LogFieldChange(bit, std::to_string(oldId.m_Value), std::to_string(newId.m_Value));
    // The argument is a mask and not a bit number, and it is added to earlier changes: 4 on top of
    // a mask of 1 gives 5. Only ClearDirty takes bits away.
    dirtyMask |= bit;
    // The field holds a collected object, so it is written through the collector, and the id is
    // stored right after it so that the two keep naming the same object.
    Tarnix::Collector::StoreReference(&field, value);
    idField = newId;
}

// --- the invoker registry ----------------------------------------------------------------------

NetworkScript::InvokerMap* NetworkScript::Invokers()
{
    // Made on first use, so it does not matter which script class registers or looks up first.
    if (s_Invokers == nullptr)
        Tarnix::Collector::Store(&s_Invokers, NetLog::Made(InvokerMap::New()));
    return s_Invokers;
}

const char* NetworkScript::KindName(InvokerKind kind)
{
    // There is no default case, so a compiler can warn when a new kind lacks a name. A value
    // outside the enum ends at the empty string below.
    switch (kind)
    {
    case InvokerKind::Command: return "Command";
    case InvokerKind::ClientCall: return "ClientCall";
    case InvokerKind::Event: return "Event";
    case InvokerKind::ListChange: return "ListChange";
    }
    return "";
}

// All kinds share one map, so a hash must be unique across them. If a command already holds a
// hash, an event registered with it is not added, and looking that hash up as an event logs the
// wrong kind.
void NetworkScript::Register(InvokerKind kind, Tarnix::Class* scriptType, int32_t hash, InvokerFunc* function)
{
    // The first registration of a hash wins, silently.
    if (Invokers()->ContainsKey(hash))
        return;
    Invokers()->Add(hash, InvokerEntry::New(kind, scriptType, function));
    if (LogFilter::ShowsVerbose())
        TRELM_NETLOG_VERBOSE(ObjectTexts::kRegisteredInvoker + std::to_string(hash) + ObjectTexts::kInvokerMethod + (function != nullptr ? function->MethodName() : ""));
}

void NetworkScript::RegisterCommandInvoker(Tarnix::Class* scriptType, int32_t hash, InvokerFunc* function)
{
    Register(InvokerKind::Command, scriptType, hash, function);
}

void NetworkScript::RegisterClientCallInvoker(Tarnix::Class* scriptType, int32_t hash, InvokerFunc* function)
{
    Register(InvokerKind::ClientCall, scriptType, hash, function);
}

void NetworkScript::RegisterEventInvoker(Tarnix::Class* scriptType, int32_t hash, InvokerFunc* function)
{
    Register(InvokerKind::Event, scriptType, hash, function);
}

// Pass the very class the scripts will have, since RunInvoker accepts no derived class for list
// changes.
void NetworkScript::RegisterListInvoker(Tarnix::Class* scriptType, int32_t hash, InvokerFunc* function)
{
    Register(InvokerKind::ListChange, scriptType, hash, function);
}

// True only if the hash is registered with this very kind; then both outputs are set from the
// entry. The function may be null if it was registered so.
bool NetworkScript::LookupInvoker(int32_t hash, InvokerKind kind, Tarnix::Class*& scriptType, InvokerFunc*& function)
{
    InvokerEntry* entry = nullptr;
    const bool held = Invokers()->TryGetValue(hash, entry);
    if (held && entry != nullptr && entry->kind == kind)
    {
        scriptType = entry->scriptType;
        function = entry->function;
        return true;
    }
    // A hash held by another kind is an error at any time, while an unknown hash shows up only in
    // verbose logging.
    if (held && entry != nullptr)
        NetLog::Error(ObjectTexts::kInvokerHash + std::to_string(hash) + ObjectTexts::kOtherKind);
    else if (LogFilter::ShowsVerbose())
        TRELM_NETLOG_VERBOSE(ObjectTexts::kInvokerHash + std::to_string(hash) + (held ? ObjectTexts::kNoEntry : ObjectTexts::kNotRegistered));
    // Both outputs are cleared on failure, so a caller that reuses its variables cannot go on with
    // the result of an earlier lookup.
    scriptType = nullptr;
    function = nullptr;
    return false;
}

bool NetworkScript::LookupCommandInvoker(int32_t hash, Tarnix::Class*& scriptType, InvokerFunc*& function)
{
    return LookupInvoker(hash, InvokerKind::Command, scriptType, function);
}

bool NetworkScript::LookupClientCallInvoker(int32_t hash, Tarnix::Class*& scriptType, InvokerFunc*& function)
{
    return LookupInvoker(hash, InvokerKind::ClientCall, scriptType, function);
}

bool NetworkScript::LookupEventInvoker(int32_t hash, Tarnix::Class*& scriptType, InvokerFunc*& function)
{
    return LookupInvoker(hash, InvokerKind::Event, scriptType, function);
}

bool NetworkScript::LookupListInvoker(int32_t hash, Tarnix::Class*& scriptType, InvokerFunc*& function)
{
    return LookupInvoker(hash, InvokerKind::ListChange, scriptType, function);
}

// Looks at the hash alone: true for an entry of whatever kind, so it does not promise that a
// lookup for one particular kind will succeed.
bool NetworkScript::HasInvoker(int32_t hash)
{
    return Invokers()->ContainsKey(hash);
}

// Returns null for an unknown hash, where InvokerLabel below returns the number as text and can be
// printed without a check.
Tarnix::String* NetworkScript::DescribeInvoker(int32_t hash)
{
    InvokerEntry* entry = nullptr;
    return Invokers()->TryGetValue(hash, entry) && entry != nullptr ? entry->Describe() : nullptr;
}

Tarnix::String* NetworkScript::InvokerLabel(int32_t hash)
{
    InvokerEntry* entry = nullptr;
    if (!Invokers()->TryGetValue(hash, entry) || entry == nullptr)
        return Tarnix::String::New(std::to_string(hash).c_str());
    std::string text = KindName(entry->kind);
    text += kSeparator;
    text += entry->function != nullptr ? entry->function->MethodName() : "";
    return Tarnix::String::New(text.c_str());
}

Tarnix::String* NetworkScript::InvokerShortName(int32_t hash, Tarnix::String* prefix)
{
    InvokerEntry* entry = nullptr;
    // An unknown hash gives its number as text and the prefix plays no part.
    if (!Invokers()->TryGetValue(hash, entry) || entry == nullptr)
        return Tarnix::String::New(std::to_string(hash).c_str());
    Tarnix::String* name = Tarnix::String::New(entry->function != nullptr ? entry->function->MethodName() : "");
    const std::u16string_view whole(name->GetChars(), name->GetLength());
    // A null prefix becomes an empty one, which is found in any name and drops nothing, so the
    // full name comes back.
    const std::u16string_view lead = prefix != nullptr ? std::u16string_view(prefix->GetChars(), prefix->GetLength()) : std::u16string_view();
    // The prefix anywhere in the name drops as many leading characters as it has.
    if (whole.find(lead) == std::u16string_view::npos)
        return name;
    // With a prefix of four characters, say Call, the name CallJump becomes Jump. Lengths are
    // counted in UTF-16 units. The remainder is copied out first, so the new string is not made
    // from a view into the old one.
    const std::u16string rest(whole.substr(std::min(lead.size(), whole.size())));
    return Tarnix::String::NewUtf16(rest.data(), static_cast<int32_t>(rest.size()));
}

// The kind of the hash is not checked, here or in the three functions below: another kind's hash
// gives that handler's name, shortened only if it contains this prefix.
Tarnix::String* NetworkScript::CommandShortName(int32_t hash)
{
    return InvokerShortName(hash, Tarnix::String::New(ObjectTexts::kCommandShortPrefix));
}

Tarnix::String* NetworkScript::ClientCallShortName(int32_t hash)
{
    return InvokerShortName(hash, Tarnix::String::New(ObjectTexts::kClientCallShortPrefix));
}

Tarnix::String* NetworkScript::EventShortName(int32_t hash)
{
    return InvokerShortName(hash, Tarnix::String::New(ObjectTexts::kEventShortPrefix));
}

Tarnix::String* NetworkScript::ListShortName(int32_t hash)
{
    return InvokerShortName(hash, Tarnix::String::New(ObjectTexts::kListShortPrefix));
}

void NetworkScript::LogInvokers()
{
    // Written straight to the log without asking for the verbose level, since the caller has
    // requested the list. The count includes empty entries, which the loop skips, so fewer lines
    // than the count may follow.
    Debug::Log(Tarnix::String::New((ObjectTexts::kInvokerCount + std::to_string(Invokers()->Count())).c_str()));
    for (InvokerMap::Entry& item : *Invokers())
    {
        InvokerEntry* entry = item.m_Value;
        if (entry == nullptr)
            continue;
        std::string line = ObjectTexts::kInvokerLine;
        line += entry->scriptType != nullptr ? entry->scriptType->GetFullName() : "";
        line += kSeparator;
        line += entry->function != nullptr ? entry->function->MethodName() : "";
        line += ObjectTexts::kInvokerKind;
        line += KindName(entry->kind);
        // The same text divides method from kind and kind from hash, so a line reads class,
        // method, kind, hash.
        line += ObjectTexts::kInvokerKind;
        line += std::to_string(item.m_Key);
        Debug::Log(Tarnix::String::New(line.c_str()));
    }
}

// Needs the NetworkScript class to exist already, as it is extended here and not created. A method
// missing from the chain below is unknown to the image under its name, though native code can
// still call it.
void RegisterNetworkScript(Tarnix::Image* image)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    const char* const ns = WireObjects::kNamespace;
    ClassBuilder<InvokerKind>(image, ns, "InvokerKind");
    ClassBuilder<InvokerFunc>(image, ns, "InvokerFunc").ClassAttribute(WireObjects::Deprecated{});
    ClassBuilder<SecondaryInvokerFunc>(image, ns, "SecondaryInvokerFunc").ClassAttribute(WireObjects::Deprecated{});
    typedef InvokerEntry E;
    ClassBuilder<E>(image, ns, "InvokerEntry")
        .ClassAttribute(WireObjects::Deprecated{})
        .Field("kind", &E::kind, FieldAttributes::Public)
        .ClassField(&E::scriptType)
        .Field("function", &E::function, FieldAttributes::Public)
        .Method("Describe", &E::Describe);
    typedef NetworkScript S;
    ClassBuilder<S>::Extend(S::StaticClass())
        .ClassAttribute(WireObjects::Deprecated{})
        .Field("dirtyMask", &S::dirtyMask, FieldAttributes::Private)
        .Field("lastClearTime", &S::lastClearTime, FieldAttributes::Private)
        .Field("setterBlock", &S::setterBlock, FieldAttributes::Private)
        .Field("cachedIdentity", &S::cachedIdentity, FieldAttributes::Private)
        .StaticField("invokers", &S::s_Invokers, kPrivateStatic)
        .Method("RunCommand", &S::RunCommand, kOverride)
        .Method("RunClientCall", &S::RunClientCall, kOverride)
        .Method("RunEvent", &S::RunEvent, kOverride)
        .Method("RunListChange", &S::RunListChange, kOverride)
        .Method("WriteState", &S::WriteState, kOverride)
        .Method("ReadState", &S::ReadState, kOverride)
        .Method("BeforeClientStart", &S::BeforeClientStart, kOverride)
        .Method("OnObjectDestroyed", &S::OnObjectDestroyed, kOverride)
        .Method("OnServerStarted", &S::OnServerStarted, kOverride)
        .Method("OnClientStarted", &S::OnClientStarted, kOverride)
        .Method("OnOwnPlayerStarted", &S::OnOwnPlayerStarted, kOverride)
        .Method("OnAuthorityGained", &S::OnAuthorityGained, kOverride)
        .Method("OnAuthorityLost", &S::OnAuthorityLost, kOverride)
        .Method("CollectWatchers", &S::CollectWatchers, kOverride)
        .Method("OnHostVisibility", &S::OnHostVisibility, kOverride)
        .Method("AcceptsWatcher", &S::AcceptsWatcher, kOverride)
        .Method("SendChannel", &S::SendChannel, kOverride)
        .Method("SendInterval", &S::SendInterval, kOverride)
        .Method("get_identity", &S::GetIdentity, kAccessor)
        .Method("get_ownerAuthority", &S::GetOwnerAuthority, kAccessor)
        .Method("get_runsOnServer", &S::GetRunsOnServer, kAccessor)
        .Method("get_runsOnClient", &S::GetRunsOnClient, kAccessor)
        .Method("get_isOwnPlayer", &S::GetIsOwnPlayer, kAccessor)
        .Method("get_holdsAuthority", &S::GetHoldsAuthority, kAccessor)
        .Method("get_objectId", &S::GetObjectId, kAccessor)
        .Method("get_serverLink", &S::GetServerLink, kAccessor)
        .Method("get_playerLink", &S::GetPlayerLink, kAccessor)
        .Method("get_playerNumber", &S::GetPlayerNumber, kAccessor)
        .Method("SendCommandMessage", &S::SendCommandMessage)
        .Method("SendClientCallMessage", &S::SendClientCallMessage)
        .Method("SendTargetedCallMessage", &S::SendTargetedCallMessage)
        .Method("SendEventMessage", &S::SendEventMessage)
        .Method("MarkDirty", &S::MarkDirty)
        .Method("ClearDirty", &S::ClearDirty)
        .Method("DueChannel", &S::DueChannel)
        .Method("HasInvoker", &S::HasInvoker)
        .Method("DescribeInvoker", &S::DescribeInvoker)
        .Method("InvokerLabel", &S::InvokerLabel)
        .Method("InvokerShortName", &S::InvokerShortName)
        .Method("CommandShortName", &S::CommandShortName)
        .Method("ClientCallShortName", &S::ClientCallShortName)
        .Method("EventShortName", &S::EventShortName)
        .Method("ListShortName", &S::ListShortName)
        .Method("LogInvokers", &S::LogInvokers);
}
} // namespace Networking
} // namespace TrelmEngine
