#pragma once
// LoadSceneOperation: the background load of one scene. The loading thread reads the
// shared-assets file's preload list, the shared assets and the scene file (the scene's objects
// with a fresh block of instance IDs, so the same scene can be loaded twice); the main thread
// integrates the assets a few per step, then in one go registers and awakes the scene objects,
// by mode: single (every other scene unloaded first, DontDestroyOnLoad objects kept), additive,
// or the game's first scene.
//
// Scene activation may be held back (SetAllowSceneActivation(false)): the operation then stays
// performed at progress 0.9, blocking later operations, until allowed.

#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/PreloadManager/LoadOperation.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"

class TrelmScene;

class LoadSceneOperation : public LoadOperation
{
public:
    // Holds a reference to scene. sceneDataFile: the scene's serialized file ("level<i>").
    LoadSceneOperation(TrelmScene& scene, const char* sceneDataFile, int32_t loadMode, bool mustCompleteNextFrame);

    bool GetAllowSceneActivation() const override { return m_AllowSceneActivation; }
    void SetAllowSceneActivation(bool allow) override { m_AllowSceneActivation = allow; }
    bool MustCompleteNextFrame() const override { return m_MustCompleteNextFrame; }
    void ReportTimings(float perform, float integrateMainThread, float integrateTimeSliced, float total) override;
    void Perform() override;
    bool IntegrateTimeSliced(int budgetMs) override;
    void IntegrateMainThread() override;

    TrelmScene& GetScene() const { return *m_Scene; }
    int32_t GetLoadMode() const { return m_LoadMode; }

private:
    ~LoadSceneOperation() override;
    void ReadPreloadList();
    void IntegrateAdditive();
    void IntegrateSingle();
    void IntegrateFirstScene();
    void FinishSingleLoad();
    void AwakeSceneObjects();

    TrelmScene* m_Scene;
    core::string m_ScenePath;
    AwakeFromLoadQueue m_AwakeQueue;
    int32_t m_LoadMode;
    bool m_AllowSceneActivation;
    bool m_FirstPass;
    bool m_MustCompleteNextFrame;
    // Read on the loading thread, handed to the scene at integration.
    dynamic_array<int32_t> m_OwnedAssets;
    // The scene file, or an existing shared-assets file, did not read (loading thread; handed
    // to the scene at integration).
    bool m_ReadFailed;
};
