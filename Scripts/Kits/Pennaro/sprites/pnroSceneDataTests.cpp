// The kit's classes as stored data: a scene written by the data builder with a sprite collection,
// the settings asset and two holders, loaded through the scene manager and the persistent
// manager; the loaded objects answer as the ones written, and the settings load the collection
// by name. A tile map written without its render data loads its tiles and builds on waking.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Player/Export/Scripting/GameObjectExport.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/core/StoredSceneTestSupport.h"
#include "Scripts/Kits/Pennaro/core/pnroSystem.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteEntry.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroColorChannel.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileBuildUtil.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileLayer.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileMap.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileMapData.h"
#include "Tools/DataBuilder/DataFolderWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace PennaroSceneTest
{
namespace TE = TrelmEngine;
using namespace Pennaro;
using Tarnix::Collector;

using Stored = PennaroTest::StoredScene;

// For element types that hold no collected references: the items are assigned directly, without
// telling the collector. Arrays of objects go through References.
template<class T>
Tarnix::ArrayOf<T>* Values(std::initializer_list<T> items)
{
    auto* array = Tarnix::ArrayOf<T>::New(int32_t(items.size()));
    int32_t i = 0;
    for (const T& item : items)
        (*array)[i++] = item;
    return array;
}

// The elements are references to collected objects, so each one is stored through the collector,
// as the reference fields in this file are.
template<class T>
Tarnix::ArrayOf<T*>* References(std::initializer_list<T*> items)
{
    auto* array = Tarnix::ArrayOf<T*>::New(int32_t(items.size()));
    int32_t i = 0;
    for (T* item : items)
        Collector::StoreReference(&(*array)[i++], item);
    return array;
}

// The loaded script objects of the class.
template<class T>
std::vector<T*> Loaded()
{
    std::vector<T*> found;
    // The search is for the native MonoBehaviour type, which covers script assets as well as
    // components: the settings and the holders are found this way too.
    dynamic_array<::Object*> behaviours(kMemTempAlloc);
    ::Object::FindObjectsOfType(MonoBehaviour::GetTypeStatic(), behaviours, true);
    for (::Object* object : behaviours)
    {
        Tarnix::Object* wrapper = Scripting::ScriptingWrapperFor(object);
        // A behaviour without a script wrapper is skipped. The class must match exactly, so
        // objects of a derived class are not returned.
        if (wrapper != nullptr && wrapper->GetClass() == T::StaticClass())
            found.push_back(static_cast<T*>(wrapper));
    }
    return found;
}

// Each test builds its objects live, writes them to a data folder, destroys them and loads the
// scene, so what it then checks comes from the stored data. The fixture supplies the resource
// manager and clears the static state of pnroSystem between tests.
class pnroSceneDataTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Scene.Open();
        m_Resources = CreateObjectFromCode<ResourceManager>();
        SetManagerBySlot(ManagerContext::kResourceManager, m_Resources);
        // The static state of the class is set up here, before a test uses it and before TearDown
        // writes to instance and currentPlatform.
        pnroSystem::StaticClass()->EnsureInitialized();
    }
    // Undoes SetUp in reverse. The statics outlive a test, so instance is cleared or the next test
    // could be handed settings from a closed scene. The manager leaves its slot before it is
    // destroyed, so the slot does not point at a dead object.
    void TearDown() override
    {
        Collector::StoreReference(&pnroSystem::instance, nullptr);
        Collector::StoreReference(&pnroSystem::currentPlatform, Tarnix::String::Empty());
        SetManagerBySlot(ManagerContext::kResourceManager, nullptr);
        ::Object::DestroyObject(m_Resources);
        m_Scene.Close();
    }

    // Its script asset first, so that the asset refers to it when written.
    template<class T>
    static T* NewAsset()
    {
        Stored::ScriptOf(T::StaticClass());
        return TE::ScriptableObject::CreateInstance<T>();
    }

    // "level0": "Sheet" with its collection of three entries, the settings asset listing it as
    // "sheet" under "sheet-key", and the holders of the collection and of the settings.
    void WriteScene()
    {
        GameObject& sheet = GameObjectUtility::CreateGameObjectWithComponents("Sheet", "Transform", nullptr);
        Trelm::Component* added = AddComponentWithScriptType(sheet, Scripting::GetClassTypeObject(pnroSpriteCollectionData::StaticClass()));
        // A failed ASSERT leaves only WriteScene, which has to return void for it. The calling
        // test goes on and stops at its own check of the load.
        ASSERT_NE(nullptr, added);
        auto* collection = Stored::WrapperOf<pnroSpriteCollectionData>(added);
        collection->dataVersion = 3;
        collection->alphaPremultiplied = true;
        collection->atlasFilterMode = 2;
        // The two stored factors match an ortho size of 10 (1 / 10) and a height of 640 (640 / 2);
        // their product is 32 pixels per unit.
        collection->inverseOrthoSize = 0.1f;
        collection->halfReferenceHeight = 320.0f;
        collection->buildStamp = 12345;
        Collector::StoreReference(&collection->collectionName, Text("sheet"));
        Collector::StoreReference(&collection->materialAtlasIndex, Values<int32_t>({1, 0}));
        // The repeated name is deliberate: the lookup by name after loading has to choose between
        // entries 1 and 2.
        const char* const names[] = {"ball", "twin", "twin"};
        auto* entries = Tarnix::ArrayOf<pnroSpriteEntry*>::New(3);
        for (int32_t i = 0; i < 3; ++i)
        {
            // triangleIndices is not set in this loop, so the six indices checked after loading do
            // not come from a value written here.
            pnroSpriteEntry* entry = pnroSpriteEntry::New();
            Collector::StoreReference(&entry->spriteName, Text(names[i]));
            // The first vector is the centre and the second the full size: 0.5 with size 1 covers
            // 0 to 1, the same square as the vertex positions below.
            Collector::StoreReference(&entry->fullBounds, Values<TE::Vector3>({{0.5f, 0.5f, 0.0f}, {1.0f, 1.0f, 0.0f}}));
            Collector::StoreReference(&entry->vertexPositions,
                                      Values<TE::Vector3>({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}));
            Collector::StoreReference(&entry->vertexUvs, Values<TE::Vector2>({{0, 0}, {0.5f, 0}, {0, 0.5f}, {0.5f, 0.5f}}));
            entry->texelScale = TE::Vector2{0.01f, 0.02f};
            // The slot and the turn vary with the index, so reading back entry 2 also shows that
            // the entries kept their order. It is the only one that is turned.
            entry->materialSlot = i;
            entry->uvTurn = i == 2 ? pnroUvTurn::QuarterTurnB : pnroUvTurn::Upright;
            entry->colliderKind = pnroColliderKind::BoxShape;
            // An object made through its class needs the explicit Ctor call before its fields are
            // filled, as with the index row further down.
            auto* point = static_cast<pnroAttachPointEntry*>(pnroAttachPointEntry::StaticClass()->NewObject());
            point->Ctor();
            Collector::StoreReference(&point->pointName, Text("muzzle"));
            point->pointAngle = 90.0f;
            Collector::StoreReference(&entry->attachPointList, References<pnroAttachPointEntry>({point}));
            Collector::StoreReference(&(*entries)[i], entry);
        }
        Collector::StoreReference(&collection->entries, entries);

        // The index row ties the name a caller asks for to the key the asset is stored under. The
        // two texts differ, so a lookup that mixed them up would fail.
        auto* settings = NewAsset<pnroSystem>();
        auto* row = static_cast<pnroResourceIndexEntry*>(pnroResourceIndexEntry::StaticClass()->NewObject());
        row->Ctor();
        Collector::StoreReference(&row->assetName, Text("sheet"));
        Collector::StoreReference(&row->loadKey, Text("sheet-key"));
        Collector::StoreReference(&settings->resourceIndex, References<pnroResourceIndexEntry>({row}));
        // One holder refers to a component of a scene object, the other to a script asset, so both
        // sorts of reference have to survive the writing and loading.
        auto* sheetHolder = NewAsset<pnroResourceHolder>();
        Collector::StoreReference(&sheetHolder->heldAsset, collection);
        auto* settingsHolder = NewAsset<pnroResourceHolder>();
        Collector::StoreReference(&settingsHolder->heldAsset, settings);
        // Collecting before the write means that the entries, texts and arrays made above have to
        // survive on the references stored in their owners.
        Tarnix::Collector::Collect();

        // The writer is given the script class of each sort of object added below; the nested
        // entries and rows are not listed, as they are stored inside their owners.
        DataFolderWriter& writer = m_Scene.Writer({pnroSpriteCollectionData::StaticClass(), pnroSystem::StaticClass(), pnroResourceHolder::StaticClass()});
        Stored::AddWithComponents(writer, sheet);
        for (TE::Object* asset : std::initializer_list<TE::Object*>{settings, sheetHolder, settingsHolder})
            writer.Add(*Stored::NativeOf(asset), "level0");
        ASSERT_TRUE(m_Scene.Finish("Sheet"));
        // The originals go once the data is written. Otherwise the search by name and the counts
        // of loaded settings and holders could pick up the objects made here.
        GameObjectUtility::DestroyObjectFully(&sheet);
        for (TE::Object* asset : std::initializer_list<TE::Object*>{settings, sheetHolder, settingsHolder})
            ::Object::DestroyObject(Stored::NativeOf(asset));
    }

    PennaroTest::StoredScene m_Scene;
    ResourceManager* m_Resources = nullptr;
};

TEST_F(pnroSceneDataTests, AWrittenCollectionAndSettingsLoadAndAnswerAsWritten)
{
    WriteScene();
    ASSERT_TRUE(m_Scene.Load("Sheet"));

    TE::GameObject* sheet = TE::GameObject::Find(Text("Sheet"));
    ASSERT_TRUE(IsLive(sheet));
    auto* collection = sheet->GetComponent<pnroSpriteCollectionData>();
    ASSERT_TRUE(IsLive(collection));
    EXPECT_EQ(3, collection->dataVersion);
    EXPECT_TRUE(collection->alphaPremultiplied);
    EXPECT_EQ(2, collection->atlasFilterMode);
    EXPECT_EQ(0.1f, collection->inverseOrthoSize);
    EXPECT_EQ(320.0f, collection->halfReferenceHeight);
    EXPECT_EQ(12345, collection->buildStamp);
    EXPECT_EQ("sheet", Utf8(collection->collectionName));
    ASSERT_EQ(2u, collection->materialAtlasIndex->GetLength());
    EXPECT_EQ(1, (*collection->materialAtlasIndex)[0]);
    ASSERT_EQ(3, collection->get_EntryCount());
    // Of two entries with the same name the later one is found: index 2, not 1. The second
    // argument is what comes back when no name matches, as for "wall".
    EXPECT_EQ(2, collection->FindEntryIndex(Text("twin"), -1));
    EXPECT_EQ(0, collection->FindEntryIndex(Text("ball"), -1));
    EXPECT_EQ(-1, collection->FindEntryIndex(Text("wall"), -1));
    EXPECT_EQ(0, collection->FirstUsableIndex());
    // Entry 2 is the one with its own turn and slot, so it tells more than the first entry would.
    pnroSpriteEntry* turned = (*collection->entries)[2];
    EXPECT_EQ(pnroUvTurn::QuarterTurnB, turned->uvTurn);
    EXPECT_EQ(pnroColliderKind::BoxShape, turned->colliderKind);
    EXPECT_EQ(2, turned->materialSlot);
    EXPECT_EQ(0.02f, turned->texelScale.y);
    ASSERT_EQ(4u, turned->vertexUvs->GetLength());
    EXPECT_EQ(0.5f, (*turned->vertexUvs)[3].x);
    EXPECT_EQ(1.0f, turned->GetFullBounds().GetSize().x);
    ASSERT_EQ(1u, turned->attachPointList->GetLength());
    EXPECT_EQ("muzzle", Utf8((*turned->attachPointList)[0]->pointName));
    EXPECT_EQ(90.0f, (*turned->attachPointList)[0]->pointAngle);
    ASSERT_EQ(6u, turned->triangleIndices->GetLength());

    std::vector<pnroSystem*> settings = Loaded<pnroSystem>();
    std::vector<pnroResourceHolder*> holders = Loaded<pnroResourceHolder>();
    ASSERT_EQ(1u, settings.size());
    ASSERT_EQ(2u, holders.size());
    // WriteScene never fills platforms, so the three checked here are those the settings asset was
    // created with.
    ASSERT_EQ(3u, settings[0]->platforms->GetLength());
    EXPECT_EQ(4.0f, (*settings[0]->platforms)[2]->platformScale);
    ASSERT_EQ(1u, settings[0]->resourceIndex->GetLength());
    EXPECT_EQ("sheet-key", Utf8((*settings[0]->resourceIndex)[0]->loadKey));
    // The order in which the holders are found is not relied on: the one that holds the collection
    // is picked out, and the other must then hold the settings. If neither holds the collection,
    // the next check fails.
    pnroResourceHolder* sheetHolder = holders[0]->heldAsset == collection ? holders[0] : holders[1];
    EXPECT_EQ(collection, sheetHolder->heldAsset);
    EXPECT_EQ(settings[0], (sheetHolder == holders[0] ? holders[1] : holders[0])->heldAsset);

    // The loaded settings as the resource: the collection loads by its name and by its key.
    m_Resources->AddResource("pennarosettings", PPtr<::Object>(Stored::NativeOf(settings[0])));
    // The path is the folder prefix followed by the loadKey of the index row. The resource
    // registered is the holder, not the collection; loading by key is expected to return what the
    // holder holds.
    m_Resources->AddResource("pennaroassets/sheet-key", PPtr<::Object>(Stored::NativeOf(sheetHolder)));
    EXPECT_EQ(settings[0], pnroSystem::get_inst());
    // The name leads through the index row to "sheet-key" and from there to the holder, so this
    // covers the loaded index as well as the resource.
    EXPECT_EQ(collection, pnroSystem::LoadByName<pnroSpriteCollectionData>(Text("sheet")));
    EXPECT_EQ(collection, pnroSystem::LoadByKey<pnroSpriteCollectionData>(Text("sheet-key")));
    // The key exists but what it holds is a collection, so asking for another class gives null,
    // not a wrongly typed object.
    EXPECT_EQ(nullptr, pnroSystem::LoadByKey<pnroSystem>(Text("sheet-key")));
}
// A tile map stored without its render data: the tiles, flags, colours and layer settings load
// as written, and the map builds its chunk meshes when it wakes.
TEST_F(pnroSceneDataTests, AStoredTileMapKeepsItsTilesAndBuildsWhenItWakes)
{
    GameObject& sheet = GameObjectUtility::CreateGameObjectWithComponents("Tiles", "Transform", nullptr);
    auto* collection = Stored::WrapperOf<pnroSpriteCollectionData>(
        AddComponentWithScriptType(sheet, Scripting::GetClassTypeObject(pnroSpriteCollectionData::StaticClass())));
    ASSERT_NE(nullptr, collection);
    // The map is given the same number as its spriteCollectionStamp below. With the stamps equal,
    // the missing render data is left as the reason for the build on waking.
    collection->buildStamp = 77;
    pnroSpriteEntry* entry = pnroSpriteEntry::New();
    Collector::StoreReference(&entry->spriteName, Text("floor"));
    Collector::StoreReference(&entry->vertexPositions, Values<TE::Vector3>({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}));
    Collector::StoreReference(&entry->vertexUvs, Values<TE::Vector2>({{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
    Collector::StoreReference(&entry->fullBounds, Values<TE::Vector3>({{0.5f, 0.5f, 0}, {1, 1, 0}}));
    Collector::StoreReference(&collection->entries, References<pnroSpriteEntry>({entry}));

    GameObject& mapObject = GameObjectUtility::CreateGameObjectWithComponents("Map", "Transform", nullptr);
    auto* map = Stored::WrapperOf<pnroTileMap>(AddComponentWithScriptType(mapObject, Scripting::GetClassTypeObject(pnroTileMap::StaticClass())));
    ASSERT_NE(nullptr, map);
    // The data asset is an object of its own that the map only refers to, so it is added to the
    // writer and destroyed separately from the map's game object.
    auto* data = NewAsset<pnroTileMapData>();
    data->tileSize = {1, 1, 0};
    data->sortMethod = pnroTileSortMethod::TopRight;
    Collector::StoreReference(&map->mapData, data);
    map->set_spriteCollection(collection);
    map->width = 40;
    map->height = 40;
    // Data, collection and size are set before this call and the tiles after it: no layer is added
    // by hand, yet SetTile addresses layer 0.
    pnroTileBuildUtil::SyncLayers(map);
    // The arguments are x, y, layer and sprite index. Index 0 is a real sprite, the floor entry;
    // an empty cell reads as -1.
    map->SetTile(3, 4, 0, 0);
    // Flags are kept apart from the index: after loading, GetTile still gives 0 for this cell
    // while GetTileFlags gives FlipX.
    map->SetTileFlags(3, 4, 0, int32_t(pnroTileFlags::FlipX));
    map->get_colorChannel()->SetColor(3, 4, TE::Color::GetRed());
    map->spriteCollectionStamp = 77;

    // No build is requested before writing, so the stored map has tiles but no render data.
    DataFolderWriter& writer = m_Scene.Writer({pnroSpriteCollectionData::StaticClass(), pnroTileMap::StaticClass(), pnroTileMapData::StaticClass()});
    writer.Add(*Stored::NativeOf(data), "level0");
    for (GameObject* object : {&sheet, &mapObject})
        Stored::AddWithComponents(writer, *object);
    ASSERT_TRUE(m_Scene.Finish("Tiles"));
    GameObjectUtility::DestroyObjectFully(&mapObject);
    GameObjectUtility::DestroyObjectFully(&sheet);
    ::Object::DestroyObject(Stored::NativeOf(data));

    ASSERT_TRUE(m_Scene.Load("Tiles"));
    TE::GameObject* loadedObject = TE::GameObject::Find(Text("Map"));
    ASSERT_TRUE(IsLive(loadedObject));
    auto* loaded = loadedObject->GetComponent<pnroTileMap>();
    ASSERT_TRUE(IsLive(loaded));
    EXPECT_EQ(40, loaded->width);
    ASSERT_TRUE(IsLive(loaded->mapData));
    EXPECT_EQ(pnroTileSortMethod::TopRight, loaded->mapData->sortMethod);
    ASSERT_NE(nullptr, loaded->get_layers());
    ASSERT_EQ(1, loaded->get_layers()->Count());
    EXPECT_EQ(kDefaultLayerHash, (*loaded->get_layers())[0]->hash);
    EXPECT_EQ(0, loaded->GetTile(3, 4, 0));
    EXPECT_EQ(int32_t(pnroTileFlags::FlipX), loaded->GetTileFlags(3, 4, 0));
    // The neighbouring cell was never set. Its -1 shows that empty cells do not come back as
    // sprite 0.
    EXPECT_EQ(-1, loaded->GetTile(4, 4, 0));
    EXPECT_EQ(TE::Color::GetRed(), loaded->get_colorChannel()->GetColor(3, 4));
    ASSERT_TRUE(IsLive(loaded->renderData)) << "built on waking: it had no render data";
    // Tile (3, 4) lies in the first chunk and is the only one set in the 40 x 40 map, so the mesh
    // has the four vertices of one quad and nothing for empty cells.
    pnroTileChunk* chunk = (*loaded->get_layers())[0]->GetChunk(0, 0);
    ASSERT_TRUE(IsLive(chunk->renderMesh));
    EXPECT_EQ(4, chunk->renderMesh->GetVertexCount());
}
// A script field naming a component of an object stored after its own: the loader reads the
// referring component before the referenced one exists, and the field still gets it.
TEST_F(pnroSceneDataTests, AScriptReferenceToAComponentStoredLaterLoads)
{
    GameObject& mapObject = GameObjectUtility::CreateGameObjectWithComponents("Map", "Transform", nullptr);
    auto* map = Stored::WrapperOf<pnroTileMap>(AddComponentWithScriptType(mapObject, Scripting::GetClassTypeObject(pnroTileMap::StaticClass())));
    GameObject& sheet = GameObjectUtility::CreateGameObjectWithComponents("Sheet", "Transform", nullptr);
    auto* collection = Stored::WrapperOf<pnroSpriteCollectionData>(
        AddComponentWithScriptType(sheet, Scripting::GetClassTypeObject(pnroSpriteCollectionData::StaticClass())));
    ASSERT_NE(nullptr, map);
    ASSERT_NE(nullptr, collection);
    // A number set only here, which identifies the loaded collection as the one written.
    collection->buildStamp = 91;
    map->set_spriteCollection(collection);

    DataFolderWriter& writer = m_Scene.Writer({pnroTileMap::StaticClass(), pnroSpriteCollectionData::StaticClass()});
    // The order matters: the map goes in before the sheet whose component it refers to. The tile
    // map test above adds them the other way round, with the sheet first.
    for (GameObject* object : {&mapObject, &sheet})
        Stored::AddWithComponents(writer, *object);
    ASSERT_TRUE(m_Scene.Finish("Later"));
    GameObjectUtility::DestroyObjectFully(&mapObject);
    GameObjectUtility::DestroyObjectFully(&sheet);

    ASSERT_TRUE(m_Scene.Load("Later"));
    TE::GameObject* loadedMap = TE::GameObject::Find(Text("Map"));
    TE::GameObject* loadedSheet = TE::GameObject::Find(Text("Sheet"));
    ASSERT_TRUE(IsLive(loadedMap));
    ASSERT_TRUE(IsLive(loadedSheet));
    auto* loadedCollection = loadedSheet->GetComponent<pnroSpriteCollectionData>();
    ASSERT_TRUE(IsLive(loadedCollection));
    EXPECT_EQ(91, loadedCollection->buildStamp);
    // Compares identity, not content: the field must hold the same object that GetComponent
    // returns for the loaded sheet, not null and not a second instance.
    EXPECT_EQ(loadedCollection, loadedMap->GetComponent<pnroTileMap>()->get_spriteCollection());
}
} // namespace PennaroSceneTest
