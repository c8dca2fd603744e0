#include "Player/Registration/RegisterAllClasses.h"

#include "Player/PlayerLoop.h"
#include "Player/Registration/ModuleTable.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/NativeClassList.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Core/Callbacks/RuntimeCallbackRegistry.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Misc/LinkedModules.h"
#include "Runtime/Misc/ModuleRegistration.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <gtest/gtest.h>

#include <iterator>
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

// The module table's rows: an engine area's row has classes only; every cell names a loop system
// no other row fills; a row's load fills its interface slot and its unload empties it.
TEST(ModuleTableTests, RowsNameLoopSystemsAndLoadFillsTheSlot)
{
    std::set<std::string> systems;
    for (const ModuleDescriptor* module : GetModuleTable())
    {
        const std::string name = module->name != nullptr ? module->name : "an engine area";
        if (module->name == nullptr)
        {
            EXPECT_TRUE(module->registerTypes != nullptr || module->registerRendererRows != nullptr) << "an engine area does nothing";
            EXPECT_TRUE(module->load == nullptr && module->unload == nullptr && module->cellCount == 0 && module->frameStarted == nullptr);
        }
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

// The engine registers its linked modules after the core record in one fixed order, which is
// also their start-up order (XR before VR, text rendering before the tile map), each with its
// component-requirement record; a row missing from the table, or out of rank, shows here.
TEST(ModuleTableTests, TheLinkedModulesFollowTheCoreRecordInTheEnginesOrderWithTheirRecords)
{
    struct Record
    {
        const char* name;
        size_t count;                // the pairs of classes this build can register
        const char* firstRequiring;  // null: a class this build never registers
        const char* firstRequired;
    } const expected[] = {
        { "Animation", 6, nullptr, "Transform" },
        { "Audio", 2, "AudioListener", "Transform" },
        { "Grid", 3, "Grid", "Transform" },
        { "ParticleSystem", 3, "ParticleSystem", "Transform" },
        { "Physics", 7, "Rigidbody", "Transform" },
        { "Physics2D", 5, "Rigidbody2D", "Transform" },
        { "TextRendering", 0, nullptr, nullptr },
        { "Tilemap", 2, "Tilemap", "Transform" },
        { "UI", 1, "Canvas", "RectTransform" },
        { "TrelmConnect", 0, nullptr, nullptr },
        { "TrelmAnalytics", 0, nullptr, nullptr },
        { "IMGUI", 0, nullptr, nullptr },
        { "ImageConversion", 0, nullptr, nullptr },
        { "JSONSerialize", 0, nullptr, nullptr },
        { "TrelmWebRequest", 0, nullptr, nullptr },
        { "TNet", 0, nullptr, nullptr },
        { "RoruzEzizud", 0, nullptr, nullptr },
        { "Input", 0, nullptr, nullptr },
        { "XR", 0, nullptr, nullptr },
        { "VR", 0, nullptr, nullptr },
        { "TLS", 0, nullptr, nullptr },
        { "PerformanceReporting", 0, nullptr, nullptr },
        { "TrelmRemoteSettings", 0, nullptr, nullptr },
    };
    RuntimeCallbackRegistry registry;
    RegisterStaticallyLinkedModules(registry, GetModuleTable());
    const auto& modules = registry.GetModules();
    ASSERT_EQ(1 + std::size(expected) + 1, modules.size());
    EXPECT_STREQ("Core", modules[0]->moduleName);
    EXPECT_STREQ("GameCenter", modules.back()->moduleName);
    ASSERT_EQ(std::size(expected), GetLinkedModuleCount());
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        const Record& want = expected[i];
        const ModuleComponentRequirements& got = *modules[1 + i];
        EXPECT_STREQ(want.name, got.moduleName) << i;
        EXPECT_STREQ(want.name, GetLinkedModuleName(i)) << i;
        ASSERT_EQ(want.count, got.count) << want.name;
        if (want.count == 0)
        {
            EXPECT_EQ(nullptr, got.pairs) << want.name;
            continue;
        }
        EXPECT_STREQ(want.firstRequiring, got.pairs[0].requiringClass) << want.name;
        EXPECT_STREQ(want.firstRequired, got.pairs[0].requiredClass) << want.name;
    }
}
