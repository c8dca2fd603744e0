#pragma once
// Scenes the kit's tests store as the player gets them: objects written by the data builder into
// "level0" of a scratch data folder, then loaded through the scene manager and the persistent
// manager. Open in a fixture's SetUp, Close in its TearDown: Close unloads the scenes and
// destroys what they loaded (their identifiers must not meet the next test's files).
#include "TestSupport/Core/ScratchFolder.h"
#include "TestSupport/ScriptKits/ScriptKitSceneLoads.h"

#include <initializer_list>
#include <memory>
#include <string>

class DataFolderWriter;
class GameObject;
class MonoScript;
class Object;

namespace Tarnix
{
class Class;
class Object;
} // namespace Tarnix

namespace TrelmEngine
{
class Object;
}

namespace PennaroTest
{
class StoredScene
{
public:
    StoredScene();
    ~StoredScene();
    void Open();
    void Close();

    // The class's script asset, made when the runtime has none.
    static MonoScript* ScriptOf(Tarnix::Class* klass);
    // The wrapper's native object, and back.
    static ::Object* NativeOf(TrelmEngine::Object* object);
    template<class T>
    static T* WrapperOf(::Object* object)
    {
        return static_cast<T*>(ScriptWrapperOf(object));
    }

    // A new writer into the scratch data folder with the classes' script assets first in
    // "level0" (a behaviour reads its script while it loads).
    DataFolderWriter& Writer(std::initializer_list<Tarnix::Class*> scripts);
    // The game object and each of its components into "level0".
    static void AddWithComponents(DataFolderWriter& writer, GameObject& gameObject);
    // Writes the folder and makes "Assets/<scene>.trelm" the build's only scene; false when a
    // file could not be written. The writer goes.
    bool Finish(const char* scene);
    // Loads the scene additively, its objects awake when it answers true (within 20 s).
    bool Load(const char* scene);

    const std::string& Folder() const { return m_Scratch.Path(); }

private:
    static Tarnix::Object* ScriptWrapperOf(::Object* object);

    ScratchFolder m_Scratch;
    std::unique_ptr<DataFolderWriter> m_Writer;
    ScriptKitTest::SceneLoads m_Loads;
};
} // namespace PennaroTest
