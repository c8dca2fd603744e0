#include "Scripts/Game/GameSceneTestSupport.h"

#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/AsyncOperation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/TestSupport/SceneManager/SceneTestTeardown.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Scripts/Engine/Core/AsyncOperation.h"
#include "Scripts/Engine/Core/SceneManager.h"
#include "Tools/DataBuilder/DataFolderWriter.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

#include <algorithm>
#include <chrono>

namespace GameTest
{
namespace SM = TrelmEngine::SceneManagement;

StoredScene::StoredScene() = default;
StoredScene::~StoredScene() = default;

void StoredScene::Open(const std::string& folder)
{
    m_Folder = folder;
    m_PreviousDirectory = GetCurrentDirectory().c_str();
    SetCurrentDirectory(m_Folder.c_str());
    SetPersistentManager(&m_Manager);
}

void StoredScene::Close()
{
    m_Builder.reset();
    m_Writer.reset();
    // What the files held and no scene took with it (assets, script assets), and what the loaded
    // objects made and left; script assets last, as the behaviours read theirs while they go.
    EndSceneLoadingTest([this] {
        dynamic_array<::Object*> objects(kMemTempAlloc);
        ::Object::FindObjectsOfType(::Object::GetTypeStatic(), objects);
        std::vector<int32_t> made, scripts;
        for (::Object* object : objects)
            if (!m_BeforeLoad.empty() && !std::binary_search(m_BeforeLoad.begin(), m_BeforeLoad.end(), object->GetInstanceID()))
                (dynamic_cast<MonoScript*>(object) != nullptr ? scripts : made).push_back(object->GetInstanceID());
        for (const std::vector<int32_t>* ids : {&made, &scripts})
            for (int32_t id : *ids)
                if (::Object* object = ::Object::IDToPointer(id))
                    GameObjectUtility::DestroyObjectFully(object);
        m_BeforeLoad.clear();
    });
    SetCurrentDirectory(m_PreviousDirectory.c_str());
}

DataFolderWriter& StoredScene::Writer()
{
    if (m_Writer == nullptr)
        m_Writer = std::make_unique<DataFolderWriter>(m_Folder.c_str());
    return *m_Writer;
}

std::string StoredScene::AssetFile() const
{
    return "sharedassets" + std::to_string(m_Index) + ".assets";
}

KitSceneBuilder& StoredScene::Builder(int index)
{
    if (m_Builder == nullptr)
    {
        m_Index = index;
        const std::string scene = "level" + std::to_string(index);
        // The script assets with the shared assets, where the scene's behaviours and the prefabs'
        // both reach them.
        m_Builder = std::make_unique<KitSceneBuilder>(Writer(), scene.c_str(), AssetFile().c_str(), AssetFile().c_str());
    }
    return *m_Builder;
}

bool StoredScene::Finish(const char* name, std::string& error)
{
    if (m_Builder == nullptr || !m_Builder->Finish(error))
        return false;
    if (!m_Writer->Write())
    {
        error = "the data folder could not be written";
        return false;
    }
    // The builder's objects go with it, after the write.
    m_Builder.reset();
    m_Writer.reset();
    dynamic_array<core::string> paths(kMemTempAlloc);
    for (int i = 0; i < m_Index; ++i)
        paths.push_back(core::string(("Assets/Unused" + std::to_string(i) + ".trelm").c_str()));
    paths.push_back(core::string((std::string("Assets/") + name + ".trelm").c_str()));
    GetSceneManager().SetBuildScenes(paths);
    return true;
}

bool StoredScene::Load(const char* name)
{
    if (m_BeforeLoad.empty())
    {
        dynamic_array<::Object*> objects(kMemTempAlloc);
        ::Object::FindObjectsOfType(::Object::GetTypeStatic(), objects);
        for (::Object* object : objects)
            m_BeforeLoad.push_back(object->GetInstanceID());
        std::sort(m_BeforeLoad.begin(), m_BeforeLoad.end());
    }
    TrelmEngine::AsyncOperation* loading = SM::SceneManager::LoadSceneAsync(Tarnix::String::New(name), SM::LoadSceneMode::Additive);
    if (loading == nullptr)
        return false;
    auto* operation = static_cast<::AsyncOperation*>(loading->m_Ptr);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!operation->IsDone() && std::chrono::steady_clock::now() < deadline)
        GetPreloadManager().UpdatePreloading();
    const bool done = operation->IsDone();
    loading->Finalize();
    return done;
}
} // namespace GameTest
