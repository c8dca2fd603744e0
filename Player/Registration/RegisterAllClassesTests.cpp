#include "Player/Registration/RegisterAllClasses.h"

#include "Player/PlayerLoop.h"
#include "Player/Registration/ModuleTable.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/NativeClassList.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Misc/LinkedModules.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <gtest/gtest.h>

#include <set>
#include <string>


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
                                  "PhysicsManager", "PhysicMaterial", "Rigidbody", "Physics2DSettings", "Rigidbody2D", "AudioManager", "SampleClip", "AudioClip", "Camera", "Light", "ReflectionProbe", "GraphicsSettings",
                                  "QualitySettings", "RenderTexture", "CustomRenderTexture", "LowerResBlitTexture", "Texture", "Texture2D", "Mesh", "MeshFilter", "LineRenderer", "Sprite", "SpriteAtlas", "Font", "TextMesh",
                                  "ParticleSystem", "ParticleSystemRenderer",
                                  "Canvas", "CanvasGroup", "CanvasRenderer", "TrelmConnectSettings" };
    for (const char* name : built)
        EXPECT_NE(nullptr, types.FindTypeByName(name)) << name;
    // The non-object types come first, with their ids from 100000 on.
    const TypeRecord* integer = types.FindTypeByName("int");
    ASSERT_NE(nullptr, integer);
    EXPECT_EQ(100000, integer->classID);
}

// The module table's rows: a named row is a linked module, an engine area's row has classes
// only; every cell names a loop system no other row fills; a row's load fills its interface
// slot and its unload empties it.
TEST(ModuleTableTests, RowsNameLinkedModulesAndLoopSystemsAndLoadFillsTheSlot)
{
    std::set<std::string> linked;
    for (size_t i = 0; i < kLinkedModuleCount; ++i)
        linked.insert(GetLinkedModuleName(i));
    std::set<std::string> systems;
    for (const ModuleDescriptor* module : GetModuleTable())
    {
        const std::string name = module->name != nullptr ? module->name : "an engine area";
        EXPECT_TRUE(module->registerTypes != nullptr || module->registerRendererRows != nullptr || module->load != nullptr) << name << " does nothing";
        if (module->name == nullptr)
            EXPECT_TRUE(module->load == nullptr && module->unload == nullptr && module->cellCount == 0 && module->frameStarted == nullptr);
        else
            EXPECT_EQ(1u, linked.count(module->name)) << name;
        for (size_t i = 0; i < module->cellCount; ++i)
        {
            const char* system = module->cells[i].system;
            EXPECT_GE(GetPlayerLoopCellIndex(system), 0) << name << ": " << system;
            EXPECT_TRUE(systems.insert(system).second) << system << " is filled twice";
        }
        if (module->interfaceSlot == nullptr)
            continue;
        EXPECT_EQ(nullptr, module->interfaceSlot()) << name;
        module->load();
        EXPECT_NE(nullptr, module->interfaceSlot()) << name;
        module->unload();
        EXPECT_EQ(nullptr, module->interfaceSlot()) << name;
    }
    EXPECT_EQ(23u, systems.size()) << "the analytics, performance, animation, audio, 2-D and 3-D physics, GUI, input, canvas, particle and XR cells";
}
