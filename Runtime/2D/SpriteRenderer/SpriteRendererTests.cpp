/*
 * Drives SpriteRenderer through its setters, its stored form and its scene node, and checks what
 * it hands out: bounds, render node data, custom properties, messages and log lines. The fixture
 * installs a recording graphics device and fixed capabilities, and keeps the instance IDs of what
 * its helpers make so that teardown can destroy it. Most drawing tests follow one path: make a
 * sprite and a renderer, assign the sprite, change a setting, prepare the node data, compare, and
 * release the data. The count of listed sliced blocks is shared by the whole process, so tests
 * compare it with a value read at their start.
 */
#include "Runtime/2D/SpriteRenderer/SpriteRenderer.h"

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/Common/SpriteRenderData.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Renderer/RendererScene.h"
#include "Runtime/Graphics/Renderer/RendererUpdateManager.h"
#include "Runtime/2D/SpriteRenderer/SpriteTilingProperty.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "TestSupport/Core/TestClassIDs.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"
#include "TestSupport/ObjectModel/ObjectReadFuzzSupport.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

// Keeps the tiling values its game object's sprite renderer sends, and may destroy the game
// object from inside the message.
class TilingListener : public Component
{
    TRELM_DECLARE_OBJECT_CLASS(TilingListener, Component)
public:
    explicit TilingListener(MemLabelId label) : Component(label) {}
    static void InitializeClass()
    {
        // The callback is tied to this type, which is what makes the downcast of the receiver in
        // OnTiling valid.
        GetMessageHandler().RegisterMessageCallback(GetTypeStatic(), EngineMessages::kOnSpriteTilingPropertyChangeMessage, &OnTiling, nullptr);
    }
    static void OnTiling(Object* receiver, int, void* data)
    {
        TilingListener& listener = *static_cast<TilingListener*>(receiver);
        // Kept by value, so a test can read the values after the message has returned.
        listener.received.push_back(*static_cast<const SpriteTilingProperty*>(data));
        // Has to stay the last step: destroying the game object takes its components along, this
        // listener included, so neither the listener nor its vector may be used afterwards.
        if (listener.destroyOnMessage)
            GameObjectUtility::DestroyObjectFully(&listener.GetGameObject());
    }

    std::vector<SpriteTilingProperty> received;
    bool destroyOnMessage = false;

protected:
    // Protected, so a listener can't live on the stack or be deleted from outside; it goes away
    // with its game object.
    ~TilingListener() override {}
};
TRELM_IMPLEMENT_OBJECT_CLASS(TilingListener)

void RegisterSpriteRendererTestTypes()
{
    TypeRegistration registration = MakeObjectTypeRegistration<TilingListener>("TilingListener", "", "Tests", TestClassIDs::kGraphics + 3);
    // Set before the record goes to RegisterType. InitializeClass is what connects OnTiling to the
    // message; without it the received list would stay empty.
    registration.initCallback = &TilingListener::InitializeClass;
    GetTypeManager().RegisterType(registration);
}

namespace SpriteRendererTestsDetail
{
    // Shared setup and helpers. Objects made by the helpers belong to the fixture, while those a
    // test creates by itself have to be listed in m_Objects or destroyed by that test.
    class SpriteRendererTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The capabilities are global state, so a full copy is taken before two of them are
            // pinned, and TearDown puts it back for the tests that follow.
            m_Caps = GetGraphicsCaps();
            GetGraphicsCaps().maxTextureSize = 16384;
            GetGraphicsCaps().npotSupport = NPOTSupport::kFull;
            SetGfxDevice(&m_Device);
        }
        void TearDown() override
        {
            // Walks the list backwards. MakeRenderer puts game objects at the front and MakeSprite
            // appends the texture and then the sprite, so a list of game object, texture, sprite
            // is destroyed as sprite, texture, game object.
            for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            {
                // A test may have destroyed an object already; its ID then resolves to null and is
                // skipped.
                if (Object* object = Object::IDToPointer(*it))
                {
                    // A game object has to go together with its components, which
                    // DestroyObjectFully does; textures, sprites and renderers without a game
                    // object are destroyed singly.
                    if (object->IsDerivedFrom(GameObject::GetTypeStatic()))
                        GameObjectUtility::DestroyObjectFully(static_cast<GameObject*>(object));
                    else
                        Object::DestroyObject(object);
                }
            }
            // The device stays set until the objects are gone, so that their destruction still
            // runs against m_Device and not against a null device.
            SetGfxDevice(nullptr);
            GetGraphicsCaps() = m_Caps;
        }

        // A 200 x 100 full-rect sprite at 100 pixels per unit (2 x 1 units) with a 10-pixel
        // border.
        Sprite& MakeSprite(const Vector2f& pivot)
        {
            // The texture is made first because the sprite is initialised from it, and it matches
            // the sprite's rectangle of 200 x 100 exactly.
            Texture2D* texture = CreateObjectFromCode<Texture2D>();
            m_Objects.push_back(texture->GetInstanceID());
            // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so
            // can't be used in a function that returns a reference.
            EXPECT_TRUE(texture->InitTexture(200, 100, kTexFormatRGBA8, 0, 1, 1, nullptr));
            Sprite* sprite = CreateObjectFromCode<Sprite>();
            // Listed after its texture, so the backward walk in TearDown destroys the sprite while
            // the texture still exists.
            m_Objects.push_back(sprite->GetInstanceID());
            sprite->Initialize(texture, Rectf(0, 0, 200, 100), pivot, 0, kSpriteMeshTypeFullRect, Vector4f(10, 10, 10, 10), false, 100.f, -1.f, nullptr, nullptr,
                false, nullptr);
            return *sprite;
        }

        // Builds an active game object with a Transform and then adds the renderer, in that order.
        // The returned renderer is already in the renderer scene, and its game object is the one
        // listed for teardown.
        SpriteRenderer& MakeRenderer()
        {
            GameObject& gameObject = *CreateObjectFromCode<GameObject>();
            // Inserted at the front so that the renderer outlives the sprites and textures during
            // teardown.
            m_Objects.insert(m_Objects.begin(), gameObject.GetInstanceID());
            GameObjectUtility::AddComponent(gameObject, Transform::GetTypeStatic());
            gameObject.SetActive(true);
            return *static_cast<SpriteRenderer*>(GameObjectUtility::AddComponent(gameObject, SpriteRenderer::GetTypeStatic()));
        }

        // Reads a float from the renderer's property sheet by name. With no sheet or no such entry
        // it returns NaN, which equals nothing, so a missing property fails an EXPECT_EQ against 0
        // and isn't mistaken for a stored 0.
        static float GetCustomFloat(Renderer& renderer, const char* name)
        {
            FastPropertyName id;
            id.Init(name);
            const ShaderPropertySheet* sheet = renderer.GetCustomProperties();
            const int32_t entry = sheet != nullptr ? sheet->FindEntry(id.index, kShaderPropFloat) : -1;
            return entry >= 0 ? sheet->GetFloat(entry) : NAN;
        }

        // Compares corners, so the expected values read as the edges of the box. A failure is
        // reported at the lines in here, not at the calling test's line.
        static void ExpectMinMax(const AABB& box, const Vector3f& min, const Vector3f& max)
        {
            EXPECT_EQ(min, box.GetMin());
            EXPECT_EQ(max, box.GetMax());
        }

        RecordingGfxDevice m_Device;
        GraphicsCaps m_Caps;
        // Holds IDs and not pointers, because a test may destroy an object before teardown. The
        // order decides the order of destruction.
        std::vector<int32_t> m_Objects;
    };
}

using namespace SpriteRendererTestsDetail;

TEST_F(SpriteRendererTest, WithoutASpriteTheBoxIsZeroAndNoNodeIsMade)
{
    SpriteRenderer& renderer = MakeRenderer();
    EXPECT_EQ(kRendererSprite, renderer.GetRendererType());
    EXPECT_EQ(0u, renderer.GetShadowCastingMode());
    EXPECT_FALSE(renderer.GetReceiveShadows());
    EXPECT_EQ(1, renderer.GetMaterialCount());
    // The size starts at 1 x 1 and is replaced when the first sprite is assigned.
    EXPECT_EQ(Vector2f(1, 1), renderer.GetSize());
    ExpectMinMax(renderer.GetLocalBoundsCopy(), Vector3f::zero, Vector3f::zero);
    EXPECT_FALSE(renderer.WasSpriteAssigned());
    SpriteRenderNodeData data;
    // A refused preparation has nothing to release. A successful one is paired with
    // ReleaseRenderNodeData throughout these tests.
    EXPECT_FALSE(renderer.PrepareRenderNodeData(data));
}

TEST_F(SpriteRendererTest, SlicedBoxFollowsSizePivotAndFlips)
{
    Sprite& centred = MakeSprite(Vector2f(0.5f, 0.5f));
    SpriteRenderer& renderer = MakeRenderer();
    renderer.SetSprite(PPtr<Sprite>(&centred));
    EXPECT_TRUE(renderer.WasSpriteAssigned());
    // The sprite's world size.
    EXPECT_EQ(Vector2f(2, 1), renderer.GetSize());
    renderer.SetDrawMode(SpriteRenderer::kDrawSliced);
    // The sprite is 2 x 1 units with its pivot in the middle, so the box runs from -1 to 1 and
    // from -0.5 to 0.5, with a depth of 0.1 to each side.
    const AABB sliced = renderer.GetLocalBoundsCopy();
    EXPECT_EQ(Vector3f(0, 0, 0), sliced.GetCenter());
    EXPECT_EQ(Vector3f(1, 0.5f, 0.1f), sliced.GetExtent());

    Sprite& corner = MakeSprite(Vector2f(0, 0));
    renderer.SetSprite(PPtr<Sprite>(&corner));
    // With the pivot in the corner the unflipped box spans 0 to 2 in x. The flip mirrors it about
    // the pivot, giving -2 to 0, and leaves y at 0 to 1.
    renderer.SetFlipX(true);
    // The box computed for the draw mode and the renderer's local bounds must both follow the
    // flip.
    ExpectMinMax(renderer.GetLocalAABBForDrawMode(true), Vector3f(-2, 0, -0.1f), Vector3f(0, 1, 0.1f));
    ExpectMinMax(renderer.GetLocalBoundsCopy(), Vector3f(-2, 0, -0.1f), Vector3f(0, 1, 0.1f));
}

TEST_F(SpriteRendererTest, SlicedGeometryIsGeneratedAndHandedToTheNode)
{
    Sprite& sprite = MakeSprite(Vector2f(0.5f, 0.5f));
    SpriteRenderer& renderer = MakeRenderer();
    renderer.SetSprite(PPtr<Sprite>(&sprite));
    renderer.SetDrawMode(SpriteRenderer::kDrawSliced);
    // Unlike the sprite's own 2 x 1, so the geometry is made for a size that was set and not for
    // the natural one.
    renderer.SetSize(Vector2f(4, 3));
    renderer.SetColor(ColorRGBAf(1, 0, 0, 0.5f));
    SpriteRenderNodeData data;
    ASSERT_TRUE(renderer.PrepareRenderNodeData(data));
    // Nine sections of four vertices from the sliced block, not the sprite's own quad.
    ASSERT_NE(nullptr, renderer.GetSlicedRenderData());
    // Compared by address: the node refers to the block's shared mesh and doesn't get a copy of
    // it.
    EXPECT_EQ(renderer.GetSlicedRenderData()->GetSharedData(), data.sharedMesh);
    EXPECT_EQ(36u, data.sharedMesh->GetVertexData().GetVertexCount());
    EXPECT_EQ(ColorRGBAf(1, 0, 0, 0.5f), data.color);
    EXPECT_EQ(nullptr, data.secondaryTextures);
    // Released before the same variable is filled again below.
    SpriteRenderer::ReleaseRenderNodeData(data);

    // Back to simple: the sprite's own mesh.
    renderer.SetDrawMode(SpriteRenderer::kDrawSimple);
    ASSERT_TRUE(renderer.PrepareRenderNodeData(data));
    // The draw mode picks the mesh, not the presence of a sliced block, since the block made above
    // is still held after the return to simple mode.
    EXPECT_EQ(sprite.GetRenderData().GetSharedData(), data.sharedMesh);
    SpriteRenderer::ReleaseRenderNodeData(data);
}

TEST_F(SpriteRendererTest, SwitchingToSlicedKeepsTheWorldSize)
{
    Sprite& sprite = MakeSprite(Vector2f(0.5f, 0.5f));
    SpriteRenderer& renderer = MakeRenderer();
    renderer.SetSprite(PPtr<Sprite>(&sprite));
    // Setting the size in simple mode doesn't touch the transform; the size starts to count when
    // the draw mode changes.
    renderer.SetSize(Vector2f(4, 4));
    Transform& transform = *renderer.GetGameObject().GetTransformPtr();
    // A z scale other than 1 shows that only x and y are compensated. Both of those start at 1, so
    // the results below are the bare ratios 2/4 and 1/4.
    transform.SetLocalScale(Vector3f(1, 1, 3));
    // Simple: 2 x 1 units; sliced at 4 x 4: the scale shrinks by 1/2 and 1/4.
    renderer.SetDrawMode(SpriteRenderer::kDrawSliced);
    EXPECT_EQ(Vector3f(0.5f, 0.25f, 3), transform.GetLocalScale());
}

TEST_F(SpriteRendererTest, ZeroSizeComponentLeavesThatScaleAxisAlone)
{
    Sprite& sprite = MakeSprite(Vector2f(0.5f, 0.5f));
    SpriteRenderer& renderer = MakeRenderer();
    renderer.SetSprite(PPtr<Sprite>(&sprite));
    // The compensation divides by the new extent, which is 0 in x here. That axis must keep its
    // scale of 2 and not become infinite.
    renderer.SetSize(Vector2f(0, 2));
    Transform& transform = *renderer.GetGameObject().GetTransformPtr();
    transform.SetLocalScale(Vector3f(2, 2, 2));
    renderer.SetDrawMode(SpriteRenderer::kDrawTiled);
    const Vector3f scale = transform.GetLocalScale();
    // y: 2 x 0.5 (simple extent) / 1 (tiled extent).
    EXPECT_EQ(2.0f, scale.x);
    EXPECT_EQ(1.0f, scale.y);
    EXPECT_TRUE(std::isfinite(scale.z));
}

TEST_F(SpriteRendererTest, SecondMaterialSlotSuppressesTheNodeWithAWarningEachTime)
{
    Sprite& sprite = MakeSprite(Vector2f(0.5f, 0.5f));
    SpriteRenderer& renderer = MakeRenderer();
    renderer.SetSprite(PPtr<Sprite>(&sprite));
    // The renderer draws with exactly one material, so a second slot makes PrepareRenderNodeData
    // refuse until the count is back to 1.
    renderer.SetMaterialCount(2);
    TestLogCapture log;
    SpriteRenderNodeData data;
    EXPECT_FALSE(renderer.PrepareRenderNodeData(data));
    // Called twice on purpose: the two log entries expected next show that the warning isn't
    // limited to the first refusal.
    EXPECT_FALSE(renderer.PrepareRenderNodeData(data));
    ASSERT_EQ(2u, log.Count());
    EXPECT_NE(std::string::npos, log.Messages()[0].find("has more than 1 material attached to its SpriteRenderer."));
    // CheckConsistency cuts the material list back to one slot, after which the same renderer can
    // be prepared again.
    renderer.CheckConsistency();
    EXPECT_EQ(1, renderer.GetMaterialCount());
    EXPECT_TRUE(renderer.PrepareRenderNodeData(data));
    SpriteRenderer::ReleaseRenderNodeData(data);
}

TEST_F(SpriteRendererTest, MaskInteractionSetsTheMaskFlagProperty)
{
    Sprite& sprite = MakeSprite(Vector2f(0.5f, 0.5f));
    SpriteRenderer& renderer = MakeRenderer();
    renderer.SetSprite(PPtr<Sprite>(&sprite));
    // The property exists with the value 0 once a sprite is assigned; if it were absent, the
    // helper would return NaN and this would fail.
    EXPECT_EQ(0.0f, GetCustomFloat(renderer, "_MaskInteractionEnabled"));
    renderer.SetMaskInteraction(SpriteMaskInteraction::kVisibleOutsideMask);
    EXPECT_EQ(1.0f, GetCustomFloat(renderer, "_MaskInteractionEnabled"));
    renderer.SetMaskInteraction(SpriteMaskInteraction::kNone);
    EXPECT_EQ(0.0f, GetCustomFloat(renderer, "_MaskInteractionEnabled"));
}

// Renderers whose sheets hold one content share one sheet; a write to it (the mask flag, a
// property block) goes to a copy of the writer's own, never to the sheet the others draw with.
TEST_F(SpriteRendererTest, RenderersOfEqualSheetsShareOneAndAWriteStaysTheWriters)
{
    ShaderPropertySheet block(kMemTempAlloc);
    block.SetFloat(1, 0, 2.0f);
    // Hashed after the value is set, so that the hash describes the finished content.
    block.ComputeHash();
    // Each row is a way to change a sheet, with a label that is printed on failure. The lambdas
    // capture nothing, which is what lets them convert to plain function pointers.
    const struct
    {
        const char* write;
        void (*apply)(SpriteRenderer&, const ShaderPropertySheet&);
    } writes[] = {
        { "mask flag", [](SpriteRenderer& renderer, const ShaderPropertySheet&) { renderer.SetMaskInteraction(SpriteMaskInteraction::kVisibleInsideMask); } },
        { "property block", [](SpriteRenderer& renderer, const ShaderPropertySheet& sheet) { renderer.SetCustomProperties(&sheet); } },
    };
    // Each pass makes a new sprite and two new renderers, so a write from the first pass can't
    // influence the second.
    for (const auto& write : writes)
    {
        Sprite& sprite = MakeSprite(Vector2f(0.5f, 0.5f));
        SpriteRenderer& first = MakeRenderer();
        SpriteRenderer& second = MakeRenderer();
        first.SetSprite(PPtr<Sprite>(&sprite));
        second.SetSprite(PPtr<Sprite>(&sprite));
        ShaderPropertySheet* shared = first.GetCustomProperties();
        ASSERT_NE(nullptr, shared) << write.write;
        EXPECT_EQ(shared, second.GetCustomProperties()) << write.write;
        // A copy by value. Comparing addresses shows which sheet a renderer uses, but only a
        // snapshot can show that the shared sheet was altered in place.
        const ShaderPropertySheet before(kMemTempAlloc, *shared);

        write.apply(first, block);
        // The writer moves to another sheet while the second renderer keeps the old one. Hash and
        // content of that old sheet must be unchanged, and the writer's own content must really
        // differ, or the pass would prove nothing.
        EXPECT_NE(shared, first.GetCustomProperties()) << write.write;
        EXPECT_EQ(shared, second.GetCustomProperties()) << write.write;
        EXPECT_EQ(before.GetHash(), shared->GetHash()) << write.write;
        EXPECT_TRUE(before.HasSameContent(*shared)) << write.write << ": the shared sheet was written";
        EXPECT_FALSE(before.HasSameContent(*first.GetCustomProperties())) << write.write;
    }
    // Back to the others' content, a renderer shares their sheet again.
    Sprite& sprite = MakeSprite(Vector2f(0.5f, 0.5f));
    SpriteRenderer& first = MakeRenderer();
    SpriteRenderer& second = MakeRenderer();
    first.SetSprite(PPtr<Sprite>(&sprite));
    second.SetSprite(PPtr<Sprite>(&sprite));
    first.SetMaskInteraction(SpriteMaskInteraction::kVisibleOutsideMask);
    // The two have to be apart at this point for the sharing checked at the end to mean anything.
    ASSERT_NE(second.GetCustomProperties(), first.GetCustomProperties());
    first.SetMaskInteraction(SpriteMaskInteraction::kNone);
    EXPECT_EQ(second.GetCustomProperties(), first.GetCustomProperties());
}

TEST_F(SpriteRendererTest, TheSpriteTextureReachesTheShadersByItsDeviceName)
{
    Sprite& sprite = MakeSprite(Vector2f(0.5f, 0.5f));
    SpriteRenderer& renderer = MakeRenderer();
    renderer.SetSprite(PPtr<Sprite>(&sprite));
    const Texture2D& texture = *sprite.GetRenderData().GetTexture();
    // A texture has an instance ID in the object system and a separate ID on the graphics device.
    // Were they equal here, storing the wrong one would go unnoticed.
    ASSERT_NE(int32_t(texture.GetTextureID()), texture.GetInstanceID()) << "the two names must differ for this to show which one is stored";
    FastPropertyName mainTexture;
    mainTexture.Init("_MainTex");
    const ShaderPropertySheet* sheet = renderer.GetCustomProperties();
    ASSERT_NE(nullptr, sheet);
    const int32_t entry = sheet->FindEntry(mainTexture.index, kShaderPropTexture);
    // ASSERT, because an entry of -1 would be used as an index in the next step.
    ASSERT_NE(-1, entry);
    // The entry index isn't the position of the value: the entry's descriptor holds an offset, and
    // the offset locates the texture value.
    const ShaderTextureValue& value = *sheet->GetTextureValue(int32_t(ShaderPropertySheet::GetOffset(sheet->GetDesc(entry))));
    EXPECT_EQ(int32_t(texture.GetTextureID()), value.textureID);
    EXPECT_EQ(2, value.dimension);
}

TEST_F(SpriteRendererTest, SettingTheCurrentSpriteDoesNothing)
{
    SpriteRenderer& renderer = MakeRenderer();
    // A new renderer already has no sprite, so assigning null changes nothing and no property
    // sheet is made.
    renderer.SetSprite(PPtr<Sprite>());
    EXPECT_EQ(nullptr, renderer.GetCustomProperties());
    Sprite& sprite = MakeSprite(Vector2f(0.5f, 0.5f));
    renderer.SetSprite(PPtr<Sprite>(&sprite));
    // Chosen to differ from the sprite's 2 x 1, so a repeated assignment that took the sprite's
    // size again would show.
    renderer.SetSize(Vector2f(7, 7));
    renderer.SetSprite(PPtr<Sprite>(&sprite));
    EXPECT_EQ(Vector2f(7, 7), renderer.GetSize());
}

// A simple-mode renderer holds no geometry block of its own: the first sliced or tiled geometry
// makes it, a sprite that stops being drawable drops it, and going back to simple keeps it.
TEST_F(SpriteRendererTest, SlicedBlockIsMadeOnFirstNeedAndDroppedWithTheDrawableSprite)
{
    // The count covers all renderers in the process, so only the difference from this value says
    // something about this one.
    const size_t before = SpriteRenderer::GetSlicedRenderDataCount();
    Sprite& sprite = MakeSprite(Vector2f(0.5f, 0.5f));
    SpriteRenderer& renderer = MakeRenderer();
    renderer.SetSprite(PPtr<Sprite>(&sprite));
    SpriteRenderNodeData data;
    ASSERT_TRUE(renderer.PrepareRenderNodeData(data));
    SpriteRenderer::ReleaseRenderNodeData(data);
    // Preparing a node in simple mode must not create a block.
    EXPECT_EQ(nullptr, renderer.GetSlicedRenderData());
    EXPECT_EQ(before, SpriteRenderer::GetSlicedRenderDataCount());

    // The switch itself creates the block, before any node data is prepared.
    renderer.SetDrawMode(SpriteRenderer::kDrawTiled);
    ASSERT_NE(nullptr, renderer.GetSlicedRenderData());
    EXPECT_EQ(before + 1, SpriteRenderer::GetSlicedRenderDataCount());
    renderer.SetDrawMode(SpriteRenderer::kDrawSimple);
    EXPECT_NE(nullptr, renderer.GetSlicedRenderData());
    renderer.SetDrawMode(SpriteRenderer::kDrawSliced);

    // Done in sliced mode, so the block is in use when the sprite goes away. It must leave the
    // list as well as the renderer.
    renderer.SetSprite(PPtr<Sprite>());
    EXPECT_EQ(nullptr, renderer.GetSlicedRenderData());
    EXPECT_EQ(before, SpriteRenderer::GetSlicedRenderDataCount());
    EXPECT_FALSE(renderer.PrepareRenderNodeData(data));
    // Back to a drawable sprite: a fresh block with the sliced geometry.
    renderer.SetSprite(PPtr<Sprite>(&sprite));
    // Checked after the preparation, so the test holds whether the block is made by SetSprite or
    // only when the node is prepared.
    ASSERT_TRUE(renderer.PrepareRenderNodeData(data));
    ASSERT_NE(nullptr, renderer.GetSlicedRenderData());
    EXPECT_EQ(renderer.GetSlicedRenderData()->GetSharedData(), data.sharedMesh);
    SpriteRenderer::ReleaseRenderNodeData(data);
    // Destroying the renderer gives up its block and brings the count back down. Teardown later
    // finds the ID unresolved and passes over it.
    GameObjectUtility::DestroyObjectFully(&renderer.GetGameObject());
    EXPECT_EQ(before, SpriteRenderer::GetSlicedRenderDataCount());
}

// A renderer whose memory label has no allocator behind it (a custom label never installed):
// every block made under its label fails, as out of memory does. Made without the reset, which
// sizes the material list under that label. The sliced block is refused: no block, one warning
// beside the memory manager's report, and the sprite's own geometry is drawn, as it is for a
// renderer without a block of its own.
TEST_F(SpriteRendererTest, ASlicedBlockTheMemoryManagerRefusesLeavesTheSpritesOwnGeometry)
{
    Sprite& sprite = MakeSprite(Vector2f(0.5f, 0.5f));
    constexpr MemLabelId kNoAllocator{ 300 };
    // Created directly and without a game object, since the label has to be passed in at creation.
    SpriteRenderer& renderer = *static_cast<SpriteRenderer*>(
        Object::CreateByType(SpriteRenderer::GetTypeStatic(), SpriteRenderer::GetTypeStatic(), 0, kNoAllocator, kCreateObjectDefault));
    // Appended because it has no game object to be destroyed with. Teardown therefore destroys it
    // singly, ahead of the sprite.
    m_Objects.push_back(renderer.GetInstanceID());
    renderer.SetSprite(PPtr<Sprite>(&sprite));
    const size_t before = SpriteRenderer::GetSlicedRenderDataCount();
    {
        // The capture lives only in this block, so the counts below cover the messages of the draw
        // mode change and nothing logged later.
        TestLogCapture log;
        renderer.SetDrawMode(SpriteRenderer::kDrawSliced);
        EXPECT_EQ(nullptr, renderer.GetSlicedRenderData());
        EXPECT_EQ(before, SpriteRenderer::GetSlicedRenderDataCount());
        const std::vector<std::string> warnings = log.Warnings();
        // ASSERT guards the access to the first warning in the next line.
        ASSERT_EQ(1u, warnings.size());
        EXPECT_NE(std::string::npos, warnings[0].find("No memory for the sliced geometry")) << warnings[0];
        EXPECT_EQ(1u, log.Errors().size()) << "the memory manager's report";
    }
    SpriteRenderNodeData data;
    // The refusal isn't fatal for drawing: in sliced mode without a block, preparation still
    // succeeds with the sprite's own mesh.
    ASSERT_TRUE(renderer.PrepareRenderNodeData(data));
    EXPECT_EQ(sprite.GetRenderData().GetSharedData(), data.sharedMesh);
    SpriteRenderer::ReleaseRenderNodeData(data);
}

TEST_F(SpriteRendererTest, SlicedBlockListedTwiceIsRefusedAndFreedOnce)
{
    const size_t before = SpriteRenderer::GetSlicedRenderDataCount();
    Sprite& sprite = MakeSprite(Vector2f(0.5f, 0.5f));
    SpriteRenderer& renderer = MakeRenderer();
    renderer.SetSprite(PPtr<Sprite>(&sprite));
    renderer.SetDrawMode(SpriteRenderer::kDrawSliced);
    ASSERT_NE(nullptr, renderer.GetSlicedRenderData());
    EXPECT_EQ(before + 1, SpriteRenderer::GetSlicedRenderDataCount());
    {
        TestLogCapture log;
        // The renderer already listed this block when it made it. The getter returns it as const,
        // hence the cast.
        EXPECT_FALSE(RegisterSlicedRenderData(const_cast<SpriteRenderData&>(*renderer.GetSlicedRenderData())));
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ("Attempt to insert 9Slice RenderData twice", log.Messages()[0]);
    }
    // The refused call leaves the count alone, so the single destruction below is enough to return
    // to the starting value.
    EXPECT_EQ(before + 1, SpriteRenderer::GetSlicedRenderDataCount());
    GameObjectUtility::DestroyObjectFully(&renderer.GetGameObject());
    EXPECT_EQ(before, SpriteRenderer::GetSlicedRenderDataCount());
    // The device loses its buffers: every listed block is walked, none freed (ASan).
    SpriteRenderer::InvalidateAllRenderData();
}

// Culling sorts visible nodes by the type on the node, without reading the renderer: the scene
// records it, also for a join queued while the scene was locked.
TEST_F(SpriteRendererTest, ItsSceneNodeCarriesTheSpriteType)
{
    RendererScene& scene = GetRendererScene();
    SpriteRenderer& renderer = MakeRenderer();
    ASSERT_TRUE(renderer.IsInScene());
    // The raw 16-bit field and the accessor that widens it are both checked.
    EXPECT_EQ(uint16_t(kRendererSprite), scene.GetNode(renderer.GetSceneHandle()).rendererType);
    EXPECT_EQ(uint32_t(kRendererSprite), scene.GetNode(renderer.GetSceneHandle()).GetRendererType());
    // Takes the renderer out of the scene, so that enabling it again is a new join and not a
    // repeat of the first.
    renderer.SetEnabled(false);
    // While this is set, the join below is queued. It takes effect in ApplyPendingAddRemove, which
    // is called once the lock is lifted.
    scene.SetPreventAddRemoveRenderer(true);
    renderer.SetEnabled(true);
    scene.SetPreventAddRemoveRenderer(false);
    scene.ApplyPendingAddRemove();
    ASSERT_TRUE(renderer.IsInScene());
    // The handle is asked for again, because the renderer has left and rejoined the scene since
    // the first check.
    EXPECT_EQ(uint16_t(kRendererSprite), scene.GetNode(renderer.GetSceneHandle()).rendererType);
}

// Loading threads make renderers (and list their blocks) while the main thread destroys others.
TEST_F(SpriteRendererTest, SlicedBlocksListedAndDroppedOnSeveralThreadsAtOnceAreAllAccountedFor)
{
    const size_t before = SpriteRenderer::GetSlicedRenderDataCount();
    constexpr int kThreads = 4;
    constexpr int kBlocks = 500;
    // Bare blocks without renderers, so the list is the only thing the threads share. The outer
    // vector is complete before the first thread starts and isn't resized while they run.
    std::vector<std::unique_ptr<SpriteRenderData[]>> blocks;
    for (int t = 0; t < kThreads; ++t)
        blocks.emplace_back(new SpriteRenderData[kBlocks]);
    std::vector<std::thread> threads;
    // The thread number is captured by value because the loop goes on changing its variable; each
    // thread then works on its own array.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&blocks, t] {
            SpriteRenderData* mine = blocks[size_t(t)].get();
            for (int i = 0; i < kBlocks; ++i)
                EXPECT_TRUE(RegisterSlicedRenderData(mine[i]));
            // Every other one dropped again while the other threads still list theirs.
            for (int i = 0; i < kBlocks; i += 2)
                UnregisterSlicedRenderData(mine[i]);
        });
    // All threads must have finished before the count is compared, and before the arrays they use
    // can go away.
    for (std::thread& thread : threads)
        thread.join();
    // 4 threads list 500 blocks each, 2000 in all, and drop the even indices, which leaves 1000.
    EXPECT_EQ(before + size_t(kThreads * kBlocks / 2), SpriteRenderer::GetSlicedRenderDataCount());
    // The odd indices left over. They must be taken off the list before the arrays are freed at
    // the end of the test, or the list would keep blocks that no longer exist.
    for (int t = 0; t < kThreads; ++t)
        for (int i = 1; i < kBlocks; i += 2)
            UnregisterSlicedRenderData(blocks[size_t(t)][i]);
    EXPECT_EQ(before, SpriteRenderer::GetSlicedRenderDataCount());
}

TEST_F(SpriteRendererTest, DestroyedSpriteIsForgotten)
{
    Sprite& sprite = MakeSprite(Vector2f(0.5f, 0.5f));
    SpriteRenderer& renderer = MakeRenderer();
    renderer.SetSprite(PPtr<Sprite>(&sprite));
    ASSERT_EQ(&sprite, renderer.GetCachedSprite());
    // Nothing tells the renderer directly: it has to drop its cached pointer because the sprite is
    // destroyed, and then refuse to prepare a node.
    Object::DestroyObject(&sprite);
    EXPECT_EQ(nullptr, renderer.GetCachedSprite());
    SpriteRenderNodeData data;
    EXPECT_FALSE(renderer.PrepareRenderNodeData(data));
}

TEST_F(SpriteRendererTest, StoredFormRoundTrips)
{
    // Not listed in m_Objects, so this test destroys it itself, like the targets below.
    SpriteRenderer& source = *CreateObjectFromCode<SpriteRenderer>();
    source.SetColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1));
    // Only one of the two flips is set, so a mix-up of the two fields would show.
    source.SetFlipY(true);
    source.SetDrawMode(SpriteRenderer::kDrawTiled);
    source.SetSize(Vector2f(3, 5));
    source.SetTileMode(1);
    source.SetAdaptiveModeThreshold(0.75f);
    source.SetMaskInteraction(SpriteMaskInteraction::kVisibleInsideMask);
    Stored stored = StoreObject(source);
    // The same bytes are read twice into separate new objects, first through the stream reader and
    // then through the checked read.
    for (int checked = 0; checked < 2; ++checked)
    {
        SpriteRenderer& target = *CreateObjectFromCode<SpriteRenderer>();
        if (checked)
            CheckedReadInto(target, stored);
        else
            ReadFromBytes(FuzzReader::kStream, target, stored.tree, stored.bytes);
        EXPECT_EQ(ColorRGBAf(0.25f, 0.5f, 0.75f, 1), target.GetColor());
        EXPECT_FALSE(target.GetFlipX());
        EXPECT_TRUE(target.GetFlipY());
        // The tile mode and the threshold are stored too but have no getters; their round trip is
        // checked by comparing bytes in TilingSettingsReadBackBitForBit.
        EXPECT_EQ(SpriteRenderer::kDrawTiled, target.GetDrawMode());
        EXPECT_EQ(Vector2f(3, 5), target.GetSize());
        EXPECT_EQ(SpriteMaskInteraction::kVisibleInsideMask, target.GetMaskInteraction());
        DestroyFuzzedObject(target);
    }
    DestroyFuzzedObject(source);
}

namespace SpriteRendererTestsDetail
{
    // The stored form of an older sprite renderer: the fields up to the tile mode, without
    // "m_WasSpriteAssigned", "m_MaskInteraction" and "m_SpriteSortPoint".
    struct SpriteRendererBeforeMasks
    {
        // Not owned. It supplies the base class fields that come before the sprite's own in the
        // stored form.
        SpriteRenderer* renderer;
        PPtr<Sprite> sprite {};
        // Colour, horizontal flip, draw mode and size differ from a fresh renderer's, so a field
        // that wasn't read would show. The threshold and the tile mode equal the defaults.
        ColorRGBAf color = ColorRGBAf(0.5f, 0.25f, 1, 1);
        bool flipX = true;
        bool flipY = false;
        int32_t drawMode = SpriteRenderer::kDrawSliced;
        Vector2f size = Vector2f(2, 3);
        float adaptiveModeThreshold = 0.5f;
        int32_t spriteTileMode = 0;

        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // The qualified call writes just the base part; the renderer's own Transfer would add
            // the newer fields that this form has to lack.
            renderer->Renderer::Transfer(transfer);
            transfer.Transfer(sprite, "m_Sprite");
            transfer.Transfer(color, "m_Color");
            transfer.Align();
            transfer.Transfer(flipX, "m_FlipX");
            transfer.Transfer(flipY, "m_FlipY");
            // The two flags are one byte each, so padding is needed before the 32-bit draw mode
            // that follows.
            transfer.Align();
            transfer.Transfer(drawMode, "m_DrawMode");
            transfer.Transfer(size, "m_Size", 0x200000);
            transfer.Transfer(adaptiveModeThreshold, "m_AdaptiveModeThreshold");
            transfer.Transfer(spriteTileMode, "m_SpriteTileMode");
        }
    };
}

TEST_F(SpriteRendererTest, StoredWithoutTheTrailingFieldsLoadsTheirDefaults)
{
    SpriteRenderer& source = *CreateObjectFromCode<SpriteRenderer>();
    SpriteRendererBeforeMasks older{ &source };
    // Stored under the real type's name, so the result can be read into a SpriteRenderer.
    Stored stored = Store(older, "SpriteRenderer");
    SpriteRenderer& target = *CreateObjectFromCode<SpriteRenderer>();
    CheckedReadInto(target, stored);
    EXPECT_EQ(ColorRGBAf(0.5f, 0.25f, 1, 1), target.GetColor());
    EXPECT_TRUE(target.GetFlipX());
    EXPECT_EQ(SpriteRenderer::kDrawSliced, target.GetDrawMode());
    EXPECT_EQ(Vector2f(2, 3), target.GetSize());
    // The fields absent from the older form come out as not assigned, no mask interaction and
    // sorting by centre, while those present were loaded above.
    EXPECT_FALSE(target.WasSpriteAssigned());
    EXPECT_EQ(SpriteMaskInteraction::kNone, target.GetMaskInteraction());
    EXPECT_EQ(SpriteRenderer::SortPoint::kCenter, target.GetSpriteSortPoint());
    DestroyFuzzedObject(target);
    DestroyFuzzedObject(source);
}

TEST_F(SpriteRendererTest, DefaultStoredFormCarriesTheDefaults)
{
    SpriteRenderer& fresh = *CreateObjectFromCode<SpriteRenderer>();
    Stored defaults = StoreObject(fresh);
    // Moved away from the defaults first, so the values expected below can only come from the
    // stored bytes and not from the constructor.
    SpriteRenderer& changed = *CreateObjectFromCode<SpriteRenderer>();
    changed.SetColor(ColorRGBAf(0, 0, 0, 0));
    changed.SetFlipX(true);
    changed.SetFlipY(true);
    changed.SetDrawMode(SpriteRenderer::kDrawTiled);
    changed.SetSize(Vector2f(7, 7));
    changed.SetAdaptiveModeThreshold(0.9f);
    changed.SetTileMode(1);
    CheckedReadInto(changed, defaults);
    EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), changed.GetColor());
    EXPECT_FALSE(changed.GetFlipX());
    EXPECT_FALSE(changed.GetFlipY());
    EXPECT_EQ(SpriteRenderer::kDrawSimple, changed.GetDrawMode());
    EXPECT_EQ(Vector2f(1, 1), changed.GetSize());
    // Threshold 0.5 and tile mode 0 have no getters: the re-stored bytes equal the defaults'.
    Stored again = StoreObject(changed);
    EXPECT_EQ(std::vector<uint8_t>(defaults.bytes.begin(), defaults.bytes.end()), std::vector<uint8_t>(again.bytes.begin(), again.bytes.end()));
    DestroyFuzzedObject(changed);
    DestroyFuzzedObject(fresh);
}

TEST_F(SpriteRendererTest, TilingSettingsReadBackBitForBit)
{
    // Kept out of line unless set: a stored -0 or NaN threshold is not the default and must
    // come back as it was, as must a later return to the default.
    uint32_t nanBits = 0x7fc01234u, minusZeroBits = 0x80000000u;
    float nan, minusZero;
    // Copies the bit pattern as it is, so the NaN keeps its payload and the zero its sign.
    std::memcpy(&nan, &nanBits, sizeof(float));
    std::memcpy(&minusZero, &minusZeroBits, sizeof(float));
    const struct
    {
        float threshold;
        int32_t tileMode;
    } cases[] = { { 0.5f, 0 }, { minusZero, 0 }, { nan, 0 }, { 0.5f, 1 }, { 0.75f, 3 } };
    for (const auto& c : cases)
    {
        SpriteRenderer& source = *CreateObjectFromCode<SpriteRenderer>();
        source.SetAdaptiveModeThreshold(c.threshold);
        source.SetTileMode(c.tileMode);
        Stored stored = StoreObject(source);
        SpriteRenderer& target = *CreateObjectFromCode<SpriteRenderer>();
        CheckedReadInto(target, stored);
        Stored again = StoreObject(target);
        // Compared as bytes, because a float comparison would call a NaN unequal to itself and -0
        // equal to 0.
        EXPECT_EQ(std::vector<uint8_t>(stored.bytes.begin(), stored.bytes.end()), std::vector<uint8_t>(again.bytes.begin(), again.bytes.end())) << c.threshold << " " << c.tileMode;
        // Back to the defaults after a record was made: stored as a fresh renderer's.
        SpriteRenderer& fresh = *CreateObjectFromCode<SpriteRenderer>();
        Stored defaults = StoreObject(fresh);
        // Whatever was kept for the loaded values must leave no trace once both settings are at
        // their defaults of 0.5 and 0 again.
        target.SetAdaptiveModeThreshold(0.5f);
        target.SetTileMode(0);
        Stored reset = StoreObject(target);
        EXPECT_EQ(std::vector<uint8_t>(defaults.bytes.begin(), defaults.bytes.end()), std::vector<uint8_t>(reset.bytes.begin(), reset.bytes.end())) << c.threshold << " " << c.tileMode;
        DestroyFuzzedObject(fresh);
        DestroyFuzzedObject(target);
        DestroyFuzzedObject(source);
    }
}

TEST_F(SpriteRendererTest, BoundsUpdateNeverMarksSpritesMirrored)
{
    Sprite& sprite = MakeSprite(Vector2f(0.5f, 0.5f));
    SpriteRenderer& renderer = MakeRenderer();
    renderer.SetSprite(PPtr<Sprite>(&sprite));
    // One negated axis turns the handedness of the transform around, the case in which a renderer
    // could be marked mirrored.
    renderer.GetGameObject().GetTransformPtr()->SetLocalScale(Vector3f(-1, 1, 1));
    // The checks below read what this update wrote for the new scale.
    RendererUpdateManager::Get().UpdateAll(nullptr);
    EXPECT_EQ(0u, renderer.GetTransformInfo().transformType & 4);
    // Mirroring -1 to 1 in x gives the same range, so local and world extents agree. The next
    // check pins the value to 1, half of the sprite's 2 units.
    EXPECT_EQ(renderer.GetLocalBoundsCopy().GetExtent(), renderer.GetWorldBoundsCopy().GetExtent());
    EXPECT_EQ(1.0f, renderer.GetWorldBoundsCopy().GetExtent().x);
}

TEST_F(SpriteRendererTest, TilingValuesGoToTheGameObjectWhichMayDestroyItself)
{
    Sprite& sprite = MakeSprite(Vector2f(0.25f, 0.5f));
    SpriteRenderer& renderer = MakeRenderer();
    // Added before the sprite is assigned, so it is in place for every later change.
    TilingListener& listener = *static_cast<TilingListener*>(GameObjectUtility::AddComponent(renderer.GetGameObject(), TilingListener::GetTypeStatic()));
    renderer.SetSprite(PPtr<Sprite>(&sprite));
    renderer.SetTileMode(1);
    renderer.SetAdaptiveModeThreshold(0.75f);
    renderer.SetSize(Vector2f(3, 2));
    // The reference taken next needs at least one element, since back() on an empty vector is
    // undefined.
    ASSERT_FALSE(listener.received.empty());
    // Refers into the listener's vector, so it must not be used after the draw mode change below,
    // which destroys the listener.
    const SpriteTilingProperty& last = listener.received.back();
    // 10-pixel borders at 100 pixels per unit; the sprite is 2 x 1 units.
    EXPECT_EQ(Vector4f(0.1f, 0.1f, 0.1f, 0.1f), last.border);
    EXPECT_EQ(Vector2f(0.25f, 0.5f), last.pivot);
    // The old size is the one taken over from the sprite, and the new size is the one just set.
    EXPECT_EQ(Vector2f(2, 1), last.oldSize);
    EXPECT_EQ(Vector2f(3, 2), last.newSize);
    // The message is sent in simple mode too, and tile mode 1 arrives as adaptive tiling.
    EXPECT_EQ(SpriteTilingProperty::kSimple, last.drawMode);
    EXPECT_TRUE(last.adaptiveTiling);
    EXPECT_EQ(0.75f, last.adaptiveTilingThreshold);

    // The receiver destroys the renderer's game object from inside the message (ASan).
    const int32_t id = renderer.GetInstanceID();
    listener.destroyOnMessage = true;
    // The renderer is destroyed while its own SetDrawMode is still running, so after the message
    // is sent that method must not touch the object again.
    renderer.SetDrawMode(SpriteRenderer::kDrawTiled);
    EXPECT_EQ(nullptr, Object::IDToPointer(id));
}

TEST_F(SpriteRendererTest, MaskStencilStatesAreMadeWhenTheGraphicsStart)
{
    // One state per interaction (the recording device hands out null states).
    GlobalCallbacks::Get().AfterEngineGraphics().Invoke();
    EXPECT_EQ(3, m_Device.Count("CreateStencilState"));
    // The three interactions are 0 to 2, so 3 lies past the end and must give null without reading
    // beyond the states.
    EXPECT_EQ(nullptr, SpriteRenderer::GetMaskStencilState(SpriteMaskInteraction(3)));
    SpriteRenderer::InvalidateAllRenderData();
    EXPECT_EQ(nullptr, SpriteRenderer::GetMaskStencilState(SpriteMaskInteraction(1)));
    // Without a device the graphics start makes none and does not fail.
    SetGfxDevice(nullptr);
    // The start callback can run while no device is set. The unchanged count of 3 at the end shows
    // that it asked for no further states.
    GlobalCallbacks::Get().AfterEngineGraphics().Invoke();
    EXPECT_EQ(nullptr, SpriteRenderer::GetMaskStencilState(SpriteMaskInteraction(0)));
    SetGfxDevice(&m_Device);
    EXPECT_EQ(3, m_Device.Count("CreateStencilState"));
}
