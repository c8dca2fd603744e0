#include "TestSupport/ObjectModel/BaseClassesTestTypes.h"

#include "Runtime/BaseClasses/ObjectArena.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "TestSupport/Core/TestClassIDs.h"

// Each class registered below has one line here. TestArenaObject alone uses the arena form;
// TestDerivedArenaObject uses the plain one.
TRELM_IMPLEMENT_OBJECT_CLASS(TestObject)
TRELM_IMPLEMENT_OBJECT_CLASS(TestDerivedObject)
TRELM_IMPLEMENT_OBJECT_CLASS(TestSiblingObject)
TRELM_IMPLEMENT_OBJECT_CLASS_IN_ARENA(TestArenaObject)
TRELM_IMPLEMENT_OBJECT_CLASS(TestDerivedArenaObject)
TRELM_IMPLEMENT_OBJECT_CLASS(TestPlayerSettings)
TRELM_IMPLEMENT_OBJECT_CLASS(TestInputManager)
TRELM_IMPLEMENT_OBJECT_CLASS(TestBuildSettings)
TRELM_IMPLEMENT_OBJECT_CLASS(TestGraphicsSettings)
TRELM_IMPLEMENT_OBJECT_CLASS(TestQualitySettings)
TRELM_IMPLEMENT_OBJECT_CLASS(TestRuntimeInitializeOnLoadManager)

int TestObject::s_LastCleanupInstanceID = 0;
int TestObject::s_CleanupCount = 0;

void TestObject::CleanupOnUnregister()
{
    // Recorded before the base cleanup runs. Both values are static, so they outlast the object
    // and are shared by every instance whose cleanup comes through here.
    s_LastCleanupInstanceID = GetInstanceID();
    ++s_CleanupCount;
    Super::CleanupOnUnregister();
}

void RegisterBaseClassesTestTypes()
{
    TypeManager& types = GetTypeManager();
    types.RegisterType(MakeObjectTypeRegistration<TestObject>("TestObject", "", "Tests", TestClassIDs::kBaseClasses + 1));
    types.RegisterType(MakeObjectTypeRegistration<TestDerivedObject>("TestDerivedObject", "", "Tests", TestClassIDs::kBaseClasses + 2));
    types.RegisterType(MakeObjectTypeRegistration<TestSiblingObject>("TestSiblingObject", "", "Tests", TestClassIDs::kBaseClasses + 3));
    types.RegisterType(MakeObjectTypeRegistration<TestArenaObject>("TestArenaObject", "", "Tests", TestClassIDs::kBaseClasses + 4));
    types.RegisterType(MakeObjectTypeRegistration<TestDerivedArenaObject>("TestDerivedArenaObject", "", "Tests", TestClassIDs::kBaseClasses + 5));
    // From here on the registered names drop the Test prefix, and the IDs are fixed numbers
    // instead of offsets from kBaseClasses.
    types.RegisterType(MakeObjectTypeRegistration<TestPlayerSettings>("PlayerSettings", "", "Tests", 129));
    types.RegisterType(MakeObjectTypeRegistration<TestInputManager>("InputManager", "", "Tests", 13));
    types.RegisterType(MakeObjectTypeRegistration<TestBuildSettings>("BuildSettings", "", "Tests", 141));
    types.RegisterType(MakeObjectTypeRegistration<TestGraphicsSettings>("GraphicsSettings", "", "Tests", 30));
    types.RegisterType(MakeObjectTypeRegistration<TestQualitySettings>("QualitySettings", "", "Tests", 47));
    types.RegisterType(MakeObjectTypeRegistration<TestRuntimeInitializeOnLoadManager>("RuntimeInitializeOnLoadManager", "", "Tests", 300));
}

TestPersistentManager::~TestPersistentManager()
{
    // Destroys what LoadObject created, looking objects up by ID because the manager keeps no
    // pointers. It stays installed until they are gone and then clears the global pointer.
    for (int32_t instanceID : m_LoadedIDs)
        Object::DestroyObject(Object::IDToPointer(instanceID));
    SetPersistentManager(nullptr);
}

int32_t TestPersistentManager::AddFileObject(const char* path, int64_t localIdentifier, const TypeRecord* type)
{
    const int32_t instanceID = m_NextInstanceID;
    m_NextInstanceID += 2;
    // Adding the same path and identifier again points the pair at a new ID, while the old ID
    // keeps its type and can still be loaded. A null type gives an ID that LoadObject answers with
    // null.
    m_Files[std::make_pair(std::string(path), localIdentifier)] = instanceID;
    if (type != nullptr)
        m_Types[instanceID] = type;
    return instanceID;
}

Object* TestPersistentManager::LoadObject(int32_t instanceID)
{
    // Counts failed loads as well, since it comes before the lookup.
    ++loadObjectCalls;
    auto found = m_Types.find(instanceID);
    if (found == m_Types.end())
        return nullptr;
    Object* object = Object::CreateByType(Object::GetTypeStatic(), found->second, instanceID, kMemBaseObject, kCreateObjectDefault);
    if (object == nullptr)
        return nullptr;
    // The object is marked persistent before Reset and AwakeFromLoad, so both run with the flag
    // already set.
    Object::SetPersistentFlag(object, true);
    object->Reset();
    object->AwakeFromLoad(kDidLoadFromDisk);
    m_LoadedIDs.push_back(instanceID);
    return object;
}

int32_t TestPersistentManager::GetInstanceIDFromPathAndLocalID(const char* path, int64_t localIdentifier)
{
    auto found = m_Files.find(std::make_pair(std::string(path), localIdentifier));
    if (found != m_Files.end())
        return found->second;
    // Unknown pairs get an ID with nothing behind it, as a real file list would.
    return AddFileObject(path, localIdentifier, nullptr);
}

void TestPersistentManager::MakeObjectUnpersistent(int32_t instanceID, int mode)
{
    // Logged even when no object with this ID is in memory. An object that is there loses its
    // persistent flag but isn't destroyed.
    unpersisted.emplace_back(instanceID, mode);
    if (Object* object = Object::IDToPointer(instanceID))
        Object::SetPersistentFlag(object, false);
}

void TestPersistentManager::LoadObjects(const int32_t* instanceIDs, size_t count)
{
    // Records the request without creating objects. Each call replaces the previous list, so
    // batchLoaded shows the latest batch.
    batchLoaded.assign(instanceIDs, instanceIDs + count);
}

int TestPersistentManager::LoadFileCompletely(const char* path)
{
    filesLoaded.push_back(path);
    // The result is whatever the test put in loadFileResult; the path is logged and no file is
    // read.
    return loadFileResult;
}
