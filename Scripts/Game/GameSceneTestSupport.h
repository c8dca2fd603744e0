#pragma once
// Scenes the game's tests build in code through the kit scene builder and load as the player
// gets them: written into a scratch data folder (build scene N as "level<N>", its shared assets
// "sharedassets<N>.assets", the script assets among them), listed as build scene N under a name
// ("Assets/<name>.trelm"), loaded additively through the scene manager over a persistent manager
// of its own. Open after the fixture's SetUp, Close before its TearDown: Close unloads the scenes
// and destroys what the loads made (their identifiers must not meet the next test's files).
#include "TestSupport/ScriptKits/ScriptKitSceneLoads.h"

#include <memory>
#include <string>

class DataFolderWriter;
class KitSceneBuilder;

namespace GameTest
{
class StoredScene
{
public:
    StoredScene();
    ~StoredScene();
    // The scratch folder the files go to, made current while the scene is open.
    void Open(const std::string& folder);
    void Close();

    // The writer (assets the builder does not make go in through it) and the builder of build
    // scene `index`, made on first use.
    DataFolderWriter& Writer();
    KitSceneBuilder& Builder(int index);
    std::string AssetFile() const;
    // Wakes and writes the scene, and lists it as the build scene `name` (the scenes before it
    // unused). False with error.
    bool Finish(const char* name, std::string& error);
    // Loads the named scene additively; true once its objects are awake (within 20 s).
    bool Load(const char* name);

private:
    std::string m_Folder;
    int m_Index = 0;
    ScriptKitTest::SceneLoads m_Loads;
    std::unique_ptr<DataFolderWriter> m_Writer;
    std::unique_ptr<KitSceneBuilder> m_Builder;
};
} // namespace GameTest
