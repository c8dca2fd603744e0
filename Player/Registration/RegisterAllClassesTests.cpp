#include "Player/Registration/RegisterAllClasses.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/NativeClassList.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <gtest/gtest.h>


// The player's order: runtime initialisers, the class registration, then the type numbering.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    InitializeMainThreadMemory();
    RegisterRuntimeInitializeAndCleanup::RunInitializations();
    RegisterAllClasses();
    InitializeObjectModelTypes();
    PostInitializeObjectModel();
    const int result = RUN_ALL_TESTS();
    StopObjectModel();
    return result;
}

// Every built class of the list is found by name and by persistent type id, under its listed
// module; the classes of subsystems not built yet are pending.
TEST(RegisterAllClassesTests, EveryBuiltListedClassIsFoundByNameAndIdUnderItsModule)
{
    TypeManager& types = GetTypeManager();
    for (const NativeClassListEntry& entry : kNativeClassList)
    {
        const TypeRecord* byName = types.FindTypeByName(entry.className);
        if (byName == nullptr)
        {
            EXPECT_EQ(nullptr, types.FindTypeByClassID(entry.persistentTypeID)) << entry.className;
            continue;
        }
        EXPECT_EQ(byName, types.FindTypeByClassID(entry.persistentTypeID)) << entry.className;
        EXPECT_STREQ(entry.module, byName->module) << entry.className;
        EXPECT_TRUE(byName->IsNumbered()) << entry.className;
    }
    // Classes of the libraries built so far.
    const char* const built[] = { "Behaviour", "Component", "EditorExtension", "GlobalGameManager", "GameManager", "Renderer",
                                  "NamedObject", "GameObject", "TextAsset", "PreloadData", "RectTransform", "Transform", "MonoScript",
                                  "PlayerSettings", "TimeManager", "InputManager", "TagManager", "MonoManager", "DelayedCallManager",
                                  "BuildSettings", "RuntimeInitializeOnLoadManager", "ResourceManager", "LevelGameManager", "MonoBehaviour", "GridLayout", "Grid",
                                  "Physics2DSettings", "Rigidbody2D", "AudioManager", "SampleClip", "AudioClip", "Camera", "GraphicsSettings",
                                  "QualitySettings", "RenderTexture", "Texture", "Texture2D", "Mesh", "MeshFilter", "Sprite", "SpriteAtlas" };
    for (const char* name : built)
        EXPECT_NE(nullptr, types.FindTypeByName(name)) << name;
    // The non-object types come first, with their ids from 100000 on.
    const TypeRecord* integer = types.FindTypeByName("int");
    ASSERT_NE(nullptr, integer);
    EXPECT_EQ(100000, integer->classID);
}
