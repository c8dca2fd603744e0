#include "Runtime/PreloadManager/GarbageCollectSharedAssets.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/PreloadManager/LoadingCallbacks.h"
#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <set>

namespace
{
    class ReferenceMarker : public GenerateIDFunctor
    {
    public:
        explicit ReferenceMarker(dynamic_array<int32_t>& pending) : m_Pending(pending) {}
        int32_t RemapInstanceID(int32_t instanceID, uint32_t metaFlags) override
        {
            (void)metaFlags;
            if (instanceID != 0)
                m_Pending.push_back(instanceID);
            return instanceID;
        }

    private:
        dynamic_array<int32_t>& m_Pending;
    };

    // Assets: neither scene objects nor managers, and not marked to be kept.
    bool IsUnloadableAsset(const Object& object)
    {
        return !object.IsDerivedFrom(GameObject::GetTypeStatic()) && !object.IsDerivedFrom(Trelm::Component::GetTypeStatic())
            && !object.IsDerivedFrom(GameManager::GetTypeStatic()) && !Object::IsExemptFromSceneCleanup(&object);
    }
}

void GarbageCollectSharedAssets(bool first, bool second)
{
    (void)first;
    (void)second;
    dynamic_array<int32_t> candidates(kMemTempAlloc);
    dynamic_array<int32_t> pending(kMemTempAlloc);
    {
        dynamic_array<Object*> objects(kMemTempAlloc);
        Object::FindObjectsOfType(Object::GetTypeStatic(), objects);
        for (const Object* object : objects)
            (IsUnloadableAsset(*object) ? candidates : pending).push_back(object->GetInstanceID());
    }
    LoadingCallbacks::UnusedAssetRoots().Invoke(pending);

    // Only registered objects are walked: nothing is loaded by the marking.
    std::set<int32_t> marked;
    ReferenceMarker marker(pending);
    while (!pending.empty())
    {
        const int32_t instanceID = pending.back();
        pending.pop_back();
        if (!marked.insert(instanceID).second)
            continue;
        Object* object = Object::IDToPointer(instanceID);
        if (object == nullptr)
            continue;
        PPtrRemapper remapper(0, false);
        remapper.SetGenerateIDFunctor(&marker);
        object->TransferRemap(remapper);
    }

    int unloaded = 0;
    for (int32_t instanceID : candidates)
    {
        if (marked.count(instanceID) != 0)
            continue;
        Object* object = Object::IDToPointer(instanceID);
        if (object == nullptr)
            continue;
        // One read from a file is deleted, not destroyed: its ID keeps the file mapping and
        // loads again when referenced.
        if (object->IsPersistent())
            Object::DeleteObject(object);
        else
            Object::DestroyObject(object);
        ++unloaded;
    }
    dynamic_array<Object*> remaining(kMemTempAlloc);
    Object::FindObjectsOfType(Object::GetTypeStatic(), remaining);
    printf_console("\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n", unloaded, int(remaining.size()));
}
