// The default game data as the data writer writes it, each scene loaded as the player loads it
// (the script assets first): no stored reference a screen reads is left empty, each scene's
// sound manager has a clip for every sound shortcut, the flags' default sprite is among the
// resources, the online client and session share one object and the graphics settings preload
// the first scene's widget shader. A small scene with one empty field shows what the check
// reports.
#include "Platform/Foundation/NSUserDefaults.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefsIPhone.h"
#include "Player/Export/Scripting/GameObjectExport.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Rendering/Quality/GraphicsSettings.h"
#include "Runtime/Rendering/Quality/ShaderVariantCollection.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Audio/AudioClip.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Online/OnlineClient.h"
#include "Scripts/Game/Online/OnlineSession.h"
#include "Scripts/Game/Screens/PopupPanel.h"
#include "Scripts/Game/Shell/SoundManager.h"
#include "Scripts/Kits/Oxbel/core/OxbelTexts.h"
#include "Scripts/Kits/Oxbel/tweens/TweenAlpha.h"
#include "TestSupport/Core/ScratchFolder.h"
#include "TestSupport/ScriptKits/ScriptKitFixture.h"
#include "TestSupport/ScriptKits/ScriptKitSceneLoads.h"
#include "Tools/DataBuilder/DataFolderWriter.h"
#include "Tools/DataBuilder/DefaultResourcesWriter.h"
#include "Tools/DataBuilder/Game/GameDataCheckTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace GameDataCheckTest
{
namespace TE = TrelmEngine;
using GameDataCheck::Allowance;
using Lines = std::vector<std::string>;

// The fields the game and the kits leave empty by design.
const std::vector<Allowance> kAllowances = {
    {"Game.SingletonBase", "cachedTransform", nullptr, "Awake stores the object's own transform"},
    {"Game.PopupPanel", "moveTween", nullptr, "one content tweener plays: the move when set, else the scale, else none"},
    {"Game.PopupPanel", "scaleTween", nullptr, "one content tweener plays: the move when set, else the scale, else none"},
    {"Game.CountUpLabel", "captionLabel", nullptr, "the optional second label"},
    {"Game.BottleCell", "grid", nullptr, "Init sets it as the piece is spawned"},
    {"Game.BottleCell", "partner", nullptr, "Init links the capsule's halves as they are spawned"},
    {"Game.BottleCell", "look", nullptr, "found on the piece's own object at first use"},
    {"Game.VolumeSlider", "preview", nullptr, "Start takes the audio source on its own object"},
    {"Game.VolumeSlider", "mixerGroup", nullptr, "Start takes the preview source's output group"},
    {"Game.FpsCounter", "display", "FpsCounter", "written switched off: the shipped game shows no frame rate"},
    {"UITrelm2DSprite", "sprite", "Sticker", "the sticker's sprite is set when a sticker is shown"},
    {"UIRectBase/AnchorPoint", "target", nullptr, "an unanchored widget keeps its own position"},
    {"UIWidget", "material", nullptr, "the widget draws with its atlas's, font's or texture's material"},
    {"UILabel", "dynamicFontRef", nullptr, "the labels draw the baked bitmap font"},
    {"UIPanel", "clipTexture", nullptr, "no panel clips by a texture"},
    {"UIButton", "hoverSprite2D", nullptr, "the buttons tint or name atlas sprites; the engine-sprite states are unused"},
    {"UIButton", "pressedSprite2D", nullptr, "the buttons tint or name atlas sprites; the engine-sprite states are unused"},
    {"UIButton", "disabledSprite2D", nullptr, "the buttons tint or name atlas sprites; the engine-sprite states are unused"},
    {"UITweener", "finishReceiver", nullptr, "the older finished message; the game uses the finished lists"},
    {"UIScrollView", "horizontalBar", nullptr, "the chat's messages scroll without bars"},
    {"UIScrollView", "verticalBar", nullptr, "the chat's messages scroll without bars"},
    {"UIScrollView", "recenterTarget", nullptr, "nothing centres on a message"},
    {"UIProgressBar", "thumb", nullptr, "the bars have no thumb"},
    {"UISlider", "legacyForeground", nullptr, "the older form of the foreground widget, which is set"},
    {"UIInput", "selectOnTab", nullptr, "Tab moves to no other field"},
    {"pnroCamera", "parentView", nullptr, "the sprite cameras stand alone"},
    {"pnroBaseSprite", "colliderMesh", nullptr, "the sprites carry no colliders of their own"},
    {"pnroBaseSprite", "flatBoxCollider", nullptr, "the sprites carry no colliders of their own"},
    {"pnroBaseSprite", "solidBoxCollider", nullptr, "the sprites carry no colliders of their own"},
    {"pnroBaseSprite", "solidMeshCollider", nullptr, "the sprites carry no colliders of their own"},
    {"pnroSpriteCollectionData", "singleMaterial", nullptr, "only a runtime-built collection keeps one material there"},
};

// The default data, written once for the whole program; empty when the writer failed.
const std::string& DefaultData()
{
    // The folder lives until the program ends, so every test can read the same data. It is also
    // the mark that the writer has run: after a failure it stays set, so the writer is not started
    // again and later calls return the empty path too.
    static std::unique_ptr<ScratchFolder> s_Folder;
    static std::string s_Data;
    if (s_Folder == nullptr)
    {
        s_Folder = std::make_unique<ScratchFolder>();
        s_Data = *s_Folder / "Data";
        // The quotes keep paths with spaces whole. Both output streams go to a log beside the data
        // folder, not into it.
        const std::string command = std::string("'") + TRELM_DATA_WRITER + "' '" + s_Data + "' > '" + (*s_Folder / "writer.log") + "' 2>&1";
        // Any status but zero clears the path, which the callers assert on before they load
        // anything.
        if (std::system(command.c_str()) != 0)
            s_Data.clear();
    }
    return s_Data;
}

// Reports success, so the preference store goes on as if its file had been written.
bool DropWrite(const char*, const std::string&)
{
    return true;
}

// The live behaviours of class T, scene objects and prefabs.
template<class T>
std::vector<T*> Live()
{
    dynamic_array<::Object*> behaviours(kMemTempAlloc);
    ::Object::FindObjectsOfType(MonoBehaviour::GetTypeStatic(), behaviours);
    std::vector<T*> found;
    // Behaviours whose script instance is missing are passed over here; EmptyFields is what
    // reports them. Classes derived from T are found as well, which makes the cast to T valid.
    for (::Object* object : behaviours)
        if (Tarnix::Object* instance = static_cast<MonoBehaviour*>(object)->GetLiveInstance();
            instance != nullptr && instance->GetClass()->IsSubclassOf(T::StaticClass(), false))
            found.push_back(static_cast<T*>(instance));
    return found;
}

// Gives an empty name for a missing object, so a list with an empty slot can still be read through
// to its end.
std::string NativeName(TE::Object* object)
{
    return TE::Object::op_Implicit(object) ? static_cast<::Object*>(object->GetNativePointer())->GetName() : "";
}

// Scenes loaded as the player loads them: the script assets of the data first, a preference
// store whose file writes are dropped and an input manager without input for the wakes that
// read them.
class SceneCheckFixture : public ScriptKitTest::ScriptKitFixture
{
protected:
    // The file system and the read manager come up before any test opens data. Everything set here
    // outside the fixture is process-wide, so TearDown has to put each piece back for the next
    // test.
    void SetUp() override
    {
        ScriptKitFixture::SetUp();
        CreateFileSystem();
        CreateAsyncReadManager();
        setenv("TRELM_BUNDLE_PATH", "/nonexistent/game-data-check", 1);
        NSUserDefaults::SetFileWriter(&DropWrite);
        // The untouched hooks are kept for TearDown, and only the preferences part of a copy is
        // replaced.
        m_Hooks = GetPlatformHooks();
        PlatformHooks hooks = m_Hooks;
        PlayerPrefsIPhone::Fill(hooks.preferences);
        SetPlatformHooks(hooks);
        m_Input = CreateObjectFromCode<InputManager>();
        // Waking scripts reach the input manager through this slot, so it must be filled before a
        // scene loads.
        SetManagerBySlot(ManagerContext::kInputManager, m_Input);
    }
    void TearDown() override
    {
        // Scenes close first, while the input manager and the preference hooks their objects may
        // use are still in place.
        m_Loads.Close();
        // The slot is cleared before the object is destroyed, so the context never points at a
        // dead manager.
        SetManagerBySlot(ManagerContext::kInputManager, nullptr);
        ::Object::DestroyObject(m_Input);
        SetPlatformHooks(m_Hooks);
        NSUserDefaults::SetFileWriter(nullptr);
        // Drops the preferences held in memory, which would otherwise carry values from one
        // scene's wake into the next test.
        NSUserDefaults::ResetStandardUserDefaults();
        unsetenv("TRELM_BUNDLE_PATH");
        DestroyAsyncReadManager();
        ReleaseFileSystem();
        ScriptKitFixture::TearDown();
    }

    ScriptKitTest::SceneLoads m_Loads;
    // The platform hooks as they were before SetUp changed them.
    PlatformHooks m_Hooks;
    // Created and destroyed by the fixture; the manager slot only refers to it.
    InputManager* m_Input = nullptr;
};

// The default data open, its script assets loaded and its scenes listed.
class DefaultDataTests : public SceneCheckFixture
{
protected:
    void SetUp() override
    {
        SceneCheckFixture::SetUp();
        // A fatal failure in SetUp makes the test framework skip the test body but still run
        // TearDown, so the base SetUp has to be complete by this point.
        ASSERT_FALSE(DefaultData().empty()) << "the data writer failed";
        m_Loads.Open(DefaultData());
        // The scenes' behaviours refer to scripts in this file, so it is loaded before any scene.
        ASSERT_TRUE(m_Loads.LoadFile("globalgamemanagers.assets"));
        // The writer lists every scene of the names table, in its order.
        dynamic_array<core::string> paths(kMemTempAlloc);
        // The order matters: a scene's position in this list is the number of its level file, so
        // the third name belongs to level2.
        for (const char* name : GameNames::kScenes)
            paths.push_back(core::string((std::string("Assets/Scenes/") + name + ".trelm").c_str()));
        GetSceneManager().SetBuildScenes(paths);
    }
};

// Joins the loaded data with a scene name as parameter, so each TEST_P below runs once for every
// scene with a fresh fixture.
class GameDataCheckTests : public DefaultDataTests, public ::testing::WithParamInterface<const char*>
{
};

TEST(GameDataCheckSceneList, EverySceneOfTheNamesTableIsWrittenAndNoOther)
{
    // Needs no engine fixture, as it only looks at files on disk.
    ASSERT_FALSE(DefaultData().empty()) << "the data writer failed";
    const size_t count = std::size(GameNames::kScenes);
    // Runs one index past the table on purpose. With 3 scenes, level0 to level2 must exist and
    // level3 must not.
    for (size_t i = 0; i <= count; ++i)
        EXPECT_EQ(i < count, std::filesystem::is_regular_file(DefaultData() + "/level" + std::to_string(i))) << "level" << i;
}

TEST_P(GameDataCheckTests, NoStoredReferenceIsLeftEmptyAndNothingRaisesAsTheSceneWakes)
{
    // Stops here if the scene does not load; the checks after it would find few or no behaviours
    // and could pass without having tested anything.
    ASSERT_TRUE(m_Loads.Load(GetParam()));
    // Comparing with an empty list, rather than testing for emptiness, makes a failure print every
    // finding.
    EXPECT_EQ(Lines{}, GameDataCheck::EmptyFields(GetParam(), kAllowances));
    // Loading wakes the scene's scripts, so whatever they raised or logged has been collected by
    // now.
    EXPECT_EQ(Lines{}, Exceptions());
    EXPECT_EQ(Lines{}, Errors());
}

TEST_P(GameDataCheckTests, TheSoundManagerHasAClipForEverySoundShortcut)
{
    ASSERT_TRUE(m_Loads.Load(GetParam()));
    const std::vector<Game::SoundManager*> managers = Live<Game::SoundManager>();
    // Must be fatal, since the next line takes the first element. A second manager in a scene
    // fails as well.
    ASSERT_EQ(1u, managers.size());
    Game::SoundManager* manager = managers[0];
    std::vector<std::string> effects, music;
    // A missing list leaves the names empty, so each absent clip is then reported by name instead
    // of the test crashing on a null list.
    if (manager->effectClips != nullptr)
        for (TE::AudioClip* clip : *manager->effectClips)
            effects.push_back(NativeName(clip));
    if (manager->musicClips != nullptr)
        for (TE::AudioClip* clip : *manager->musicClips)
            music.push_back(NativeName(clip));
    // The names SoundShortcuts plays.
    for (const char* name : {GameNames::kClipClick, GameNames::kClipControl, GameNames::kClipClear, GameNames::kClipGameOverScreen,
                             GameNames::kClipLevelClearedScreen, GameNames::kClipPopup, GameNames::kClipGameOver, GameNames::kClipLevelCleared})
        EXPECT_NE(effects.end(), std::find(effects.begin(), effects.end(), name)) << name;
    // Music clips are kept in their own list, so the theme is looked for there and not among the
    // effects.
    EXPECT_NE(music.end(), std::find(music.begin(), music.end(), GameNames::kTrackTheme));
}

TEST_P(GameDataCheckTests, TheOnlineClientAndSessionShareOneObject)
{
    ASSERT_TRUE(m_Loads.Load(GetParam()));
    const std::vector<Game::OnlineClient*> clients = Live<Game::OnlineClient>();
    const std::vector<Game::OnlineSession*> sessions = Live<Game::OnlineSession>();
    // Equal counts together with a session found beside each client rule out a client or session
    // standing alone. Two empty lists pass here, and the last check decides whether the scene may
    // have none.
    ASSERT_EQ(clients.size(), sessions.size());
    for (size_t i = 0; i < clients.size(); ++i)
        EXPECT_NE(nullptr, clients[i]->GetGameObject()->GetComponent<Game::OnlineSession>()) << NativeName(clients[i]->GetGameObject());
    // The services object of the first scene (and the board's, for the board played alone).
    const bool services = std::string(GetParam()) == GameNames::kSceneLoading || std::string(GetParam()) == GameNames::kSceneBoard;
    // Exactly one client is expected in the loading and board scenes and none in the others, so a
    // services object that strays into another scene fails too.
    EXPECT_EQ(services ? 1u : 0u, clients.size());
}

// The scene name becomes the last part of the test's name, so a failure shows its scene. The
// framework therefore needs the names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Scenes, GameDataCheckTests, ::testing::ValuesIn(GameNames::kScenes),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST_F(DefaultDataTests, TheDefaultFlagIsASpriteAmongTheResources)
{
    PersistentManager& files = GetPersistentManager();
    // Manager slots count from 0 and the objects in the file from 1, hence the added one: slot 4
    // is object 5. The cast gives null both when nothing loads and when the object is of another
    // type.
    auto* resources = dynamic_cast<ResourceManager*>(
        files.LoadObject(files.GetInstanceIDFromPathAndLocalID("globalgamemanagers", ManagerContext::kResourceManager + 1)));
    ASSERT_NE(nullptr, resources);
    const ResourceManager::Range range = resources->GetPathRange(GameNames::kFlagDefault);
    // The range is a pair of iterators; equal ends mean that nothing is stored under the path, and
    // reading the first would go past the entries.
    ASSERT_NE(range.first, range.second);
    // The entry refers to an object of any type, so the cast also proves that the flag was written
    // as a sprite and not as a bare texture.
    auto* sprite = dynamic_cast<::Sprite*>(static_cast<::Object*>(range.first->second));
    ASSERT_NE(nullptr, sprite);
    EXPECT_NE(nullptr, sprite->GetTexture());
}

// The first scene shows only widgets, whose draw calls find their shader by name: the graphics
// settings preload that shader's pass, so the player makes its program before the first frame.
TEST_F(DefaultDataTests, TheGraphicsSettingsPreloadTheShaderTheWidgetsFindByName)
{
    PersistentManager& files = GetPersistentManager();
    auto* graphics = dynamic_cast<GraphicsSettings*>(
        files.LoadObject(files.GetInstanceIDFromPathAndLocalID("globalgamemanagers", ManagerContext::kGraphicsSettings + 1)));
    ASSERT_NE(nullptr, graphics);
    // The exact counts here and below make the first element valid to read, and they fail if
    // anything else is added to the preload.
    ASSERT_EQ(1u, graphics->m_PreloadedShaders.size());
    const ShaderVariantCollection* collection = graphics->m_PreloadedShaders[0].Get();
    ASSERT_NE(nullptr, collection);
    ASSERT_EQ(1u, collection->GetShaders().size());
    const ShaderVariantsOfShader& entry = collection->GetShaders()[0];
    // The script mapper names the built-in resources' copy, as this table places it.
    const BuiltinNamedShader* widgets = std::find_if(std::begin(kBuiltinScriptShaders), std::end(kBuiltinScriptShaders),
                                                     [](const BuiltinNamedShader& named) { return std::string(named.shaderName) == Oxbel::Texts::kDefaultShader; });
    // Guards the next line, which reads the entry that was found.
    ASSERT_NE(std::end(kBuiltinScriptShaders), widgets);
    // Identifiers are compared, not shader objects, so a shader of the same name at another place
    // does not pass.
    EXPECT_EQ(files.GetInstanceIDFromPathAndLocalID(kDefaultResourcesReferencePath, widgets->localIdentifier), entry.shader.GetInstanceID());
    // One variant without keywords is expected, so a preload that names further variants fails.
    ASSERT_EQ(1u, entry.variants.size());
    EXPECT_EQ(core::string(), entry.variants[0].keywords);
    EXPECT_EQ(0, entry.variants[0].passType);
}

// A scene written with one popup whose backdrop is left empty beside a whole one.
class GameDataCheckFaultTests : public SceneCheckFixture
{
protected:
    // Adds a behaviour of script class T and returns its script instance, not the native
    // component, so a test can set the fields directly.
    template<class T>
    static T* AddScript(GameObject& gameObject)
    {
        // The component is made from a script object, which exists only once per class. The second
        // popup reuses the one made for the first.
        if (MonoManager::FindRuntimeScript(T::StaticClass()) == nullptr)
            CreateMonoScriptForClass(T::StaticClass());
        return static_cast<T*>(Scripting::ScriptingWrapperFor(AddComponentWithScriptType(gameObject, Scripting::GetClassTypeObject(T::StaticClass()))));
    }

    // Destroyed with the fixture, after TearDown has closed the files opened from it.
    ScratchFolder m_Scratch;
};

TEST_F(GameDataCheckFaultTests, AnEmptyFieldIsNamedWithItsSceneObjectComponentAndField)
{
    m_Loads.Open(m_Scratch.Path());
    GameObject& menu = GameObjectUtility::CreateGameObjectWithComponents("Menu", "Transform", nullptr);
    GameObject& whole = GameObjectUtility::CreateGameObjectWithComponents("Whole", "Transform", nullptr);
    GameObject& broken = GameObjectUtility::CreateGameObjectWithComponents("Broken", "Transform", nullptr);
    // The parent gives the expected path its first part, so the test also covers how nested
    // objects are named.
    whole.GetTransformPtr()->SetParent(menu.GetTransformPtr());
    broken.GetTransformPtr()->SetParent(menu.GetTransformPtr());
    auto* backdrop = AddScript<Oxbel::TweenAlpha>(whole);
    auto* wholePopup = AddScript<Game::PopupPanel>(whole);
    // This popup is left as it was created, with its backdropTween empty: the one fault the check
    // has to find.
    ASSERT_NE(nullptr, AddScript<Game::PopupPanel>(broken));
    // The reference is stored through the collector, as it is a field of a managed object. The
    // cast makes the value's type match the field's.
    Tarnix::Collector::StoreReference(&wholePopup->backdropTween, static_cast<Oxbel::UITweener*>(backdrop));
    {
        // The block ends the writer's life before the scene is loaded from the same folder.
        DataFolderWriter writer(m_Scratch.Path().c_str());
        // The script objects go into the scene's own file, because this small data set has no
        // separate file of script assets.
        writer.Add(*MonoManager::FindRuntimeScript(Game::PopupPanel::StaticClass()), "level0");
        writer.Add(*MonoManager::FindRuntimeScript(Oxbel::TweenAlpha::StaticClass()), "level0");
        for (GameObject* gameObject : {&menu, &whole, &broken})
        {
            writer.Add(*gameObject, "level0");
            // Index 0 onwards takes in the transforms too, which carry the parent links the
            // reported path is built from.
            for (int i = 0; i < gameObject->GetComponentCount(); ++i)
                writer.Add(*gameObject->GetComponentPtrAtIndex(i), "level0");
        }
        ASSERT_TRUE(writer.Write());
    }
    // The check looks at every live behaviour, so the originals have to go first. Left alive, the
    // broken popup would be reported twice, once for itself and once for its loaded copy.
    GameObjectUtility::DestroyObjectFully(&menu);
    // Build index 0 ties the scene name to the level0 file written above.
    ScriptKitTest::SceneLoads::ListBuildScene(0, "Faulty");

    ASSERT_TRUE(m_Loads.Load("Faulty"));
    // Exactly one line is expected. The whole popup adds none, and the empty moveTween and
    // scaleTween of both popups are covered by the allowances, which shows that those work too.
    EXPECT_EQ(Lines{"Faulty: Menu/Broken (Game.PopupPanel).backdropTween"}, GameDataCheck::EmptyFields("Faulty", kAllowances));
}
} // namespace GameDataCheckTest
