#include "Runtime/Serialize/PersistentManager.h"

#include "Runtime/BaseClasses/Object.h"

namespace
{
    // The honest manager of a player without a loading layer: no file, no mapping, no object.
    class NothingLoadablePersistentManager final : public PersistentManager
    {
    public:
        Object* LoadObject(int32_t) override { return nullptr; }
        // A live object is found as by every manager; nothing is read.
        Object* ReadObject(int32_t instanceID, int) override { return Object::IDToPointer(instanceID); }
        Object* FindPendingObject(int32_t) override { return nullptr; }
        LocalSerializedObjectIdentifier InstanceIDToFileAndLocalID(int32_t) override { return {}; }
        // No file can be mapped, so no ID can be handed out for it.
        int32_t FileAndPathIDToInstanceID(const LocalSerializedObjectIdentifier&) override { return 0; }
        int32_t GetInstanceIDFromPathAndLocalID(const char*, int64_t) override { return 0; }
        bool IsObjectAvailable(int32_t) override { return false; }
        // Nothing is ever made persistent through this manager, so nothing is to be undone.
        void MakeObjectUnpersistent(int32_t, int) override {}
        void LoadObjects(const int32_t*, size_t) override {}
        // There is no file it could load.
        int LoadFileCompletely(const char*) override { return 1; }
    };

    NothingLoadablePersistentManager s_NothingLoadable;
    PersistentManager* s_Installed = nullptr;
}

PersistentManager& GetPersistentManager()
{
    return s_Installed != nullptr ? *s_Installed : s_NothingLoadable;
}

void SetPersistentManager(PersistentManager* manager)
{
    s_Installed = manager;
}
