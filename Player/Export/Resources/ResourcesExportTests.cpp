/*
 * Calls the Resources and TextAsset bindings, mostly directly and for asset contents through the
 * script class, and compares results, raised exceptions and logged errors. The fixture puts a
 * fresh resource manager into the global manager slot for each test, so a load finds only what
 * that test registered. Objects are tracked by instance ID because several tests destroy some of
 * them on purpose. Script types are passed as type objects and native objects are compared through
 * their wrappers.
 */
#include "Player/Export/Resources/ResourcesExport.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/GameCode/Scripting.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/TextAsset.h"

#include "Player/Export/ExportTestSupport.h"
#include "Scripts/Engine/Core/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
    // Game.ResourcesData: a script-data class, whose saved objects are assets of their own.
    class ResourcesData : public TrelmEngine::ScriptableObject
    {
        TARNIX_CLASS(ResourcesData, TrelmEngine::ScriptableObject)
    };

    ScriptingClassPtr ResourcesDataClass()
    {
        // A function-local static runs its initialiser once per process, so the class is
        // registered with the game image on first use and not again by later calls.
        static const bool s_Registered = [] {
            Tarnix::ClassBuilder<ResourcesData>(Tarnix::Image::Find(Tarnix::kGameImageFileName), "Game", "ResourcesData");
            return true;
        }();
        (void)s_Registered;
        return ResourcesData::StaticClass();
    }

    // The bindings take a System.Type object, not a class, so each class passes through here
    // first.
    ScriptingObjectPtr ResourcesTypeOf(Tarnix::Class* klass)
    {
        return Scripting::GetClassTypeObject(klass);
    }

    class ResourcesExportTests : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_Resources = CreateObjectFromCode<ResourceManager>();
            // Loads look up the manager through this slot, so entries added to m_Resources are the
            // ones they see.
            SetManagerBySlot(ManagerContext::kResourceManager, m_Resources);
        }

        void TearDown() override
        {
            // The slot is emptied before the manager is destroyed, so it never points at a dead
            // object.
            SetManagerBySlot(ManagerContext::kResourceManager, nullptr);
            Object::DestroyObject(m_Resources);
            for (int32_t id : m_Objects)
            {
                // An object the test already destroyed or unloaded no longer resolves from its ID
                // and is skipped.
                Object* object = Object::IDToPointer(id);
                // A game object has to go together with its components, here at least a Transform;
                // other objects are destroyed singly.
                if (object != nullptr && object->IsDerivedFrom(GameObject::GetTypeStatic()))
                    GameObjectUtility::DestroyObjectFully(object);
                else if (object != nullptr)
                    Object::DestroyObject(object);
            }
        }

        GameObject& MakePrefab(const char* name)
        {
            // The component names form an open argument list that the nullptr ends.
            GameObject& prefab = GameObjectUtility::CreateGameObjectWithComponents(name, "Transform", nullptr);
            m_Objects.push_back(prefab.GetInstanceID());
            return prefab;
        }

        TextAsset& MakeText(const std::string& bytes)
        {
            TextAsset* text = CreateObjectFromCode<TextAsset>();
            // Pointer and length are passed together, so zero bytes within the text do not cut it
            // short.
            text->SetScriptText(core::string(bytes.data(), bytes.size(), kMemString));
            m_Objects.push_back(text->GetInstanceID());
            return *text;
        }

        ScriptingObjectPtr WrapperOf(Object& object) { return Scripting::ScriptingWrapperFor(&object); }

        ResourceManager* m_Resources = nullptr;
        std::vector<int32_t> m_Objects;
    };
}

TEST_F(ResourcesExportTests, LoadFindsAPathWrittenWithBackslashesOrCapitalsAsItsLowerCaseForm)
{
    GameObject& enemy = MakePrefab("Enemy");
    // The entry is registered in lower case with forward slashes. Every spelling below must be
    // brought to that form: "PREFABS\ENEMY" becomes "prefabs/enemy".
    m_Resources->AddResource("prefabs/enemy", PPtr<Object>(&enemy));
    const ScriptingObjectPtr expected = Scripting::ScriptingWrapperFor(&enemy);
    for (const char* path : {"prefabs/enemy", "Prefabs/Enemy", "prefabs\\enemy", "PREFABS\\ENEMY"})
    {
        EXPECT_EQ(expected, Bind_Resources_Load(Scripting::NewString(path), ResourcesTypeOf(TrelmEngine::GameObject::StaticClass()))) << path;
    }
}

TEST_F(ResourcesExportTests, LoadTakesTheFirstEntryOfTheTypeOrAPrefabsComponentOfIt)
{
    GameObject& first = MakePrefab("First");
    GameObject& second = MakePrefab("Second");
    TextAsset& notes = MakeText("notes");
    // Three entries share one path, and their order matters: the text asset comes first, then the
    // two prefabs. A load walks them in this order and takes the first that fits the type.
    m_Resources->AddResource("shared", PPtr<Object>(&notes));
    m_Resources->AddResource("shared", PPtr<Object>(&first));
    m_Resources->AddResource("shared", PPtr<Object>(&second));
    // This entry names an instance ID that no object here has, so the path is known but leads to
    // nothing.
    m_Resources->AddResource("missing", PPtr<Object>(123456789));
    ScriptingStringPtr shared = Scripting::NewString("shared");
    EXPECT_EQ(WrapperOf(notes), Bind_Resources_Load(shared, ResourcesTypeOf(TrelmEngine::TextAsset::StaticClass())));
    EXPECT_EQ(WrapperOf(notes), Bind_Resources_Load(shared, ResourcesTypeOf(TrelmEngine::Object::StaticClass()))) << "a base class takes the first";
    EXPECT_EQ(Scripting::ScriptingWrapperFor(&first), Bind_Resources_Load(shared, ResourcesTypeOf(TrelmEngine::GameObject::StaticClass())));
    EXPECT_EQ(Scripting::ScriptingWrapperFor(first.GetTransformPtr()), Bind_Resources_Load(shared, ResourcesTypeOf(TrelmEngine::Transform::StaticClass())))
        << "a component type and a prefab give the prefab's component";
    // The prefabs carry a plain Transform, which is not a RectTransform, and the text asset does
    // not fit either, so no entry is left.
    EXPECT_EQ(nullptr, Bind_Resources_Load(shared, ResourcesTypeOf(TrelmEngine::RectTransform::StaticClass())));

    // The capture starts here to show that failed loads stay silent: an unknown path, an entry
    // without object and a null path each return null and log nothing.
    TestLogCapture log;
    EXPECT_EQ(nullptr, Bind_Resources_Load(Scripting::NewString("nothing/here"), ResourcesTypeOf(TrelmEngine::GameObject::StaticClass())));
    EXPECT_EQ(nullptr, Bind_Resources_Load(Scripting::NewString("missing"), ResourcesTypeOf(TrelmEngine::GameObject::StaticClass())));
    EXPECT_EQ(nullptr, Bind_Resources_Load(nullptr, ResourcesTypeOf(TrelmEngine::GameObject::StaticClass()))) << "null is the empty path";
    EXPECT_EQ(0u, log.Count()) << (log.Count() != 0 ? log.Messages()[0] : "");
}

TEST_F(ResourcesExportTests, ANullTypeRaisesArgumentNullWithTheParametersName)
{
    EXPECT_EQ("System.ArgumentNullException: Value cannot be null.\nParameter name: systemTypeInstance",
              ExportTest::RaisedBy([] { Bind_Resources_Load(Scripting::NewString("a"), nullptr); }));
    EXPECT_EQ("System.ArgumentNullException: Value cannot be null.\nParameter name: type",
              ExportTest::RaisedBy([] { Bind_Resources_GetBuiltinResource(nullptr, Scripting::NewString("Soft.psd")); }));
    // With a valid type, the null path counts as empty and raises a plain ArgumentException, which
    // names no parameter.
    EXPECT_EQ("System.ArgumentException: Invalid path", ExportTest::RaisedBy([] {
                  Bind_Resources_GetBuiltinResource(ResourcesTypeOf(TrelmEngine::Object::StaticClass()), nullptr);
              }));
}

TEST_F(ResourcesExportTests, UnloadAssetUnloadsOnlyIndividualAssets)
{
    Bind_Resources_UnloadAsset(nullptr);
    TextAsset& scene = MakeText("in the scene");
    TextAsset& asset = MakeText("on disk");
    GameObject& prefab = MakePrefab("Prefab");
    // The persistent flag is what makes an object count as an asset. The text called scene does
    // not get it and is refused for that reason.
    Object::SetPersistentFlag(&asset, true);
    Object::SetPersistentFlag(&prefab, true);
    // Taken now because asset is a dangling reference once the unload has succeeded.
    const int32_t assetID = asset.GetInstanceID();
    struct Case
    {
        ScriptingObjectPtr object;
        const char* error;
    };
    const Case cases[] = {
        {WrapperOf(scene), "UnloadAsset can only be used on assets;"},
        {Scripting::ScriptingWrapperFor(&prefab),
         "UnloadAsset may only be used on individual assets and can not be used on GameObject's / Components / RoruzEzizuds or GameManagers"},
        {Scripting::ScriptingWrapperFor(prefab.GetTransformPtr()),
         "UnloadAsset may only be used on individual assets and can not be used on GameObject's / Components / RoruzEzizuds or GameManagers"},
    };
    // The transform needs the flag as well. Without it, it would be refused for not being an asset
    // and not for being a component, which is the message expected above.
    Object::SetPersistentFlag(prefab.GetTransformPtr(), true);
    for (const Case& c : cases)
    {
        // A new capture for each case keeps the count at one message per refused call.
        TestLogCapture log;
        Bind_Resources_UnloadAsset(c.object);
        ASSERT_EQ(1u, log.Count()) << c.error;
        EXPECT_EQ(c.error, log.Messages()[0]);
        EXPECT_EQ("Runtime/Scripting/Scripting", log.Files()[0]);
    }
    ScriptingObjectPtr wrapper = WrapperOf(asset);
    TestLogCapture log;
    Bind_Resources_UnloadAsset(wrapper);
    // Success shows on both sides: the ID no longer resolves, and the script wrapper, which lives
    // on, has lost its native pointer.
    EXPECT_EQ(nullptr, Object::IDToPointer(assetID));
    EXPECT_EQ(nullptr, Scripting::GetNativePtrFromScriptWrapper(wrapper));
    Bind_Resources_UnloadAsset(wrapper); // unloaded already: nothing
    EXPECT_EQ(0u, log.Count());
    // Both flags are put back before TearDown destroys the prefab, so it goes as the ordinary
    // object it was created as.
    Object::SetPersistentFlag(&prefab, false);
    Object::SetPersistentFlag(prefab.GetTransformPtr(), false);
}

// A script-data asset is a behaviour without game object, yet an individual asset: it unloads.
TEST_F(ResourcesExportTests, UnloadAssetUnloadsAScriptDataAsset)
{
    ScriptingObjectPtr wrapper = Scripting::CreateScriptableObjectInstanceFromType(ResourcesDataClass(), false);
    MonoBehaviour* data = static_cast<MonoBehaviour*>(Scripting::GetNativePtrFromScriptWrapper(wrapper));
    ASSERT_NE(nullptr, data);
    const int32_t dataID = data->GetInstanceID();
    // Recorded before the unload, so the asset is still cleaned up if a check ends the test early.
    // After a successful unload the ID resolves to nothing.
    m_Objects.push_back(dataID);
    ASSERT_EQ(1, data->GetScriptType());
    Object::SetPersistentFlag(data, true);
    TestLogCapture log;
    Bind_Resources_UnloadAsset(wrapper);
    EXPECT_EQ(0u, log.Count()) << (log.Count() != 0 ? log.Messages()[0] : "");
    EXPECT_EQ(nullptr, Object::IDToPointer(dataID));
    EXPECT_EQ(nullptr, Scripting::GetNativePtrFromScriptWrapper(wrapper));
}

TEST_F(ResourcesExportTests, FindObjectsOfTypeAllIncludesAssetsHiddenAndInactiveGameObjects)
{
    // Three game objects that a search of the active scene could pass over, each for a different
    // reason: one is persistent, one has a hide flag and one is inactive.
    GameObject& asset = MakePrefab("Asset");
    Object::SetPersistentFlag(&asset, true);
    MakePrefab("Kept").SetHideFlags(Object::kHideFlagsExemptFromSceneCleanup);
    MakePrefab("Inactive").SetActive(false);
    ScriptingArrayPtr found = Bind_Resources_FindObjectsOfTypeAll(ResourcesTypeOf(TrelmEngine::GameObject::StaticClass()));
    std::vector<std::string> names;
    for (int i = 0; i < Scripting::GetArrayLength(found); ++i)
    {
        ScriptingObjectPtr element = *static_cast<ScriptingObjectPtr*>(Scripting::GetArrayElementAddress(found, i, sizeof(ScriptingObjectPtr)));
        const Object* native = Scripting::GetNativePtrFromScriptWrapper(element);
        for (int32_t id : m_Objects)
        {
            // The search covers the whole process and may return game objects of others, so only
            // those this fixture made are kept.
            if (native != nullptr && native == Object::IDToPointer(id))
                names.push_back(static_cast<const GameObject*>(native)->GetName());
        }
    }
    Object::SetPersistentFlag(&asset, false);
    // Sorted because the order of the search result is not part of what is tested.
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"Asset", "Inactive", "Kept"}), names);
}

// The stored bytes are arbitrary: UTF-8 decoding stays within them, invalid or cut sequences
// become U+FFFD (one per maximal ill-formed part), zero bytes stay.
TEST_F(ResourcesExportTests, TextIsDecodedWithinItsStoredBytesAndBytesComeBackExactly)
{
    struct Case
    {
        std::string bytes;
        std::u16string text;
    };
    // E2 82 AC carries the bits of 2, 02 and 2C, which join to U+20AC. C0 can never start a
    // sequence and AF is then a stray continuation, hence two replacements. E2 82 and F0 9F 98 are
    // correct beginnings cut short, so each gives just one. With its last byte, F0 9F 98 80 is one
    // character but two UTF-16 units. The strings with a zero byte state their length, as a bare
    // literal would end at the zero.
    const Case cases[] = {
        {"", u""},
        {"plain", u"plain"},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"\xE2\x82\xAC 1", u"\u20AC 1"},
        {"\xFF", u"\uFFFD"},
        {"\xC0\xAF", u"\uFFFD\uFFFD"},
        {"ok\xE2\x82", u"ok\uFFFD"},
        {"\xF0\x9F\x98", u"\uFFFD"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
    };
    for (const Case& c : cases)
    {
        // Through the script class, whose calls resolve to the bindings.
        auto* self = static_cast<TrelmEngine::TextAsset*>(WrapperOf(MakeText(c.bytes)));
        ASSERT_EQ(TrelmEngine::TextAsset::StaticClass(), self->GetClass());
        Tarnix::String* managed = self->GetText();
        ASSERT_NE(nullptr, managed);
        // Built from the managed length and not up to a terminator, so text after a zero character
        // is compared too.
        EXPECT_EQ(c.text, std::u16string(managed->GetChars(), size_t(managed->GetLength()))) << c.bytes;
        Tarnix::ArrayOf<uint8_t>* bytes = self->GetBytes();
        ASSERT_NE(nullptr, bytes);
        // The bytes come back undecoded, even where the text got replacements. For the empty asset
        // that is an array of length 0, not null.
        EXPECT_EQ(c.bytes, std::string(reinterpret_cast<const char*>(bytes->Data()), size_t(bytes->GetLength())));
    }
}

TEST_F(ResourcesExportTests, ATextAssetCallOnANullOrDestroyedAssetRaisesNullReference)
{
    TextAsset& text = MakeText("gone");
    // The wrapper is fetched while the asset is alive; afterwards it is a managed object with no
    // native one behind it.
    ScriptingObjectPtr destroyed = WrapperOf(text);
    Object::DestroyObject(&text);
    // The cast gives both list elements the same type, without which the loop's list could not be
    // deduced.
    for (ScriptingObjectPtr self : {destroyed, static_cast<ScriptingObjectPtr>(nullptr)})
    {
        EXPECT_EQ("System.NullReferenceException: ", ExportTest::RaisedBy([&] { Bind_TextAsset_get_text(self); }));
        EXPECT_EQ("System.NullReferenceException: ", ExportTest::RaisedBy([&] { Bind_TextAsset_get_bytes(self); }));
    }
}
