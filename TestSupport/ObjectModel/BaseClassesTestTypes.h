#pragma once
// Classes the object-model tests register in the process-wide type tree, and a persistent
// manager test double.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/PersistentManager.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

// Records what the registry does to it.
class TestObject : public Object
{
    TRELM_DECLARE_OBJECT_CLASS(TestObject, Object)
public:
    explicit TestObject(MemLabelId label) : Object(label) {}

    void Reset() override { calls.push_back("Reset"); }
    void AwakeFromLoad(int mode) override { calls.push_back("Awake " + std::to_string(mode)); }
    void CleanupOnUnregister() override;

    std::vector<std::string> calls;
    // Set by CleanupOnUnregister: the ID it still had then, and how often it ran.
    static int s_LastCleanupInstanceID;
    static int s_CleanupCount;
};

class TestDerivedObject : public TestObject
{
    TRELM_DECLARE_OBJECT_CLASS(TestDerivedObject, TestObject)
public:
    explicit TestDerivedObject(MemLabelId label) : TestObject(label) {}
};

class TestSiblingObject : public Object
{
    TRELM_DECLARE_OBJECT_CLASS(TestSiblingObject, Object)
public:
    explicit TestSiblingObject(MemLabelId label) : Object(label) {}
};

// Made in an arena of its own, and a class derived from it, which is not.
class TestArenaObject : public Object
{
    TRELM_DECLARE_OBJECT_CLASS(TestArenaObject, Object)
public:
    explicit TestArenaObject(MemLabelId label) : Object(label) {}
    char payload[200] = {};
};

class TestDerivedArenaObject : public TestArenaObject
{
    TRELM_DECLARE_OBJECT_CLASS(TestDerivedArenaObject, TestArenaObject)
public:
    explicit TestDerivedArenaObject(MemLabelId label) : TestArenaObject(label) {}
};

// Stand-ins for the global managers start-up loads, named as the manager table expects; each
// refuses its stored data while s_RefuseLoad is set.
#define TRELM_TEST_GLOBAL_MANAGER(ClassName) \
    class Test##ClassName : public GlobalGameManager \
    { \
        TRELM_DECLARE_OBJECT_CLASS(Test##ClassName, GlobalGameManager) \
    public: \
        explicit Test##ClassName(MemLabelId label) : GlobalGameManager(label) {} \
        bool IsLoadAccepted() const override { return !s_RefuseLoad; } \
        static inline bool s_RefuseLoad = false; \
    };
TRELM_TEST_GLOBAL_MANAGER(PlayerSettings)
TRELM_TEST_GLOBAL_MANAGER(InputManager)
TRELM_TEST_GLOBAL_MANAGER(BuildSettings)
TRELM_TEST_GLOBAL_MANAGER(GraphicsSettings)
TRELM_TEST_GLOBAL_MANAGER(QualitySettings)
TRELM_TEST_GLOBAL_MANAGER(RuntimeInitializeOnLoadManager)
#undef TRELM_TEST_GLOBAL_MANAGER

void RegisterBaseClassesTestTypes();

// A loading layer over an in-memory table: (path, local identifier) -> instance ID -> type.
// LoadObject makes the object of a known ID on first request, as a loader would.
class TestPersistentManager : public PersistentManager
{
public:
    TestPersistentManager() { SetPersistentManager(this); }
    ~TestPersistentManager() override;

    // The file object (path, localIdentifier) is an object of type, with a new positive ID.
    int32_t AddFileObject(const char* path, int64_t localIdentifier, const TypeRecord* type);

    Object* LoadObject(int32_t instanceID) override;
    Object* ReadObject(int32_t instanceID, int) override { return LoadObject(instanceID); }
    Object* FindPendingObject(int32_t) override { return nullptr; }
    LocalSerializedObjectIdentifier InstanceIDToFileAndLocalID(int32_t) override { return {}; }
    int32_t FileAndPathIDToInstanceID(const LocalSerializedObjectIdentifier&) override { return 0; }
    int32_t GetInstanceIDFromPathAndLocalID(const char* path, int64_t localIdentifier) override;
    bool IsObjectAvailable(int32_t instanceID) override { return m_Types.count(instanceID) != 0; }
    void MakeObjectUnpersistent(int32_t instanceID, int mode) override;
    void LoadObjects(const int32_t* instanceIDs, size_t count) override;
    int LoadFileCompletely(const char* path) override;

    int loadObjectCalls = 0;
    std::vector<int32_t> batchLoaded;
    std::vector<std::string> filesLoaded;
    std::vector<std::pair<int32_t, int> > unpersisted;
    int loadFileResult = 0;

private:
    std::map<std::pair<std::string, int64_t>, int32_t> m_Files;
    std::map<int32_t, const TypeRecord*> m_Types;
    std::vector<int32_t> m_LoadedIDs;
    int32_t m_NextInstanceID = 2;
};
