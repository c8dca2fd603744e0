// TrelmEngine.Renderer and SpriteRenderer from script code, over a sprite renderer of a game
// object: materials, sorting, switches, the sprite and its tint reach the native renderer, and
// its world bounds come back.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Player/Export/ExportTestSupport.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/2D/SpriteRenderer/SpriteRenderer.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "Scripts/Engine/Core/Bounds.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/SortingLayer.h"
#include "Scripts/Engine/Core/Sprite.h"
#include "Scripts/Engine/Core/SpriteRenderer.h"
#include "Scripts/Engine/Core/Texture.h"

#include <gtest/gtest.h>

using ExportTest::RaisedBy;

namespace
{
// Sprite renderers hang on game objects made by NewGameObject, while materials, textures and
// sprites have no game object, so a test records those in made for TearDown to destroy.
struct RendererScriptTests : ExportTest::Fixture
{
    void TearDown() override
    {
        // The recorded objects go first, while everything the base fixture set up still stands;
        // the base teardown comes last.
        for (Object* object : made)
            Object::DestroyObject(object);
        Fixture::TearDown();
    }

    SpriteRenderer& NewSpriteRenderer()
    {
        GameObject& go = NewGameObject("Cell");
        // AddComponent hands back a base pointer. The unchecked cast holds because the type asked
        // for is the type cast to. The reference is good only until the game object is destroyed.
        return *static_cast<SpriteRenderer*>(GameObjectUtility::AddComponent(go, SpriteRenderer::GetTypeStatic()));
    }
    TrelmEngine::SpriteRenderer* Script(SpriteRenderer& renderer) { return static_cast<TrelmEngine::SpriteRenderer*>(WrapperOf(&renderer)); }

    Material& NewMaterial(const char* name)
    {
        Material* material = CreateObjectFromCode<Material>();
        material->SetName(name);
        made.push_back(material);
        return *material;
    }
    TrelmEngine::Material* Script(Material& material) { return static_cast<TrelmEngine::Material*>(WrapperOf(&material)); }

    // Raw pointers, so a test must not itself destroy an object it has put here: TearDown would
    // then use a dead pointer.
    std::vector<Object*> made;
};
} // namespace

TEST_F(RendererScriptTests, SortingOrderIsNarrowedAndLayerNamesFallBackToTheDefaultLayer)
{
    SpriteRenderer& native = NewSpriteRenderer();
    TrelmEngine::Renderer* renderer = Script(native);
    // The order is kept in 16 signed bits. 40000 does not fit and wraps to 40000 - 65536 = -25536,
    // while 32767, the largest value that fits, comes back unchanged.
    const struct { int32_t set, stored; } cases[] = {{5, 5}, {-3, -3}, {40000, -25536}, {32767, 32767}};
    for (const auto& c : cases)
    {
        renderer->SetSortingOrder(c.set);
        EXPECT_EQ(c.stored, renderer->GetSortingOrder()) << c.set;
        EXPECT_EQ(c.stored, native.GetSortingOrder());
    }
    // Neither an empty nor an unknown name is an error: the renderer ends up on layer ID 0.
    for (const char* name : {"", "No Such Layer"})
    {
        renderer->SetSortingLayerName(Tarnix::String::New(name));
        EXPECT_EQ(0, renderer->GetSortingLayerID()) << name;
    }
    // A null string takes the same fallback as an unknown name and raises nothing.
    renderer->SetSortingLayerName(nullptr);
    EXPECT_EQ(0, renderer->GetSortingLayerID());
    EXPECT_EQ(std::string(native.GetSortingLayerName().c_str()), Tarnix::Utf8Of(renderer->GetSortingLayerName()));
}

TEST_F(RendererScriptTests, SortingLayersByNameIDAndValue)
{
    TagManagerStoredData before;
    // The layer list belongs to the tag manager, not to this test's renderer, so the whole stored
    // state is copied here and put back at the end.
    tags->WriteStoredData(before, 0);
    TagManagerStoredData data = before;
    data.sortingLayers.clear();
    // A layer's value is its place in the list counted from Default, and has nothing to do with
    // its ID. Default stands at index 1, so Background gets 0 - 1 = -1 and Cells gets 2 - 1 = 1,
    // though their IDs are 11 and 22.
    data.sortingLayers.push_back(SortingLayerEntry{"Background", 11});
    data.sortingLayers.push_back(SortingLayerEntry{"Default", 0});
    data.sortingLayers.push_back(SortingLayerEntry{"Cells", 22});
    tags->ReadStoredData(data);

    TrelmEngine::Renderer* renderer = Script(NewSpriteRenderer());
    renderer->SetSortingLayerName(Tarnix::String::New("Cells"));
    EXPECT_EQ(22, renderer->GetSortingLayerID());
    EXPECT_EQ("Cells", Tarnix::Utf8Of(renderer->GetSortingLayerName()));
    EXPECT_EQ(1, TrelmEngine::SortingLayer::GetLayerValueFromID(renderer->GetSortingLayerID()));
    EXPECT_EQ(-1, TrelmEngine::SortingLayer::GetLayerValueFromID(11));
    EXPECT_EQ(0, TrelmEngine::SortingLayer::GetLayerValueFromID(0));
    // The checks above are all EXPECT, which do not leave the test on failure, so a failed one
    // still lets this restore run. An ASSERT in between could skip it and leave the changed layers
    // behind.
    tags->ReadStoredData(before);
}

TEST_F(RendererScriptTests, SwitchesReachTheRenderer)
{
    SpriteRenderer& native = NewSpriteRenderer();
    TrelmEngine::Renderer* renderer = Script(native);
    renderer->SetEnabled(false);
    EXPECT_FALSE(native.GetEnabled());
    renderer->SetEnabled(true);
    EXPECT_TRUE(native.GetEnabled());
    renderer->SetShadowCastingMode(2);
    EXPECT_EQ(2u, native.GetShadowCastingMode());
    // Set both ways, so whichever value the flag starts with, one of the two calls has to change
    // it.
    renderer->SetReceiveShadows(true);
    EXPECT_TRUE(native.GetReceiveShadows());
    renderer->SetReceiveShadows(false);
    EXPECT_FALSE(native.GetReceiveShadows());
}

TEST_F(RendererScriptTests, MaterialArraysReplaceEverySlotAndTheSingleSetterKeepsTheOthers)
{
    SpriteRenderer& native = NewSpriteRenderer();
    TrelmEngine::Renderer* renderer = Script(native);
    Material& a = NewMaterial("A");
    Material& b = NewMaterial("B");
    Material& c = NewMaterial("C");
    auto* three = Tarnix::ArrayOf<TrelmEngine::Material*>::New(3);
    three->Data()[0] = Script(a);
    // The null in the middle must stay a slot of its own with material ID 0. If it were dropped, b
    // would move from index 2 to index 1.
    three->Data()[1] = nullptr;
    three->Data()[2] = Script(b);
    // Both setters give the same slots.
    for (bool shared : {false, true})
    {
        // Neither array setter copies the materials: the slots hold the instance IDs of a and b
        // themselves. Copying happens in GetMaterial.
        shared ? renderer->SetSharedMaterials(three) : renderer->SetMaterials(three);
        ASSERT_EQ(3, native.GetMaterialCount());
        EXPECT_EQ(a.GetInstanceID(), native.GetMaterialID(0));
        EXPECT_EQ(0, native.GetMaterialID(1));
        EXPECT_EQ(b.GetInstanceID(), native.GetMaterialID(2));
    }
    // The single setter writes slot 0 only. The count stays 3 and b stays in slot 2.
    renderer->SetSharedMaterial(Script(c));
    ASSERT_EQ(3, native.GetMaterialCount());
    EXPECT_EQ(c.GetInstanceID(), native.GetMaterialID(0));
    EXPECT_EQ(b.GetInstanceID(), native.GetMaterialID(2));
    EXPECT_EQ(Script(c), renderer->GetSharedMaterial());

    // With fewer than two slots the renderer keeps one.
    renderer->SetMaterials(Tarnix::ArrayOf<TrelmEngine::Material*>::New(0));
    // After an empty array the one slot left holds no material, which script code reads as null.
    // The single setter can then fill it without the renderer growing.
    EXPECT_EQ(nullptr, renderer->GetSharedMaterial());
    renderer->SetMaterial(Script(a));
    ASSERT_EQ(1, native.GetMaterialCount());
    EXPECT_EQ(a.GetInstanceID(), native.GetMaterialID(0));

    // A null array differs from an empty one: it raises, naming the parameter m, and leaves the
    // slots alone, so the count checked below is still 1.
    EXPECT_EQ("System.ArgumentNullException: Value cannot be null.\nParameter name: m", RaisedBy([&] { renderer->SetMaterials(nullptr); }));
    EXPECT_EQ("System.ArgumentNullException: Value cannot be null.\nParameter name: m", RaisedBy([&] { renderer->SetSharedMaterials(nullptr); }));
    EXPECT_EQ(1, native.GetMaterialCount());
}

TEST_F(RendererScriptTests, TheOwnMaterialIsACopyMadeOnceIntoTheFirstSlot)
{
    SpriteRenderer& native = NewSpriteRenderer();
    TrelmEngine::Renderer* renderer = Script(native);
    Material& shared = NewMaterial("Board");
    renderer->SetSharedMaterial(Script(shared));
    // The first read of the own material copies the shared one, adds " (Instance)" to the name and
    // puts the copy into slot 0 in place of the original.
    TrelmEngine::Material* own = renderer->GetMaterial();
    ASSERT_NE(nullptr, own);
    Material& copy = *static_cast<Material*>(own->GetNativePointer());
    // The copy was created by the getter and not by NewMaterial, so it has to be recorded by hand
    // to be destroyed at teardown.
    made.push_back(&copy);
    EXPECT_STREQ("Board (Instance)", copy.GetName());
    EXPECT_EQ(copy.GetInstanceID(), native.GetMaterialID(0));
    // Slot 0 already holds the renderer's own copy, so a second read returns it and makes no
    // further one. The shared getter reads the same slot and therefore returns the copy too, no
    // longer "Board".
    EXPECT_EQ(own, renderer->GetMaterial());
    EXPECT_EQ(own, renderer->GetSharedMaterial());
}

TEST_F(RendererScriptTests, ANullPropertyBlockClearsTheRenderersSheet)
{
    SpriteRenderer& native = NewSpriteRenderer();
    TrelmEngine::Renderer* renderer = Script(native);
    TrelmEngine::MaterialPropertyBlock* block = TrelmEngine::MaterialPropertyBlock::New();
    // The value is written straight into the native sheet behind the block, which gives it exactly
    // one entry to look for on the renderer.
    static_cast<ShaderPropertySheet*>(block->nativeBlock)->SetFloat(1, 0, 2.0f);
    renderer->SetPropertyBlock(block);
    ASSERT_NE(nullptr, native.GetCustomProperties());
    EXPECT_EQ(1u, native.GetCustomProperties()->GetEntryCount());
    // Null takes the sheet away altogether: the renderer reports no custom properties, not a sheet
    // with zero entries.
    renderer->SetPropertyBlock(nullptr);
    EXPECT_EQ(nullptr, native.GetCustomProperties());
    block->Dispose();
}

TEST_F(RendererScriptTests, SpriteRendererTintSpriteAndBounds)
{
    SpriteRenderer& native = NewSpriteRenderer();
    TrelmEngine::SpriteRenderer* renderer = Script(native);
    // Stored as given: no clamping.
    renderer->SetColor(TrelmEngine::Color{2.0f, -1.0f, 0.5f, 0.25f});
    const TrelmEngine::Color read = renderer->GetColor();
    // Exact comparison is fine here, since 2, -1, 0.5 and 0.25 have exact float forms and nothing
    // is computed from them.
    EXPECT_EQ(2.0f, read.r);
    EXPECT_EQ(-1.0f, read.g);
    EXPECT_EQ(0.5f, read.b);
    EXPECT_EQ(0.25f, read.a);
    EXPECT_EQ(ColorRGBAf(2.0f, -1.0f, 0.5f, 0.25f), native.GetColor());

    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    made.push_back(texture);
    ASSERT_TRUE(texture->InitTexture(64, 32, kTexFormatRGBA8, 0, 1, 1, nullptr));
    // 64 x 32 pixels at 32 pixels per unit make a sprite of 2 x 1 units. The pivot of 0.5, 0.5
    // puts its middle on the game object's position.
    TrelmEngine::Sprite* sprite = TrelmEngine::Sprite::Create(static_cast<TrelmEngine::Texture2D*>(WrapperOf(texture)), TrelmEngine::Rect{0, 0, 64, 32},
                                                              TrelmEngine::Vector2{0.5f, 0.5f}, 32.0f, 0, TrelmEngine::SpriteMeshType::FullRect,
                                                              TrelmEngine::Vector4{}, false);
    ASSERT_NE(nullptr, sprite);
    made.push_back(static_cast<Object*>(sprite->GetNativePointer()));
    renderer->SetSprite(sprite);
    EXPECT_EQ(static_cast<Object*>(sprite->GetNativePointer())->GetInstanceID(), native.GetSpritePPtr().GetInstanceID());
    // A renderer without a sprite takes the sprite's size in units.
    EXPECT_EQ(Vector2f(2.0f, 1.0f), native.GetSize());
    // The world bounds follow the sprite and the game object's place.
    native.GetGameObject().GetTransformPtr()->SetPosition(Vector3f(3.0f, 4.0f, 0.0f));
    // The centre is the position (3, 4) because the pivot is in the middle. Extents are half the
    // size: 2 / 2 = 1 across and 1 / 2 = 0.5 up.
    const TrelmEngine::Bounds bounds = renderer->GetBounds();
    EXPECT_NEAR(3.0f, bounds.center.x, 1e-6f);
    EXPECT_NEAR(4.0f, bounds.center.y, 1e-6f);
    EXPECT_NEAR(1.0f, bounds.extents.x, 1e-6f);
    EXPECT_NEAR(0.5f, bounds.extents.y, 1e-6f);
    renderer->SetSprite(nullptr);
    EXPECT_EQ(0, native.GetSpritePPtr().GetInstanceID());
}

TEST_F(RendererScriptTests, ADestroyedRendererRaisesNullReference)
{
    SpriteRenderer& native = NewSpriteRenderer();
    TrelmEngine::SpriteRenderer* renderer = Script(native);
    // The component goes with its game object, so native must not be used after this line. The
    // script wrapper outlives it and is what the calls below go through.
    GameObjectUtility::DestroyObjectFully(&native.GetGameObject());
    // SetMaterials(nullptr) is wrong in two ways at once. NullReferenceException is expected, not
    // ArgumentNullException, so the renderer has to be checked before the argument.
    const std::function<void()> calls[] = {
        [&] { renderer->SetSortingOrder(1); },
        [&] { renderer->GetSortingLayerName(); },
        [&] { renderer->GetMaterial(); },
        [&] { renderer->SetMaterials(nullptr); },
        [&] { renderer->SetEnabled(true); },
        [&] { renderer->GetBounds(); },
        [&] { renderer->SetColor(TrelmEngine::Color{}); },
        [&] { renderer->SetSprite(nullptr); },
    };
    for (const auto& call : calls)
        EXPECT_EQ("System.NullReferenceException: ", RaisedBy(call));
}
