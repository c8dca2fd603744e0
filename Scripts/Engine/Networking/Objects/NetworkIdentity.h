#pragma once
// TrelmEngine.Networking.NetworkIdentity: the component that makes a game object networked. It
// holds the object's ids (object id, scene object id, prefab hash), its roles on this process,
// its links to connections and its network scripts (collected once, in component order, a
// script on a channel the identity cannot send refused), runs their lifecycle callbacks (guarded:
// an exception is logged with its stack and the loop goes on), dispatches received invocations
// to them, and on the server keeps its watchers, its client authority owner and sends its dirty
// state once a frame, one kind-8 message per due channel. Class-wide: the object id counter, the
// one state writer and the package's frame update. Main thread only.
//
// Sections: ids and roles - lifecycle - dispatch - frame - watchers - authority - state.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/Dictionary.h"
#include "Scripts/Engine/Networking/Wire/NetIds.h"

#include <cstdint>
#include <string>

namespace Tarnix
{
class Class;
class Exception;
class Image;
class String;
template<class T> class ArrayOf;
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
class PeerConnection;
class ReceivedMessage;

class AuthorityChangedHandler : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(AuthorityChangedHandler, Tarnix::MulticastDelegate)
public:
    void Invoke(PeerConnection* connection, NetworkIdentity* identity, bool granted);
};

class NetworkIdentity : public MonoBehaviour
{
    TARNIX_CLASS(NetworkIdentity, MonoBehaviour)
public:
    typedef Tarnix::ArrayOf<NetworkScript*> Scripts;
    // The most channels a state message mask can name.
    static constexpr int32_t kMaxStateChannels = 32;
    // Or-ed into the ticker's game object's hide flags.
    static constexpr int32_t kTickerHideFlags = 61;

    void Ctor();

    // --- ids and roles -------------------------------------------------------------------------
    bool GetRunsOnServer();
    static NetObjectId TakeNextObjectId();
    static void ReserveObjectId(uint32_t id);
    // 0 also clears startedOnServer.
    void AssignObjectId(NetObjectId id);
    void AssignSceneObjectId(int32_t value) { sceneObjectId = SceneObjectId{static_cast<uint32_t>(value)}; }
    // A different valid hash already set stays (warned).
    void AssignPrefabHash(AssetHash128 hash);
    void MarkRoles(bool client, bool server);
    void SetServerLink(PeerConnection* link);
    void SetPlayerLink(PeerConnection* link, int16_t number);
    void BecomeOwnPlayer(int16_t number);
    void ClearOwnPlayer();
    // Fills scripts once; a script whose channel cannot be sent is left out with an error.
    void CollectScripts();

    // --- lifecycle -----------------------------------------------------------------------------
    void StartOnServer(bool allowPresetId);
    void StartOnClient();
    void EndNetworkLife();
    // The engine's destruction message.
    void OnDestroy();
    void RequestReset() { resetPending = true; }
    // Only after RequestReset: back to a fresh identity, settings and ids of the data kept.
    void ClearNetworkState();

    // --- dispatch (the reader stands at the first argument) ------------------------------------
    void DispatchCommand(int32_t hash, PackedIntReader* reader);
    void DispatchClientCall(int32_t hash, PackedIntReader* reader);
    void DispatchEvent(int32_t hash, PackedIntReader* reader);
    void DispatchListChange(int32_t hash, PackedIntReader* reader);
    bool FindTargetScript(int32_t hash, Tarnix::Class* scriptType, NetworkScript*& script);

    // --- frame ---------------------------------------------------------------------------------
    static void RunFrame();
    // The hidden game object with the NetworkTicker; made once, the first time a server hub or
    // a client peer is made.
    static void CreateTicker();
    static void EnsureTicker();

    // --- watchers (server side) ----------------------------------------------------------------
    Tarnix::List<PeerConnection*>* GetWatchers() { return watchers; }
    void AddWatcher(PeerConnection* connection);
    void RemoveWatcher(PeerConnection* connection);
    bool DropWatcher(PeerConnection* connection);
    void ClearWatchers();
    void RefreshWatchers(bool initial);
    bool AcceptsWatcher(PeerConnection* connection);
    void ApplyHostVisibility(bool visible);

    // --- authority -----------------------------------------------------------------------------
    void SetAuthorityOwner(PeerConnection* connection);
    void ClearAuthorityOwner();
    void ApplyAuthority(bool value);
    void NotifyAuthorityGained();
    void NotifyAuthorityLost();
    void ReceiveAuthority(bool value);
    bool GrantClientAuthority(PeerConnection* connection);
    bool RevokeClientAuthority(PeerConnection* connection);

    // --- state ---------------------------------------------------------------------------------
    void SendDirtyState();
    void WriteInitialState(PackedIntWriter* writer);
    Scripts* ScriptsOnChannel(int32_t channel, bool initial);
    void ApplyState(PackedIntReader* reader, bool initial, ReceivedMessage* message);

    SceneObjectId sceneObjectId;
    AssetHash128 prefabHash;
    bool keepOnServer;
    bool ownerAuthority;
    bool runsOnClient;
    bool startedOnServer;
    bool holdsAuthority;
    NetObjectId objectId;
    bool isOwnPlayer;
    PeerConnection* serverLink;
    PeerConnection* playerLink;
    int16_t playerNumber;
    Scripts* scripts;
    Tarnix::Dictionary<int32_t, bool>* watcherIds;
    Tarnix::List<PeerConnection*>* watchers;
    PeerConnection* authorityOwner;
    bool resetPending;

    static inline uint32_t s_NextObjectId = 1;
    static inline PackedIntWriter* s_UpdateWriter = nullptr;
    static inline AuthorityChangedHandler* s_AuthorityChanged = nullptr;
    static inline bool s_TickerMade = false;

    static PackedIntWriter* UpdateWriter();

private:
    enum class Callback
    {
        ServerStarted,
        AuthorityGained,
        AuthorityLost,
    };
    // Every script's callback, each guarded.
    void RunGuarded(Callback callback);
    void Dispatch(int32_t hash, PackedIntReader* reader, int32_t kind);
    // The channels this identity's scripts may send on: 32, or fewer when the server's or the
    // client's connections have fewer.
    int32_t UsableChannelCount();
    void SendAuthority(PeerConnection* connection, bool granted);
    std::string ObjectText();
};

// A script callback's exception as an error, whatever the log level: its message and stack.
void LogGuardedFailure(const char* callback, Tarnix::Exception* failure);

void RegisterNetworkIdentity(Tarnix::Image* image);
} // namespace Networking
} // namespace TrelmEngine
