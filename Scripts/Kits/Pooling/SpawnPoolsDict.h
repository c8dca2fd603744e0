#pragma once
// The pool registry: SpawnPoolsDict maps pool names (exact, case-sensitive) to spawn pools,
// makes and destroys pools, and runs the callbacks added for a name when a pool of that name
// registers. Towards scripts it is a read-only dictionary: its mutators and its key and value
// collections raise NotImplementedException. PoolManager holds the one registry, made at first
// use. Main thread; nothing is locked.
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/Dictionary.h"

#include <string>

namespace Tarnix
{
class Image;
class String;
} // namespace Tarnix

namespace TrelmEngine
{
class GameObject;
}

namespace Pooling
{
class SpawnPool;

// (SpawnPool) -> nothing; combined callbacks run in the order they were added.
class PoolCreatedCallback : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(PoolCreatedCallback, Tarnix::MulticastDelegate)
};

class SpawnPoolsDict : public Tarnix::Object
{
    TARNIX_CLASS(SpawnPoolsDict, Tarnix::Object)
public:
    using Pools = Tarnix::Dictionary<Tarnix::String*, SpawnPool*>;
    static SpawnPoolsDict* New();

    // A missing name raises KeyNotFoundException naming it and listing the registered names; it
    // never answers null.
    SpawnPool* GetItem(Tarnix::String* name);
    bool TryGetValue(Tarnix::String* name, SpawnPool*& pool);
    bool ContainsKey(Tarnix::String* name);
    bool ContainsValue(SpawnPool* pool);
    int32_t GetCount();
    // Under the pool's name, then the name's created callbacks; a name held already logs an
    // error and adds nothing. A callback that raises is logged and the next one runs; once one
    // destroyed the pool the rest do not run.
    void Register(SpawnPool* pool);
    // False, with an error, for a pool not registered while the game plays.
    bool Unregister(SpawnPool* pool);
    // A new game object "<name>Pool" with a spawn pool, which registers under name.
    SpawnPool* CreatePool(Tarnix::String* name);
    // A spawn pool added to the owner, registered under name; null when the name does not pass
    // ValidatePoolName. The owner keeps its name.
    SpawnPool* CreatePool(Tarnix::String* name, TrelmEngine::GameObject* owner);
    bool ValidatePoolName(Tarnix::String* name);
    bool DestroyPool(Tarnix::String* name);
    void DestroyAllPools();
    void AddCreatedCallback(Tarnix::String* name, PoolCreatedCallback* callback);
    // A name with no entry raises KeyNotFoundException; the entry stays, possibly empty.
    void RemoveCreatedCallback(Tarnix::String* name, PoolCreatedCallback* callback);
    // "pools: a, b".
    Tarnix::String* ToString() override;
    bool GetIsReadOnly() { return true; }
    // The (name, pool) pairs, for C++ range loops.
    Pools::Iterator begin();
    Pools::Iterator end();

    void SetItem(Tarnix::String* name, SpawnPool* pool);
    void Add(Tarnix::String* name, SpawnPool* pool);
    bool Remove(Tarnix::String* name);
    bool ContainsPair(Tarnix::String* name, SpawnPool* pool);
    void Clear();
    void CopyTo(Tarnix::Object* array, int32_t index);
    Tarnix::Object* GetKeys();
    Tarnix::Object* GetValues();

    Tarnix::Dictionary<Tarnix::String*, PoolCreatedCallback*>* m_CreatedCallbacks;
    Pools* m_Pools;

private:
    void RunCreatedCallbacks(SpawnPool* pool);
};

class PoolManager : public Tarnix::Object
{
    TARNIX_CLASS(PoolManager, Tarnix::Object)
public:
    static SpawnPoolsDict* GetRegistry();
    static inline SpawnPoolsDict* s_Registry = nullptr;
};

void RegisterSpawnPoolsDict(Tarnix::Image* game);
} // namespace Pooling
