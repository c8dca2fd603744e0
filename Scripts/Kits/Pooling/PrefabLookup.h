#pragma once
// PrefabLookup: a spawn pool's read-only map from prefab name to prefab, one entry per prefab
// pool. Reads answer; every mutator a script can reach raises NotImplementedException; Add,
// RemoveName and ClearAll are the owning pool's. Main thread.
#include "Platform/Tarnix/Object.h"

namespace Tarnix
{
template<class K, class V>
class Dictionary;
template<class T>
class List;
class Image;
class String;
} // namespace Tarnix

namespace TrelmEngine
{
class Transform;
}

namespace Pooling
{
class PrefabLookup : public Tarnix::Object
{
    TARNIX_CLASS(PrefabLookup, Tarnix::Object)
public:
    static PrefabLookup* New();

    int32_t GetCount();
    bool ContainsKey(Tarnix::String* name);
    bool TryGetValue(Tarnix::String* name, TrelmEngine::Transform*& prefab);
    // New lists, in the map's order.
    Tarnix::List<Tarnix::String*>* GetKeys();
    Tarnix::List<TrelmEngine::Transform*>* GetValues();
    // A missing name raises KeyNotFoundException naming it and listing the names (ToString).
    TrelmEngine::Transform* GetItem(Tarnix::String* name);
    bool GetIsReadOnly() { return true; }
    // "prefabs: a, b".
    Tarnix::String* ToString() override;

    void SetItem(Tarnix::String* name, TrelmEngine::Transform* prefab);
    void AddPair(Tarnix::String* name, TrelmEngine::Transform* prefab);
    bool RemovePair(Tarnix::String* name);
    bool ContainsPair(Tarnix::String* name, TrelmEngine::Transform* prefab);
    void Clear();
    void CopyTo(Tarnix::Object* array, int32_t index);

    // The owning spawn pool's: a name already held raises the duplicate-key ArgumentException.
    void Add(Tarnix::String* name, TrelmEngine::Transform* prefab);
    void RemoveName(Tarnix::String* name);
    void ClearAll();

    Tarnix::Dictionary<Tarnix::String*, TrelmEngine::Transform*>* m_Entries;
};

void RegisterPrefabLookup(Tarnix::Image* game);
} // namespace Pooling
