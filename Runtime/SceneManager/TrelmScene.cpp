/*
 * Builds, reference-counts and destroys scene records, and ties each one to its root transforms,
 * level managers and physics scenes. Create places a record holding one reference in the scene
 * manager's memory; the Release that drops the last reference unlinks the roots and gives back the
 * physics scenes the record owns before the memory goes. ExtractLevelManagers fills the four
 * manager IDs from a load queue and creates what is missing, and ApplyLevelManagers then publishes
 * them to the global slots. Managers are held as instance IDs, so GetLevelManager resolves them
 * afresh on each use.
 */
#include "Runtime/SceneManager/TrelmScene.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TypeRecord.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <new>

#define TRELM_LOG_SOURCE "Runtime/SceneManager/TrelmScene"

namespace
{
}

TrelmScene* TrelmScene::Create(MemLabelId label, const char* path, const char* sharedAssetsPath, const GUID& guid, int32_t buildIndex)
{
    void* memory = TRELM_MALLOC(kMemSceneManager, sizeof(TrelmScene));
    return new (memory) TrelmScene(label, path, sharedAssetsPath, guid, buildIndex);
}

TrelmScene::TrelmScene(MemLabelId label, const char* path, const char* sharedAssetsPath, const GUID& guid, int32_t buildIndex)
    : m_Label(label)
    , m_RefCount(1)
    , m_Handle(Object::NewInstanceID())
    , m_Path(path, kMemSceneManager)
    , m_Name(kMemSceneManager)
    , m_SharedAssetsPath(sharedAssetsPath, kMemSceneManager)
    , m_GUID(guid)
    , m_BuildIndex(buildIndex)
    , m_LoadingState(kNotLoaded)
    , m_LevelManagers{}
    , m_PhysicsScene(0)
    , m_Physics2DScene(0)
    , m_OwnedAssets(kMemSceneManager)
{
    // For a path such as "Levels/Town.scene" the last component is Town.scene, and the name
    // becomes Town.
    m_Name = DeletePathNameExtension(GetLastPathNameComponent(m_Path));
}

TrelmScene::~TrelmScene()
{
    // Roots still linked must not point at a freed record.
    while (!m_Roots.empty())
        DetachRoot(*m_Roots.first()->GetOwner());
    ReleasePhysicsScenes();
}

void TrelmScene::Release(TrelmScene*& scene)
{
    // The pointer is copied and nulled first, so the caller's variable is already null while the
    // destructor runs. A null input does nothing.
    TrelmScene* released = scene;
    scene = nullptr;
    // fetch_sub returns the count before the drop, so 1 means this was the last reference; with
    // two holders the first call sees 2 and destroys nothing. Acquire-release order makes the
    // other holders' writes visible to the destructor.
    if (released != nullptr && released->m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        // The record came from placement new, so its destructor is called by hand and the memory
        // goes back under the label Create allocated it with.
        released->~TrelmScene();
        TRELM_FREE(kMemSceneManager, released);
    }
}

void TrelmScene::ReleasePhysicsScenes()
{
    // Only scenes of their own: the default scenes belong to the physics modules.
    IPhysics* physics = GetIPhysics();
    // Handle 0 is the value set at construction and is skipped, like one already released.
    if (physics != nullptr && m_PhysicsScene != kNoPhysicsScene && m_PhysicsScene != 0 && !physics->IsDefaultPhysicsScene(m_PhysicsScene))
        physics->ReleasePhysicsScene(m_PhysicsScene);
    IPhysics2D* physics2D = GetIPhysics2D();
    if (physics2D != nullptr && m_Physics2DScene != kNoPhysicsScene && m_Physics2DScene != 0 && m_Physics2DScene != physics2D->GetDefaultPhysicsScene())
        physics2D->DestroyPhysicsScene(m_Physics2DScene);
    m_PhysicsScene = kNoPhysicsScene;
    m_Physics2DScene = kNoPhysicsScene;
}

// --- Roots -------------------------------------------------------------------------------------

void TrelmScene::AttachRoot(TrelmScene& scene, Transform& transform)
{
    if (transform.IsLinkedAsSceneRoot())
        return;
    transform.LinkSceneRoot(scene);
}

void TrelmScene::DetachRoot(Transform& transform)
{
    transform.UnlinkSceneRoot();
}

size_t TrelmScene::GetRootCount() const
{
    size_t count = 0;
    for (const ListNode<Transform>* node = m_Roots.first(); node != m_Roots.end(); node = node->GetNext())
        ++count;
    return count;
}

Transform* TrelmScene::GetFirstRoot() const
{
    return m_Roots.empty() ? nullptr : m_Roots.first()->GetOwner();
}

// --- Level managers ----------------------------------------------------------------------------

Object* TrelmScene::GetLevelManager(int slot) const
{
    const int index = slot - kFirstLevelManagerSlot;
    // Slot 19 gives index -1 and slot 24 gives 4, both refused. ID 0 means no manager and is never
    // looked up.
    if (index < 0 || index >= kLevelManagerCount || m_LevelManagers[index] == 0)
        return nullptr;
    return Object::IDToPointerMaybeLoad(m_LevelManagers[index], 0);
}

void TrelmScene::ExtractLevelManagers(const AwakeFromLoadQueue& queue)
{
    const ManagerContext& table = GetManagerSlotTable();
    // IDs from an earlier call go first, so a class absent from the queue starts the second pass
    // at 0.
    for (int i = 0; i < kLevelManagerCount; ++i)
        m_LevelManagers[i] = 0;
    const dynamic_array<AwakeFromLoadQueue::Item>& managers = queue.GetRow(AwakeFromLoadQueue::kManagersRow);
    for (int i = 0; i < kLevelManagerCount; ++i)
    {
        const TypeRecord* type = table.m_ManagerTypes[kFirstLevelManagerSlot + i];
        if (type == nullptr)
            continue;
        bool found = false;
        for (const AwakeFromLoadQueue::Item& item : managers)
        {
            if (item.type != type)
                continue;
            if (found)
            {
                TRELM_ERROR_OBJECT(item.instanceID, "Multiple managers are loaded of type: %s", type->className);
                continue;
            }
            // Set even when the next line stores 0, so a later item of the same class is reported
            // and not taken instead.
            found = true;
            m_LevelManagers[i] = item.object != nullptr && item.object->IsDerivedFrom(LevelGameManager::GetTypeStatic()) ? item.instanceID : 0;
        }
    }
    // This pass tests by resolving, so an ID whose object cannot be had gets a new manager too,
    // not just an ID of 0.
    for (int i = 0; i < kLevelManagerCount; ++i)
    {
        const TypeRecord* type = table.m_ManagerTypes[kFirstLevelManagerSlot + i];
        if (type == nullptr || GetLevelManager(kFirstLevelManagerSlot + i) != nullptr)
            continue;
        Object* made = Object::CreateFromCode(type, kDefaultAwakeFromLoad, kMemBaseObject);
        if (made == nullptr)
            continue;
        made->SetName(type->className);
        m_LevelManagers[i] = made->GetInstanceID();
    }
}

void TrelmScene::ApplyLevelManagers() const
{
    for (int i = 0; i < kLevelManagerCount; ++i)
    {
        if (Object* manager = GetLevelManager(kFirstLevelManagerSlot + i))
            SetManagerBySlot(kFirstLevelManagerSlot + i, manager);
    }
}
