/*
 * Builds one scene at a time into a data folder and hands it to the scene loader. Builder makes
 * the writer on demand and lays the scene over it, Finish completes the scene, writes the folder
 * and lists it, and Load then finds it by the listed name. Open has to come first, since the
 * writer takes its folder from there.
 */
#include "Scripts/Game/GameSceneTestSupport.h"

#include "Tools/DataBuilder/DataFolderWriter.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

namespace GameTest
{
StoredScene::StoredScene() = default;
StoredScene::~StoredScene() = default;

void StoredScene::Open(const std::string& folder)
{
    m_Folder = folder;
    m_Loads.Open(m_Folder);
}

void StoredScene::Close()
{
    // The builder was made over the writer, so it goes first.
    m_Builder.reset();
    m_Writer.reset();
    m_Loads.Close();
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
    // The index counts only while there is no builder: after Builder(2), Builder(3) still returns
    // the builder of level2 until Finish succeeds or Close drops it.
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
    ScriptKitTest::SceneLoads::ListBuildScene(m_Index, name);
    return true;
}

bool StoredScene::Load(const char* name)
{
    return m_Loads.Load(name);
}
} // namespace GameTest
