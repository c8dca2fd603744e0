/*
 * Runs scene loads for a test from a scratch folder and cleans up after them by comparing object
 * IDs. Open switches the folder and the persistent manager, the first load records which objects
 * already exist, and Close destroys those that are not in that record. Loads are driven by pumping
 * the preload manager on the calling thread until they finish or time out.
 */
#include "TestSupport/ScriptKits/ScriptKitSceneLoads.h"

#include "Platform/Tarnix/String.h"
#include "Runtime/GameCode/AsyncOperation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "TestSupport/SceneManager/SceneTestTeardown.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Scripts/Engine/Core/AsyncOperation.h"
#include "Scripts/Engine/Core/SceneManager.h"

#include <algorithm>
#include <chrono>

namespace ScriptKitTest
{
namespace SM = TrelmEngine::SceneManagement;

void SceneLoads::Open(const std::string& folder)
{
    m_PreviousDirectory = GetCurrentDirectory().c_str();
    SetCurrentDirectory(folder.c_str());
    SetPersistentManager(&m_Manager);
}

void SceneLoads::Close()
{
    // What the files held and no scene took with it (assets, script assets), and what the loaded
    // objects made and left; script assets last, as the behaviours read theirs while they go.
    // Without a load nothing was made.
    EndSceneLoadingTest([this] {
        // Runs after the scenes are unloaded, so this search finds only what outlived them, along
        // with the objects from before the load.
        dynamic_array<::Object*> objects(kMemTempAlloc);
        ::Object::FindObjectsOfType(::Object::GetTypeStatic(), objects);
        std::vector<int32_t> made, scripts;
        // The binary search relies on the sorted order that NoteObjectsBeforeLoad leaves. An empty
        // record means no load took place, and then nothing is picked.
        for (::Object* object : objects)
            if (!m_BeforeLoad.empty() && !std::binary_search(m_BeforeLoad.begin(), m_BeforeLoad.end(), object->GetInstanceID()))
                (dynamic_cast<MonoScript*>(object) != nullptr ? scripts : made).push_back(object->GetInstanceID());
        for (const std::vector<int32_t>* ids : {&made, &scripts})
            for (int32_t id : *ids)
                if (::Object* object = ::Object::IDToPointer(id))
                    GameObjectUtility::DestroyObjectFully(object);
        // Emptied so that the next load after another Open takes a fresh record.
        m_BeforeLoad.clear();
    });
    SetCurrentDirectory(m_PreviousDirectory.c_str());
}

// Replaces the whole build list. Index 2 with the name "Level" gives Assets/Unused0.trelm,
// Assets/Unused1.trelm and Assets/Level.trelm, so the wanted scene sits at position 2.
void SceneLoads::ListBuildScene(int index, const char* name)
{
    dynamic_array<core::string> paths(kMemTempAlloc);
    for (int i = 0; i < index; ++i)
        paths.push_back(core::string(("Assets/Unused" + std::to_string(i) + ".trelm").c_str()));
    paths.push_back(core::string((std::string("Assets/") + name + ".trelm").c_str()));
    GetSceneManager().SetBuildScenes(paths);
}

void SceneLoads::NoteObjectsBeforeLoad()
{
    // Later loads keep the first record. A new one would count the objects of earlier loads as
    // already there, and Close would leave them behind.
    if (!m_BeforeLoad.empty())
        return;
    dynamic_array<::Object*> objects(kMemTempAlloc);
    ::Object::FindObjectsOfType(::Object::GetTypeStatic(), objects);
    for (::Object* object : objects)
        m_BeforeLoad.push_back(object->GetInstanceID());
    std::sort(m_BeforeLoad.begin(), m_BeforeLoad.end());
}

bool SceneLoads::LoadFile(const char* path)
{
    NoteObjectsBeforeLoad();
    return GetPersistentManager().LoadFileCompletely(path) == 0;
}

bool SceneLoads::Load(const char* name)
{
    NoteObjectsBeforeLoad();
    TrelmEngine::AsyncOperation* loading = SM::SceneManager::LoadSceneAsync(Tarnix::String::New(name), SM::LoadSceneMode::Additive);
    if (loading == nullptr)
        return false;
    auto* operation = static_cast<::AsyncOperation*>(loading->m_Ptr);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Nothing else here advances the load, so the loop pumps it. The deadline makes a stuck load
    // return false instead of hanging the test.
    while (!operation->IsDone() && std::chrono::steady_clock::now() < deadline)
        GetPreloadManager().UpdatePreloading();
    // Read before the finalizer gives up the native operation, which must not be touched after
    // that.
    const bool done = operation->IsDone();
    loading->Finalize(); // hands the native operation back now
    return done;
}
} // namespace ScriptKitTest
