/*
 * Tests the built-in resource table and the Resources-folder manager without any file on disk. A
 * fake persistent manager is installed around each test; it makes up instance IDs, answers class
 * questions from a map and notes load requests, so a test can check what would have been loaded
 * and in which order. The built-in tests put objects under those IDs by hand to play the part of
 * loaded resources. The folder tests fill a manager through its add calls, write it to bytes with
 * its layout tree, and read it back to check order and look-ups.
 */
#include "Runtime/Misc/ResourceManager.h"

#include "Runtime/Misc/MiscTestTypes.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace
{
    // Hands out IDs for (path, local identifier) without files, answers classes it is told,
    // and records the loads asked of it (nothing loads).
    class ResourceTestPersistentManager final : public PersistentManager
    {
    public:
        // Keyed by lower-cased path and local identifier; the value is the ID handed out for that
        // pair.
        std::map<std::pair<std::string, int64_t>, int32_t> ids;
        // Filled by a test that needs classes; an ID that is not in the map is answered with null.
        std::map<int32_t, const TypeRecord*> classes;
        // In the order asked, repeats included, so a test can compare the whole sequence.
        std::vector<int32_t> loads;

        // Null is the answer even for a known ID; a test that needs a loaded object makes it first
        // with MakeObjectWithID.
        Object* LoadObject(int32_t instanceID) override { loads.push_back(instanceID); return nullptr; }
        // Goes through LoadObject so that both ways of asking end up in the same list.
        Object* ReadObject(int32_t instanceID, int) override { return LoadObject(instanceID); }
        Object* FindPendingObject(int32_t) override { return nullptr; }
        LocalSerializedObjectIdentifier InstanceIDToFileAndLocalID(int32_t) override { return {}; }
        int32_t FileAndPathIDToInstanceID(const LocalSerializedObjectIdentifier&) override { return 0; }
        // The same path and identifier give the same ID again, whatever the capitals in the path.
        int32_t GetInstanceIDFromPathAndLocalID(const char* path, int64_t localIdentifier) override
        {
            std::string lower(path);
            for (char& c : lower)
                c = char(tolower(c));
            // The new ID is worked out before the insertion: with an empty map it is (0 + 1) * 2 =
            // 2, then 4, then 6. For a known pair emplace inserts nothing and hands back the first
            // entry, so the number just worked out is dropped. Zero is never handed out, which
            // leaves it free to mean "not found".
            auto inserted = ids.emplace(std::make_pair(lower, localIdentifier), int32_t(ids.size() + 1) * 2);
            return inserted.first->second;
        }
        bool IsObjectAvailable(int32_t) override { return false; }
        const TypeRecord* GetClassOfInstanceID(int32_t instanceID) override
        {
            // Uses find, not the index operator, which would add a null entry for each unknown ID.
            auto found = classes.find(instanceID);
            return found != classes.end() ? found->second : nullptr;
        }
        void MakeObjectUnpersistent(int32_t, int) override {}
        void LoadObjects(const int32_t*, size_t) override {}
        int LoadFileCompletely(const char*) override { return 1; }
    };

    // GoogleTest makes a new fixture for each test, so IDs start from 2 again and the load list
    // starts empty.
    class ResourceManagerTests : public ::testing::Test
    {
    protected:
        void SetUp() override { SetPersistentManager(&m_Persistent); }
        // The global pointer is cleared while m_Persistent still exists; otherwise it would point
        // at a destroyed member once the fixture is gone.
        void TearDown() override { SetPersistentManager(nullptr); }

        // A registered object of type under the given (file) instance ID.
        static Object* MakeObjectWithID(const TypeRecord* type, int32_t instanceID)
        {
            return Object::CreateByType(type, type, instanceID, kMemBaseObject, kCreateObjectDefault);
        }

        // Owned by the fixture; SetPersistentManager gets only its address.
        ResourceTestPersistentManager m_Persistent;
    };

    // The name is part of the text, so this fits only failed look-ups of "Arial.ttf".
    const char* const kMissingMessage = "The resource Arial.ttf could not be loaded from the resource file!";
}

// --- Built-in resources ----------------------------------------------------------------------------

TEST_F(ResourceManagerTests, BeforeTheTableIsBuiltOnlyTwoNamesAreLookedUp)
{
    // Both look-ups give null, and the log tells them apart: the error shader fails silently,
    // while "Soft.psd" is reported once.
    BuiltinResourceManager table(kMemResource);
    TestLogCapture log;
    EXPECT_EQ(nullptr, table.GetResource(TestShaderAsset::GetTypeStatic(), "Internal-ErrorShader.shader"));
    EXPECT_EQ(0u, log.Count());
    EXPECT_EQ(nullptr, table.GetResource(TestTexture2DAsset::GetTypeStatic(), "Soft.psd"));
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("The resource Soft.psd could not be loaded from the resource file!", log.Messages()[0]);
}

TEST_F(ResourceManagerTests, TheTableIsSortedByNameThenClassAndLeavesOutUnregisteredClasses)
{
    BuiltinResourceManager table(kMemResource);
    table.RegisterBuiltinResources();
    EXPECT_TRUE(table.IsOpen());
    EXPECT_STREQ("Library/trelm default resources", table.GetResourcePath().c_str());
    const dynamic_array<BuiltinResourceManager::Resource>& entries = table.GetResources();
    // Each neighbouring pair must be strictly ascending, so two entries with the same name and
    // class fail too. For one name the class ID decides, as in 21, 28, 128 for "Arial.ttf". An
    // empty table would pass this loop; the count further down rules that out.
    for (size_t i = 1; i < entries.size(); ++i)
    {
        const int order = strcmp(entries[i - 1].name, entries[i].name);
        ASSERT_TRUE(order < 0 || (order == 0 && entries[i - 1].type->classID < entries[i].type->classID)) << entries[i].name;
    }
    // Meshes and compute shaders are not registered in this program.
    for (const BuiltinResourceManager::Resource& entry : entries)
        ASSERT_NE(nullptr, entry.type);
    // The name is asked for with a class it is not listed under, and 0 is the answer for no entry.
    EXPECT_EQ(0, table.GetResourceInstanceID(TestMaterialAsset::GetTypeStatic(), "Cube.fbx"));
    // Shaders 4, Texture2D 33, Material 1, Font 1, MonoScript 6, MonoBehaviour 1, Sprite 1.
    EXPECT_EQ(47u, entries.size());
    // "Arial.ttf": Material (21), Texture2D (28), Font (128).
    std::vector<int32_t> arialClasses;
    for (const BuiltinResourceManager::Resource& entry : entries)
        if (strcmp(entry.name, "Arial.ttf") == 0)
            arialClasses.push_back(entry.type->classID);
    EXPECT_EQ((std::vector<int32_t> { 21, 28, 128 }), arialClasses);
    // The fake repeats its ID for a known pair, so the two sides agree only if the table
    // registered the font under this path and identifier 10102. Any other identifier would have
    // received a different number.
    EXPECT_EQ(m_Persistent.GetInstanceIDFromPathAndLocalID("Library/trelm default resources", 10102),
              table.GetResourceInstanceID(TestFontAsset::GetTypeStatic(), "Arial.ttf"));
}

TEST_F(ResourceManagerTests, ArialIsFoundByItsExactClassOnly)
{
    BuiltinResourceManager table(kMemResource);
    table.RegisterBuiltinResources();
    // One name, two classes, two IDs: the objects made below can live side by side.
    const int32_t fontID = table.GetResourceInstanceID(TestFontAsset::GetTypeStatic(), "Arial.ttf");
    const int32_t materialID = table.GetResourceInstanceID(TestMaterialAsset::GetTypeStatic(), "Arial.ttf");
    Object* font = MakeObjectWithID(TestFontAsset::GetTypeStatic(), fontID);
    Object* material = MakeObjectWithID(TestMaterialAsset::GetTypeStatic(), materialID);

    // Capture starts after the set-up, so the counts below cover the look-ups only.
    TestLogCapture log;
    EXPECT_EQ(font, table.GetResource(TestFontAsset::GetTypeStatic(), "Arial.ttf"));
    EXPECT_EQ(material, table.GetResource(TestMaterialAsset::GetTypeStatic(), "Arial.ttf"));
    EXPECT_EQ(0u, log.Count());
    // Texture2D derives from Texture, but the look-up needs the registered class itself.
    EXPECT_EQ(0, table.GetResourceInstanceID(TestTextureAsset::GetTypeStatic(), "Arial.ttf"));
    // A class without an entry logs the error and asks for no load, as the single load counted
    // below shows.
    EXPECT_EQ(nullptr, table.GetResource(TestTextureAsset::GetTypeStatic(), "Arial.ttf"));
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ(kMissingMessage, log.Messages()[0]);
    // Not loaded (the file has nothing): the persistent manager was asked, the error logged.
    EXPECT_EQ(nullptr, table.GetResource(TestTexture2DAsset::GetTypeStatic(), "Arial.ttf"));
    EXPECT_EQ(2u, log.Count());
    // The total for all look-ups so far: the two objects already in memory were returned without a
    // load, and only the Texture2D request reached the persistent manager.
    EXPECT_EQ(1u, m_Persistent.loads.size());

    // Unloading goes by name and class: the material of the same name must survive it.
    table.UnloadResource(TestFontAsset::GetTypeStatic(), "Arial.ttf");
    // Asked by ID, because the font pointer is no longer valid after the unload.
    EXPECT_EQ(nullptr, Object::IDToPointer(fontID));
    EXPECT_EQ(material, Object::IDToPointer(materialID));
    // Destroys what is still loaded and empties the table as well, so a later look-up would need
    // the table registered again.
    table.DestroyAllLoaded();
    EXPECT_EQ(nullptr, Object::IDToPointer(materialID));
    EXPECT_TRUE(table.GetResources().empty());
}

TEST_F(ResourceManagerTests, TheProcessWideTableKnowsWhenItIsBuilt)
{
    BuiltinResourceManager& table = GetBuiltinResourceManager();
    EXPECT_EQ(&table, &GetBuiltinResourceManager());
    table.RegisterBuiltinResources();
    EXPECT_TRUE(AreBuiltinResourcesInitialized());
    // The table outlives this fixture; emptying it keeps entries registered here from reaching
    // later tests.
    table.DestroyAllLoaded();
}

// --- Resources folder ------------------------------------------------------------------------------

namespace
{
    // Walks a half-open range, so a path that is not found (first equal to second) gives an empty
    // list.
    std::vector<int32_t> IDsOf(const ResourceManager::Range& range)
    {
        std::vector<int32_t> ids;
        for (auto it = range.first; it != range.second; ++it)
            ids.push_back(it->second.GetInstanceID());
        return ids;
    }

    // One key per entry in container order; a path stored three times appears three times.
    std::vector<std::string> KeysOf(const ResourceManager& manager)
    {
        std::vector<std::string> keys;
        for (const auto& entry : manager.GetContainer())
            keys.push_back(entry.first.c_str());
        return keys;
    }
}

TEST_F(ResourceManagerTests, PathsAreLowerCasedInTheASCIIRangeOnly)
{
    ResourceManager* manager = CreateObjectFromCode<ResourceManager>();
    manager->AddResource("prefabs/enemy", PPtr<Object>(10));
    // A hex escape swallows all hex digits that follow it; here the slash ends it. Take care when
    // changing these paths, since a letter from a to f right after the escape would become part of
    // it.
    manager->AddResource("caf\xc3\x89/menu", PPtr<Object>(20));   // "cafÉ/menu"
    manager->AddResource("caf\xc3\xa9/menu", PPtr<Object>(30));   // "café/menu"

    struct Case
    {
        const char* path;
        std::vector<int32_t> expected;
    };
    // The stored keys are already lower-case; it is the path asked for that gets lowered.
    // "prefabs/enem" checks that the beginning of a key is not a match.
    const Case cases[] = {
        { "Prefabs/Enemy", { 10 } },
        { "PREFABS/ENEMY", { 10 } },
        { "prefabs/enemy", { 10 } },
        { "prefabs/enem", {} },
        { "CAF\xc3\x89/Menu", { 20 } },   // É keeps its bytes; only C, A, F, M are lowered
        { "Caf\xc3\xa9/MENU", { 30 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, IDsOf(manager->GetPathRange(c.path))) << c.path;
    Object::DestroyObject(manager);
}

TEST_F(ResourceManagerTests, KeysSortAsUnsignedBytesAndOnePathKeepsItsReadOrder)
{
    ResourceManager* manager = CreateObjectFromCode<ResourceManager>();
    // Added out of order on purpose, with "a/b" three times under the IDs 3, 5 and 6.
    manager->AddResource("a/b/c", PPtr<Object>(1));
    manager->AddResource("a/\xc3\xa9", PPtr<Object>(2));
    manager->AddResource("a/b", PPtr<Object>(3));
    manager->AddResource("a/z", PPtr<Object>(4));
    manager->AddResource("a/b", PPtr<Object>(5));
    manager->AddResource("a/b", PPtr<Object>(6));
    // "a/b" comes before "a/b/c" because it is its beginning. The last key has the byte 0xC3 where
    // "a/z" has 0x7A: unsigned, 195 is above 122, but as a signed char it would be -61 and sort
    // first.
    const std::vector<std::string> sorted = { "a/b", "a/b", "a/b", "a/b/c", "a/z", "a/\xc3\xa9" };
    EXPECT_EQ(sorted, KeysOf(*manager));
    EXPECT_EQ((std::vector<int32_t> { 3, 5, 6 }), IDsOf(manager->GetPathRange("a/b")));

    // The write stores that order; the read (plain and checked) keeps it and clears what was
    // there before.
    Stored stored;
    SerializeObjectToBytes(*manager, stored.bytes, 0);
    {
        // The layout tree is built from the same object as the bytes, so the two describe the same
        // data; CheckedReadInto takes them together.
        TypeTreeBuilder builder(0, stored.tree, manager, manager->GetType()->size);
        builder.OpenField("Base", "ResourceManager", manager, 0);
        manager->TransferTypeTree(builder);
        builder.CloseField();
    }
    ResourceManager* plain = CreateObjectFromCode<ResourceManager>();
    // Must be gone after the read: the key comparison below would fail on any entry left over.
    plain->AddResource("stale", PPtr<Object>(99));
    // A copy of its own for the plain read, so the stored bytes stay as written for the checked
    // read further down.
    dynamic_array<uint8_t> bytes(stored.bytes);
    DeserializeObjectFromBytes(*plain, bytes, 0);
    EXPECT_EQ(sorted, KeysOf(*plain));
    // Capitals in the path show that look-ups lower it after a read too.
    EXPECT_EQ((std::vector<int32_t> { 3, 5, 6 }), IDsOf(plain->GetPathRange("A/B")));

    ResourceManager* checked = CreateObjectFromCode<ResourceManager>();
    checked->AddResource("stale", PPtr<Object>(99));
    CheckedReadInto(*checked, stored);
    EXPECT_EQ(sorted, KeysOf(*checked));
    EXPECT_EQ((std::vector<int32_t> { 3, 5, 6 }), IDsOf(checked->GetPathRange("a/b")));

    Object::DestroyObject(checked);
    Object::DestroyObject(plain);
    Object::DestroyObject(manager);
}

TEST_F(ResourceManagerTests, DependentAssetsAreSortedAfterEveryRead)
{
    ResourceManager* manager = CreateObjectFromCode<ResourceManager>();
    // Each asset lists one dependency, its own ID plus one, so a test can see whether a list
    // stayed with its asset.
    for (int32_t id : { 40, 10, 30 })
    {
        ResourceManager_Dependency dependency;
        dependency.m_Object = PPtr<Object>(id);
        dependency.m_Dependencies.push_back(PPtr<Object>(id + 1));
        manager->AddDependency(dependency);
    }
    Stored stored = [&] {
        Stored result;
        SerializeObjectToBytes(*manager, result.bytes, 0);
        TypeTreeBuilder builder(0, result.tree, manager, manager->GetType()->size);
        builder.OpenField("Base", "ResourceManager", manager, 0);
        manager->TransferTypeTree(builder);
        builder.CloseField();
        return result;
    }();
    ResourceManager* checked = CreateObjectFromCode<ResourceManager>();
    CheckedReadInto(*checked, stored);
    // Stops the test here on a wrong count, before the indexed reads below could leave the array.
    ASSERT_EQ(3u, checked->GetDependentAssets().size());
    EXPECT_EQ(10, checked->GetDependentAssets()[0].m_Object.GetInstanceID());
    // Index 1 is asset 30 in the sorted order 10, 30, 40. Finding 31 there shows that sorting
    // moved the dependency list along with its asset.
    EXPECT_EQ(31, checked->GetDependentAssets()[1].m_Dependencies[0].GetInstanceID());
    EXPECT_EQ(40, checked->GetDependentAssets()[2].m_Object.GetInstanceID());
    Object::DestroyObject(checked);
    Object::DestroyObject(manager);
}

TEST_F(ResourceManagerTests, PreloadLoadsScriptsFirstAndVisitsACycleOncePerPass)
{
    // A -> {S (a script), B}; B -> {A, C}; C and S list nothing.
    const int32_t a = 100, b = 102, c = 104, s = 106;
    // Nothing is ever loaded here, so the class of an ID can come only from this map; it is what
    // marks s as a script.
    m_Persistent.classes = { { a, TestMaterialAsset::GetTypeStatic() }, { b, TestMaterialAsset::GetTypeStatic() },
                             { c, TestMaterialAsset::GetTypeStatic() }, { s, MonoScript::GetTypeStatic() } };
    ResourceManager* manager = CreateObjectFromCode<ResourceManager>();
    ResourceManager_Dependency fromA;
    fromA.m_Object = PPtr<Object>(a);
    fromA.m_Dependencies.push_back(PPtr<Object>(s));
    fromA.m_Dependencies.push_back(PPtr<Object>(b));
    ResourceManager_Dependency fromB;
    fromB.m_Object = PPtr<Object>(b);
    fromB.m_Dependencies.push_back(PPtr<Object>(a));
    fromB.m_Dependencies.push_back(PPtr<Object>(c));
    // B goes in before A although its ID is higher, so the preload must find A's list whatever the
    // order of adding.
    manager->AddDependency(fromB);
    manager->AddDependency(fromA);

    manager->PreloadDependencies(a);
    // Pass 1: the script only; pass 2: everything, depth first, A once.
    EXPECT_EQ((std::vector<int32_t> { s, s, b, a, c }), m_Persistent.loads);

    // C has no list of its own, so preloading it asks for nothing, not even for C itself. In the
    // same way A was loaded above only because B lists it.
    m_Persistent.loads.clear();
    manager->PreloadDependencies(c);
    EXPECT_TRUE(m_Persistent.loads.empty());
    Object::DestroyObject(manager);
}

TEST_F(ResourceManagerTests, TheStoredLayoutHasTheNamesAndTypesTheDataUses)
{
    ResourceManager* manager = CreateObjectFromCode<ResourceManager>();
    TypeTree tree;
    TypeTreeBuilder builder(0, tree, manager, manager->GetType()->size);
    // Opens the root node; the paths in the table below start one level under it.
    builder.OpenField("Base", "ResourceManager", manager, 0);
    manager->TransferTypeTree(builder);
    builder.CloseField();
    struct Case
    {
        const char* path;
        const char* type;
    };
    // Each container adds an "Array" level whose "data" child describes one element. Renaming a
    // field or changing its type in the manager changes this layout and must show up here.
    const Case cases[] = {
        { "m_Container", "map" },
        { "m_Container.Array", "Array" },
        { "m_Container.Array.data", "pair" },
        { "m_Container.Array.data.first", "string" },
        { "m_Container.Array.data.second", "PPtr<Object>" },
        { "m_DependentAssets", "vector" },
        { "m_DependentAssets.Array.data", "ResourceManager_Dependency" },
        { "m_DependentAssets.Array.data.m_Object", "PPtr<Object>" },
        { "m_DependentAssets.Array.data.m_Dependencies", "vector" },
        { "m_DependentAssets.Array.data.m_Dependencies.Array.data", "PPtr<Object>" },
    };
    for (const Case& c : cases)
    {
        TypeTreeIterator node = FindNodeByPath(tree.Root(), c.path);
        // Ends the test at a missing node, so that Type is not asked of a null one.
        ASSERT_FALSE(node.IsNull()) << c.path;
        EXPECT_STREQ(c.type, node.Type()) << c.path;
    }
    Object::DestroyObject(manager);
}
