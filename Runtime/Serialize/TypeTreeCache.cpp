#include "Runtime/Serialize/TypeTreeCache.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/GfxDoubleCache.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeBuilder.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/CityHash.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <xxhash.h>

namespace
{
    using TypeTreeCache::CachedTypeTreeData;

    struct KeyHasher
    {
        size_t operator()(uint64_t key) const { return XXH32(&key, sizeof(key), 0x8F37154Bu); }
    };

    typedef GfxDoubleCache<CachedTypeTreeData, KeyHasher> Cache;

    const CachedTypeTreeData kMissing { 1, 0, nullptr };
    Cache* s_Cache = nullptr;

    void ReleaseEntry(CachedTypeTreeData& entry)
    {
        entry.data->Release();
    }

    void CreateCache(void*)
    {
        s_Cache = TRELM_NEW(Cache, kMemTypeTree)(kMemTypeTree, kMissing);
    }

    void DestroyCache(void*)
    {
        s_Cache->ClearImmediately(&ReleaseEntry);
        TRELM_DELETE(s_Cache, kMemTypeTree);
        s_Cache = nullptr;
    }

    RegisterRuntimeInitializeAndCleanup s_CacheNode(&CreateCache, &DestroyCache);

    uint64_t ObjectKey(const Object& object, uint32_t transferFlags)
    {
        const int32_t classID = object.GetType()->classID;
        const uint64_t h = CityHash64(&transferFlags, sizeof(transferFlags));
        return CityHash64WithSeed(&classID, sizeof(classID), h);
    }
}

void TypeTreeCache::Clear()
{
    if (s_Cache != nullptr)
        s_Cache->Clear(&ReleaseEntry);
}

size_t TypeTreeCache::GetEntryCount()
{
    return s_Cache != nullptr ? s_Cache->GetCount() : 0;
}

bool GenerateTypeTree(Object* object, uint32_t transferFlags, TypeTree& tree)
{
    if (object == nullptr)
    {
        tree = TypeTree(kMemTypeTree);
        return false;
    }
    const uint64_t key = ObjectKey(*object, transferFlags);
    if (s_Cache != nullptr)
    {
        const CachedTypeTreeData cached = s_Cache->Find(key);
        if (cached.missing == 0)
        {
            tree.SetSharedData(cached.data);
            return true;
        }
    }

    const TypeRecord* type = object->GetType();
    TypeTree built(kMemTypeTree, true);
    TypeTreeBuilder builder(transferFlags, built, object, uint32_t(type->size));
    builder.OpenField("Base", type->className, object, 0);
    object->TransferTypeTree(builder);
    builder.CloseField();
    tree = built;
    if (s_Cache == nullptr)
        return false;

    // The cache's reference; another thread may have stored the key meanwhile, keeping its tree.
    built.GetData()->Retain();
    bool inserted = false;
    s_Cache->Insert(key, CachedTypeTreeData { 0, transferFlags, built.GetData() }, &inserted);
    if (!inserted)
        built.GetData()->Release();
    return true;
}
