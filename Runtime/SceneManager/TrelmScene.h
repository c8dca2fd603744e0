#pragma once
// TrelmScene: one scene of the running game: its name and build index, its load state, its root
// transforms, its four level managers (manager slots 20-23), its physics scenes and the assets
// created from its file. Reference-counted: the scene manager's lists and a load operation each
// hold one; the record goes with the last.
//
// The root list links every root transform of the scene; each root points back to its scene.
// The transform hierarchy keeps it (AttachRoot / DetachRoot) as transforms become or stop being
// roots. Main thread only, except that a loading thread reads the label and the shared-assets
// path, which never change after creation.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

class AwakeFromLoadQueue;
class GameObject;
class Object;
class Transform;

class TrelmScene
{
public:
    enum LoadingState
    {
        kNotLoaded = 0,
        kLoading = 1,
        kLoaded = 2,
        kUnloading = 3
    };
    static constexpr int kLevelManagerCount = 4;
    static constexpr int kFirstLevelManagerSlot = 20;
    // A released physics scene.
    static constexpr int32_t kNoPhysicsScene = -1;

    // A new record with one reference and a fresh handle, state kNotLoaded. label: the label the
    // objects of its scene file are made under. The name is the path's last component without
    // its extension.
    static TrelmScene* Create(MemLabelId label, const char* path, const char* sharedAssetsPath, const GUID& guid, int32_t buildIndex);
    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Drops the reference held in scene and nulls it; the last one destroys the record.
    static void Release(TrelmScene*& scene);
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }

    MemLabelId GetMemoryLabel() const { return m_Label; }
    int32_t GetHandle() const { return m_Handle; }
    const core::string& GetPath() const { return m_Path; }
    const core::string& GetName() const { return m_Name; }
    const core::string& GetSharedAssetsPath() const { return m_SharedAssetsPath; }
    const GUID& GetGUID() const { return m_GUID; }
    int32_t GetBuildIndex() const { return m_BuildIndex; }
    LoadingState GetLoadingState() const { return m_LoadingState; }
    void SetLoadingState(LoadingState state) { m_LoadingState = state; }
    bool IsLoaded() const { return m_LoadingState == kLoaded; }
    // Its scene file, or its shared-assets file, did not read: it is loaded empty or without
    // its assets. Set on the main thread when the load integrates.
    bool HasLoadFailed() const { return m_LoadFailed; }
    void SetLoadFailed() { m_LoadFailed = true; }

    // --- Roots ---------------------------------------------------------------------------------
    // Nothing when transform is already linked; else it joins the end of scene's root list.
    static void AttachRoot(TrelmScene& scene, Transform& transform);
    // Unlinks a linked transform and clears its scene.
    static void DetachRoot(Transform& transform);
    const List<Transform>& GetRoots() const { return m_Roots; }
    List<Transform>& GetRoots() { return m_Roots; }
    size_t GetRootCount() const;
    // The first root, or null.
    Transform* GetFirstRoot() const;

    // --- Level managers --------------------------------------------------------------------------
    // index 0..3 for manager slots 20..23; 0 when absent.
    int32_t GetLevelManagerID(int index) const { return m_LevelManagers[index]; }
    void SetLevelManagerID(int index, int32_t instanceID) { m_LevelManagers[index] = instanceID; }
    // The manager of slot (20..23): live, else loaded through the persistent manager; or null.
    Object* GetLevelManager(int slot) const;
    // Takes the managers of the four slots' classes from row 0 of queue (the first of each
    // class; a second one is reported), then makes the missing ones.
    void ExtractLevelManagers(const AwakeFromLoadQueue& queue);
    // Stores each manager that resolves into its slot; slots without one keep their object.
    void ApplyLevelManagers() const;

    // --- Physics scenes and owned assets ---------------------------------------------------------
    int32_t GetPhysicsSceneHandle() const { return m_PhysicsScene; }
    int32_t GetPhysics2DSceneHandle() const { return m_Physics2DScene; }
    void SetPhysicsSceneHandle(int32_t handle) { m_PhysicsScene = handle; }
    void SetPhysics2DSceneHandle(int32_t handle) { m_Physics2DScene = handle; }
    // Objects of the scene's file that are not scene objects (filled by the scene load).
    dynamic_array<int32_t>& GetOwnedAssets() { return m_OwnedAssets; }
    const dynamic_array<int32_t>& GetOwnedAssets() const { return m_OwnedAssets; }

private:
    TrelmScene(MemLabelId label, const char* path, const char* sharedAssetsPath, const GUID& guid, int32_t buildIndex);
    ~TrelmScene();
    TrelmScene(const TrelmScene&) = delete;
    TrelmScene& operator=(const TrelmScene&) = delete;
    void ReleasePhysicsScenes();

    MemLabelId m_Label;
    std::atomic<int32_t> m_RefCount;
    int32_t m_Handle;
    core::string m_Path;
    core::string m_Name;
    core::string m_SharedAssetsPath;
    GUID m_GUID;
    int32_t m_BuildIndex;
    LoadingState m_LoadingState;
    bool m_LoadFailed = false;
    int32_t m_LevelManagers[kLevelManagerCount];
    List<Transform> m_Roots;
    int32_t m_PhysicsScene;
    int32_t m_Physics2DScene;
    dynamic_array<int32_t> m_OwnedAssets;
};
