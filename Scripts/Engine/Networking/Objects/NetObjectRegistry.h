#pragma once
// TrelmEngine.Networking.NetObjectRegistry: object id -> NetworkIdentity for one side (the
// server hub owns one, the client world another; an entry may be null), and the process-wide
// prefab, spawn-handler and unspawn-handler maps by prefab hash that both sides share.
// Main thread only.
#include "Platform/Tarnix/Dictionary.h"
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Networking/Wire/NetIds.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class GameObject;

namespace Networking
{
class NetworkIdentity;
class SpawnHandler;
class UnspawnHandler;

class NetObjectRegistry : public Tarnix::Object
{
    TARNIX_CLASS(NetObjectRegistry, Tarnix::Object)
public:
    typedef Tarnix::Dictionary<NetObjectId, NetworkIdentity*> Objects;
    typedef Tarnix::Dictionary<AssetHash128, GameObject*> Prefabs;
    typedef Tarnix::Dictionary<AssetHash128, SpawnHandler*> SpawnHandlers;
    typedef Tarnix::Dictionary<AssetHash128, UnspawnHandler*> UnspawnHandlers;

    void Ctor();
    static NetObjectRegistry* New();

    // A live identity already under the id stays; else the object's identity is entered (an
    // object without one: an empty entry). The flags are or-ed in, never cleared.
    void StoreObject(NetObjectId id, GameObject* object, bool clientMark, bool serverMark);
    // None for an absent id, an empty entry or a destroyed identity.
    GameObject* ObjectFor(NetObjectId id);
    bool TryGetIdentity(NetObjectId id, NetworkIdentity*& identity);
    bool ForgetObject(NetObjectId id) { return objects->Remove(id); }
    // The entry's game object destroyed and the entry removed; false when absent.
    bool RemoveLocalObjectAndDestroy(NetObjectId id);
    void ClearLocalObjects() { objects->Clear(); }
    // Unspawn handlers first; scene objects deactivated with a reset request, others destroyed.
    void DisposeAll();
    // One ordinary log line per entry, always.
    void DumpAllClientObjects();
    // The objects forgotten (nothing destroyed), then ClearRegistrations.
    void ResetRegistry();

    static void RegisterPrefabByIdentity(GameObject* prefab);
    static void RegisterPrefabWithHash(GameObject* prefab, AssetHash128 hash);
    static void RegisterPrefabHandlers(GameObject* prefab, SpawnHandler* spawn, UnspawnHandler* unspawn);
    // The prefab's handlers dropped; the prefab stays findable.
    static void DropPrefabHandlers(GameObject* prefab);
    static void RegisterSpawnHandlers(AssetHash128 hash, SpawnHandler* spawn, UnspawnHandler* unspawn);
    static void DropSpawnHandlers(AssetHash128 hash);
    // False for the zero hash without a look-up, and for a destroyed prefab.
    static bool TryGetPrefab(AssetHash128 hash, GameObject*& prefab);
    static bool TryGetSpawnHandler(AssetHash128 hash, SpawnHandler*& handler);
    static bool OfferToUnspawnHandler(AssetHash128 hash, GameObject* object);
    static void ClearRegistrations();
    static Prefabs* GetPrefabs();
    static SpawnHandlers* GetSpawnHandlers();
    static UnspawnHandlers* GetUnspawnHandlers();

    Objects* objects;

    static inline Prefabs* s_Prefabs = nullptr;
    static inline SpawnHandlers* s_SpawnHandlers = nullptr;
    static inline UnspawnHandlers* s_UnspawnHandlers = nullptr;
};

void RegisterNetObjectRegistry(Tarnix::Image* image);
} // namespace Networking
} // namespace TrelmEngine
