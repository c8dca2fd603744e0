#pragma once
// Scenes a test wrote into a scratch data folder, listed as build scenes and loaded additively
// through the scene manager over a persistent manager of the test's own. Open makes the folder
// current; Close unloads the scenes and destroys what the loads made (their identifiers must not
// meet the next test's files), script assets last, and makes the previous folder current again.
#include "Runtime/Serialize/PathNamePersistentManager.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ScriptKitTest
{
class SceneLoads
{
public:
    void Open(const std::string& folder);
    void Close();

    // Makes "Assets/<name>.trelm" build scene `index`, the scenes before it unused.
    static void ListBuildScene(int index, const char* name);
    // Loads the named scene additively; true once its objects are awake (within 20 s).
    bool Load(const char* name);
    // Loads every object of the folder's file (a player's data: the script assets it loads
    // before its first scene), counted with what the loads made; true when the file loaded.
    bool LoadFile(const char* path);

private:
    void NoteObjectsBeforeLoad();

    std::string m_PreviousDirectory;
    PathNamePersistentManager m_Manager;
    // Every object's instance ID before the first load, sorted; empty until a load.
    std::vector<int32_t> m_BeforeLoad;
};
} // namespace ScriptKitTest
