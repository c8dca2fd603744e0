/*
 * Drives a stored-scene test through its stages: Open brings up the file system and loader, Writer
 * starts a data folder, Finish writes it and lists the scene, Load brings the scene in, and Close
 * takes it all down. The writer and the loads share one scratch folder, which is how written files
 * are found again. Writer must come before Finish, and Finish before Load.
 */
#include "Scripts/Kits/Pennaro/core/StoredSceneTestSupport.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "TestSupport/Scripting/MonoManagerTestSupport.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Tools/DataBuilder/DataFolderWriter.h"

namespace PennaroTest
{
StoredScene::StoredScene() = default;
StoredScene::~StoredScene() = default;

void StoredScene::Open()
{
    CreateFileSystem();
    CreateAsyncReadManager();
    m_Loads.Open(m_Scratch.Path());
    GetSceneManager().CreateAndActivateEmptyScene();
}

void StoredScene::Close()
{
    // Teardown runs opposite to Open: loads close while the read manager and file system still
    // exist.
    m_Writer.reset();
    m_Loads.Close();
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
    // Replaces any writer still held, dropping what was added to it.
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
    // Without a preceding Writer call this is false, and nothing is written.
    const bool written = m_Writer != nullptr && m_Writer->Write();
    m_Writer.reset();
    // The scene is listed even after a failed write, so callers must check the result before Load.
    ScriptKitTest::SceneLoads::ListBuildScene(0, scene);
    return written;
}

bool StoredScene::Load(const char* scene)
{
    return m_Loads.Load(scene);
}
} // namespace PennaroTest
