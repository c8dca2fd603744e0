#include "Scripts/Kits/Pennaro/core/StoredSceneTestSupport.h"

#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/GameCode/AsyncOperation.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/TestSupport/SceneManager/SceneTestTeardown.h"
#include "Runtime/TestSupport/Scripting/MonoManagerTestSupport.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Scripts/Engine/Core/AsyncOperation.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/SceneManager.h"
#include "Tools/DataBuilder/DataFolderWriter.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace PennaroTest
{
namespace SM = TrelmEngine::SceneManagement;

StoredScene::StoredScene() = default;
StoredScene::~StoredScene() = default;

void StoredScene::Open()
{
    CreateFileSystem();
    CreateAsyncReadManager();
    m_PreviousDirectory = GetCurrentDirectory().c_str();
    SetCurrentDirectory(m_Scratch.Path().c_str());
    SetPersistentManager(&m_Manager);
    GetSceneManager().CreateAndActivateEmptyScene();
}

void StoredScene::Close()
{
    m_Writer.reset();
    // What the files held and no scene took with it (assets, script assets), and what the loaded
    // objects made and left; script assets last, as the behaviour assets read theirs while they go.
    EndSceneLoadingTest([this] {
        dynamic_array<::Object*> objects(kMemTempAlloc);
        ::Object::FindObjectsOfType(::Object::GetTypeStatic(), objects);
        std::vector<int32_t> made, scripts;
        for (::Object* object : objects)
            if (!std::binary_search(m_BeforeLoad.begin(), m_BeforeLoad.end(), object->GetInstanceID()))
                (dynamic_cast<MonoScript*>(object) != nullptr ? scripts : made).push_back(object->GetInstanceID());
        for (const std::vector<int32_t>* ids : {&made, &scripts})
            for (int32_t id : *ids)
                if (::Object* object = ::Object::IDToPointer(id))
                    GameObjectUtility::DestroyObjectFully(object);
        m_BeforeLoad.clear();
    });
    SetCurrentDirectory(m_PreviousDirectory.c_str());
    DestroyAsyncReadManager();
    ReleaseFileSystem();
}

MonoScript* StoredScene::ScriptOf(Tarnix::Class* klass)
{
    MonoScript* script = MonoManager::FindRuntimeScript(klass);
    return script != nullptr ? script : CreateMonoScriptForClass(klass);
}

::Object* StoredScene::NativeOf(TrelmEngine::Object* object)
{
    return object != nullptr ? static_cast<::Object*>(object->GetNativePointer()) : nullptr;
}

Tarnix::Object* StoredScene::ScriptWrapperOf(::Object* object)
{
    return Scripting::ScriptingWrapperFor(object);
}

DataFolderWriter& StoredScene::Writer(std::initializer_list<Tarnix::Class*> scripts)
{
    m_Writer = std::make_unique<DataFolderWriter>(m_Scratch.Path().c_str());
    for (Tarnix::Class* klass : scripts)
        m_Writer->Add(*ScriptOf(klass), "level0");
    return *m_Writer;
}

void StoredScene::AddWithComponents(DataFolderWriter& writer, GameObject& gameObject)
{
    writer.Add(gameObject, "level0");
    for (int32_t i = 0; i < gameObject.GetComponentCount(); ++i)
        writer.Add(*gameObject.GetComponentPtrAtIndex(i), "level0");
}

bool StoredScene::Finish(const char* scene)
{
    const bool written = m_Writer != nullptr && m_Writer->Write();
    m_Writer.reset();
    dynamic_array<core::string> paths(kMemTempAlloc);
    paths.push_back(core::string(("Assets/" + std::string(scene) + ".trelm").c_str()));
    GetSceneManager().SetBuildScenes(paths);
    return written;
}

bool StoredScene::Load(const char* scene)
{
    if (m_BeforeLoad.empty())
    {
        dynamic_array<::Object*> objects(kMemTempAlloc);
        ::Object::FindObjectsOfType(::Object::GetTypeStatic(), objects);
        for (::Object* object : objects)
            m_BeforeLoad.push_back(object->GetInstanceID());
        std::sort(m_BeforeLoad.begin(), m_BeforeLoad.end());
    }
    TrelmEngine::AsyncOperation* loading = SM::SceneManager::LoadSceneAsync(Tarnix::String::New(scene), SM::LoadSceneMode::Additive);
    if (loading == nullptr)
        return false;
    auto* operation = static_cast<::AsyncOperation*>(loading->m_Ptr);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!operation->IsDone() && std::chrono::steady_clock::now() < deadline)
        GetPreloadManager().UpdatePreloading();
    const bool done = operation->IsDone();
    loading->Finalize(); // hands the native operation back now
    return done;
}
} // namespace PennaroTest
