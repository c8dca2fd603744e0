#include "Runtime/Serialize/TypeTreeCache.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Containers/GfxDoubleCache.h"
#include "Runtime/Scripting/ManagedReference/IManagedObjectHost.h"
#include "Runtime/Scripting/ManagedReference/SerializableManagedRef.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeBuilder.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/CityHash.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <cstring>

namespace
{
    using TypeTreeCache::CachedTypeTreeData;

    typedef GfxDoubleCache<uint64_t, CachedTypeTreeData> Cache;

    struct ClassNameHash
    {
        uint8_t missing; // 1 only in the value a lookup of an absent class answers
        uint64_t hash;
    };
    typedef GfxDoubleCache<uint64_t, ClassNameHash> ClassNameHashCache;

    const CachedTypeTreeData kMissing { 1, 0, nullptr };
    const ClassNameHash kMissingClassNameHash { 1, 0 };
    Cache* s_Cache = nullptr;
    ClassNameHashCache* s_ClassNameHashes = nullptr;

    void ReleaseEntry(CachedTypeTreeData& entry)
    {
        entry.data->Release();
    }

    void CreateCache(void*)
    {
        s_Cache = TRELM_NEW(Cache, kMemTypeTree)(kMemTypeTree, kMissing);
        s_ClassNameHashes = TRELM_NEW(ClassNameHashCache, kMemTypeTree)(kMemTypeTree, kMissingClassNameHash);
        // The class hashes are keyed by class addresses, which a new set of classes may reuse.
        GlobalCallbacks::Get().ScriptsLoaded().Register(&TypeTreeCache::Clear);
    }

    void DestroyCache(void*)
    {
        GlobalCallbacks::Get().ScriptsLoaded().Unregister(&TypeTreeCache::Clear);
        s_Cache->ClearImmediately(&ReleaseEntry);
        TRELM_DELETE(s_Cache, kMemTypeTree);
        s_Cache = nullptr;
        s_ClassNameHashes->ClearImmediately(nullptr);
        TRELM_DELETE(s_ClassNameHashes, kMemTypeTree);
        s_ClassNameHashes = nullptr;
    }

    RegisterRuntimeInitializeAndCleanup s_CacheNode(&CreateCache, &DestroyCache);

    // The hash of the class's full name, remembered per class.
    uint64_t ScriptClassNameHash(ScriptingClassPtr klass)
    {
        const uint64_t key = ~uint64_t(uintptr_t(klass));
        if (s_ClassNameHashes != nullptr)
        {
            const ClassNameHash cached = s_ClassNameHashes->Find(key);
            if (cached.missing == 0)
                return cached.hash;
        }
        char* name = Scripting::GetTypeName(Scripting::GetClassType(klass));
        if (name == nullptr)
            return 0;
        const uint64_t hash = CityHash64(name, strlen(name));
        Scripting::FreeTypeName(name);
        if (s_ClassNameHashes != nullptr)
            s_ClassNameHashes->Insert(key, ClassNameHash { 0, hash });
        return hash;
    }

    // What a script host's tree depends on beyond its engine class: the instance whose fields
    // follow the host's own, and that instance's class.
    struct ScriptPart
    {
        bool isHost = false;
        ScriptingObjectPtr instance = nullptr;
        ScriptingClassPtr klass = nullptr; // set only when the instance's fields are transferred
    };

    ScriptPart FindScriptPart(Object& object)
    {
        ScriptPart part;
        IManagedObjectHost* host = IManagedObjectHost::FromObject(&object);
        if (host == nullptr)
            return part;
        part.isHost = true;
        const SerializableManagedRef& reference = host->GetManagedReference();
        part.instance = reference.GetInstance(object);
        if (part.instance != nullptr)
            part.klass = reference.GetClass();
        return part;
    }

    // Hosts of different script classes share their engine class but not their layout.
    uint64_t ObjectKey(const Object& object, uint32_t transferFlags, const ScriptPart& script)
    {
        const int32_t classID = object.GetType()->classID;
        const uint64_t h = CityHash64(&transferFlags, sizeof(transferFlags));
        const uint64_t key = CityHash64WithSeed(&classID, sizeof(classID), h);
        if (script.klass == nullptr)
            return key;
        const uint64_t nameHash = ScriptClassNameHash(script.klass);
        return CityHash64WithSeed(&nameHash, sizeof(nameHash), key);
    }
}

void TypeTreeCache::Clear()
{
    if (s_Cache != nullptr)
        s_Cache->Clear(&ReleaseEntry);
    if (s_ClassNameHashes != nullptr)
        s_ClassNameHashes->Clear(nullptr);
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
    const ScriptPart script = FindScriptPart(*object);
    const uint64_t key = ObjectKey(*object, transferFlags, script);
    // A host without a usable instance has no script fields in its tree yet: it is not cached.
    const bool cacheable = !script.isHost || script.klass != nullptr;
    if (cacheable && s_Cache != nullptr)
    {
        // A Clear on another thread releases the entry's data only after this scope.
        Cache::ReadScope scope(*s_Cache);
        const CachedTypeTreeData cached = s_Cache->Find(key);
        if (cached.missing == 0)
        {
            tree.SetSharedData(cached.data);
            return true;
        }
    }

    const TypeRecord* type = object->GetType();
    TypeTree built(kMemTypeTree, true);
    const uint32_t managedSize = script.klass != nullptr ? uint32_t(Scripting::GetClassInstanceSize(script.klass)) : 0;
    TypeTreeBuilder builder(transferFlags, built, object, uint32_t(type->size), script.klass != nullptr ? script.instance : nullptr, managedSize);
    builder.OpenField("Base", type->className, object, 0);
    object->TransferTypeTree(builder);
    builder.CloseField();
    tree = built;
    if (!cacheable || s_Cache == nullptr)
        return false;

    // The cache's reference; another thread may have stored the key meanwhile, keeping its tree.
    built.GetData()->Retain();
    bool inserted = false;
    s_Cache->Insert(key, CachedTypeTreeData { 0, transferFlags, built.GetData() }, &inserted);
    if (!inserted)
        built.GetData()->Release();
    return true;
}
