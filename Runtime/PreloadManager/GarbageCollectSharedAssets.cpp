#include "Runtime/PreloadManager/GarbageCollectSharedAssets.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Misc/BatchDeleteObjects.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Runtime/Scripting/ManagedReference/SerializableManagedRef.h"
#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>

#define TRELM_LOG_SOURCE "Runtime/PreloadManager/GarbageCollectSharedAssets.cpp"

namespace
{
    constexpr uint32_t kTypeIndexMask = (1u << 29) - 1;
    constexpr uint32_t kMarkedBit = 1u << 29;
    constexpr uint32_t kPersistentBit = 1u << 30;
    constexpr uint32_t kRootBit = 1u << 31;
    constexpr uint32_t kHideFlagDontUnload = 32;

    struct CollectionEntry
    {
        Object* object;
        uint32_t bits;
        int32_t instanceID;
    };
    static_assert(sizeof(CollectionEntry) == 16, "one 16-byte entry per registered object");

    struct IDToEntry
    {
        int32_t instanceID;
        uint32_t entry;
    };

    // Classes whose marked objects keep nothing else alive: a container of everything (the
    // Resources folder's), preload tables, and textures that only reference their own data.
    const char* const kLeafClasses[] = {"ResourceManager", "PreloadData", "Texture3D", "Texture2DArray", "CubemapArray", "LowerResBlitTexture"};

    Mutex s_UnloadMutex;

    // The marking visitor: every referenced ID it is handed is marked and, unless a leaf, its
    // references are followed later.
    class GenericSlowGarbageCollector : public GenerateIDFunctor
    {
    public:
        GenericSlowGarbageCollector(dynamic_array<CollectionEntry>& entries, const dynamic_array<IDToEntry>& idMap,
                                    const dynamic_array<const TypeRecord*>& leafTypes)
            : m_Entries(entries), m_IDMap(idMap), m_LeafTypes(leafTypes), m_Stack(kMemTempAlloc)
        {
        }

        int32_t RemapInstanceID(int32_t instanceID, uint32_t metaFlags) override
        {
            (void)metaFlags;
            MarkInstanceID(instanceID);
            return instanceID;
        }

        void MarkInstanceID(int32_t instanceID)
        {
            if (instanceID == 0)
                return;
            const IDToEntry* at = std::lower_bound(m_IDMap.begin(), m_IDMap.end(), instanceID,
                                                   [](const IDToEntry& entry, int32_t id) { return entry.instanceID < id; });
            if (at != m_IDMap.end() && at->instanceID == instanceID)
                MarkEntry(at->entry);
        }

        void MarkEntry(uint32_t index)
        {
            CollectionEntry& entry = m_Entries[index];
            if (entry.bits & kMarkedBit)
                return;
            entry.bits |= kMarkedBit;
            if (!IsLeaf(entry.object))
                m_Stack.push_back(index);
        }

        // Follows references until nothing new is reached, last pushed first.
        void Drain()
        {
            while (!m_Stack.empty())
            {
                const uint32_t index = m_Stack.back();
                m_Stack.pop_back();
                PPtrRemapper remapper(0, false);
                remapper.SetGenerateIDFunctor(this);
                m_Entries[index].object->TransferRemap(remapper);
            }
        }

    private:
        bool IsLeaf(const Object* object) const
        {
            for (const TypeRecord* leaf : m_LeafTypes)
            {
                if (object->GetType() == leaf)
                    return true;
            }
            return false;
        }

        dynamic_array<CollectionEntry>& m_Entries;
        const dynamic_array<IDToEntry>& m_IDMap;
        const dynamic_array<const TypeRecord*>& m_LeafTypes;
        dynamic_array<uint32_t> m_Stack;
    };

    bool IsAttachedComponentRoot(const Object& object, const TypeRecord* scriptBehaviour)
    {
        if (!object.IsDerivedFrom(Trelm::Component::GetTypeStatic()))
            return false;
        // A script behaviour counts only while it hangs on a game object.
        if (scriptBehaviour != nullptr && object.IsDerivedFrom(scriptBehaviour))
            return static_cast<const Trelm::Component&>(object).GetGameObjectPtr() != nullptr;
        return true;
    }

    // The platform's clock, as the unload's own time is read: a headless run's clock is the frame
    // clock, so its report repeats run to run.
    double Milliseconds(double from, double to) { return (to - from) * 1000.0; }
}

int GarbageCollectSharedAssets(bool scanScriptObjects, bool nonPersistentAreRoots)
{
    (void)scanScriptObjects;
    Mutex::AutoLock lock(s_UnloadMutex);
    const double start = PlatformSecondsSinceStartup();

    // 1. Snapshot: what is registered now; objects loaded later are not candidates.
    dynamic_array<CollectionEntry> entries(kMemTempAlloc);
    {
        dynamic_array<Object*> objects(kMemTempAlloc);
        Object::FindObjectsOfType(Object::GetTypeStatic(), objects);
        entries.reserve(objects.size(), true);
        for (Object* object : objects)
        {
            uint32_t bits = object->GetType()->runtimeTypeIndex & kTypeIndexMask;
            if (object->IsPersistent())
                bits |= kPersistentBit;
            if ((object->GetHideFlags() & kHideFlagDontUnload) || (nonPersistentAreRoots && !object->IsPersistent()))
                bits |= kRootBit;
            entries.push_back(CollectionEntry{object, bits, object->GetInstanceID()});
        }
    }
    const size_t objectsBefore = entries.size();

    dynamic_array<const TypeRecord*> leafTypes(kMemTempAlloc);
    for (const char* name : kLeafClasses)
    {
        if (const TypeRecord* type = GetTypeManager().FindTypeByName(name))
            leafTypes.push_back(type);
    }

    // 2. Candidates and roots. Scene game objects and transforms made at run time are neither:
    // their components are the roots.
    const TypeRecord* scriptBehaviour = GetTypeManager().FindTypeByName("MonoBehaviour");
    dynamic_array<uint32_t> roots(kMemTempAlloc);
    for (size_t i = 0; i < entries.size();)
    {
        const Object& object = *entries[i].object;
        const bool persistent = (entries[i].bits & kPersistentBit) != 0;
        if (!persistent && (object.GetType() == GameObject::GetTypeStatic() || object.GetType() == Transform::GetTypeStatic()))
        {
            entries[i] = entries.back();
            entries.pop_back();
            continue;
        }
        if ((!persistent && IsAttachedComponentRoot(object, scriptBehaviour)) || (entries[i].bits & kRootBit))
            roots.push_back(uint32_t(i));
        ++i;
    }
    const double afterFind = PlatformSecondsSinceStartup();

    // 3. Object mapping.
    dynamic_array<IDToEntry> idMap(kMemTempAlloc);
    idMap.reserve(entries.size(), true);
    for (size_t i = 0; i < entries.size(); ++i)
        idMap.push_back(IDToEntry{entries[i].instanceID, uint32_t(i)});
    std::sort(idMap.begin(), idMap.end(), [](const IDToEntry& a, const IDToEntry& b) { return a.instanceID < b.instanceID; });
    const double afterMapping = PlatformSecondsSinceStartup();

    // 4. More roots, then 5. mark. Roots of step 2 are marked here, so their references are
    // followed like any other's.
    GenericSlowGarbageCollector collector(entries, idMap, leafTypes);
    for (uint32_t root : roots)
        collector.MarkEntry(root);
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
    {
        if (Object* manager = GetManagerBySlot(slot))
            collector.MarkInstanceID(manager->GetInstanceID());
    }
    {
        dynamic_array<int32_t> extraRoots(kMemTempAlloc);
        GlobalCallbacks::Get().UnusedAssetRoots().Invoke(extraRoots);
        for (int32_t instanceID : extraRoots)
            collector.MarkInstanceID(instanceID);
    }
    collector.Drain();
    const double afterMark = PlatformSecondsSinceStartup();

    // 6. Marking only reads what is registered; a load meanwhile (another thread's integration)
    // shows as a changed count.
    {
        dynamic_array<Object*> objects(kMemTempAlloc);
        Object::FindObjectsOfType(Object::GetTypeStatic(), objects);
        if (objects.size() != objectsBefore)
            TRELM_ERROR("UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or crashes.");
    }

    // 7. Sweep.
    dynamic_array<int32_t> unused(kMemTempAlloc);
    for (const CollectionEntry& entry : entries)
    {
        if (!(entry.bits & kMarkedBit))
            unused.push_back(entry.instanceID);
    }
    // Script instances are given up here, on the main thread: the batch's destructors run on the
    // deletion thread. A release may end in script code: each object is looked up again.
    for (int32_t instanceID : unused)
    {
        Object* object = Object::IDToPointer(instanceID);
        if (SerializableManagedRef* reference = GameObjectUtility::GetSerializableManagedRef(object))
            reference->ReleaseInstance(*object);
    }
    BatchDeleteObjects::DeleteByInstanceIDs(unused.data(), uint32_t(unused.size()));
    const double afterDelete = PlatformSecondsSinceStartup();

    // 8. Report.
    dynamic_array<Object*> remaining(kMemTempAlloc);
    Object::FindObjectsOfType(Object::GetTypeStatic(), remaining);
    const int objectsNow = int(remaining.size());
    printf_console("\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n", int(objectsBefore) - objectsNow, objectsNow);
    printf_console("Total: %f ms (FindLiveObjects: %f ms CreateObjectMapping: %f ms MarkObjects: %f ms  DeleteObjects: %f ms)\n\n",
                   Milliseconds(start, afterDelete), Milliseconds(start, afterFind), Milliseconds(afterFind, afterMapping),
                   Milliseconds(afterMapping, afterMark), Milliseconds(afterMark, afterDelete));
    return int(unused.size());
}
