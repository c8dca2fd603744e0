// Sprites through a camera's render: sprite renderers of one sprite and one material meet in
// the forward loop as one run and one draw; a renderer whose sheet holds other values (another
// texture) starts a draw of its own, and so does another material.
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Culling/CullResults.h"
#include "Runtime/Rendering/Culling/CullingTestSupport.h"
#include "Runtime/Rendering/Loops/RenderTestFixture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/2D/SpriteRenderer/SpriteRenderer.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

namespace
{
    class SpriteForwardBatchingTests : public RenderTestFixture
    {
    protected:
        SpriteForwardBatchingTests() : m_Jobs(2)
        {
            m_Caps = GetGraphicsCaps();
            GetGraphicsCaps().maxTextureSize = 16384;
            GetGraphicsCaps().npotSupport = NPOTSupport::kFull;
            InstallDynamicVBO();
            ResetDynamicBufferModeForTests();
            // Dynamic batching on, as the player's build settings have it.
            m_Settings = CreateObjectFromCode<BuildSettings>();
            m_ObjectIDs.push_back(m_Settings->GetInstanceID());
            SetManagerBySlot(ManagerContext::kBuildSettings, m_Settings);
        }
        ~SpriteForwardBatchingTests() override
        {
            for (int id : m_MadeIDs)
                GameObjectUtility::DestroyObjectFully(Object::IDToPointer(id));
            m_MadeIDs.clear();
            SetManagerBySlot(ManagerContext::kBuildSettings, nullptr);
            ReleaseAllDynamicBuffers(m_Device);
            ResetDynamicBufferModeForTests();
            GetGraphicsCaps() = m_Caps;
        }

        // An 8 x 8 sprite at 8 pixels per unit from a texture of its own.
        Sprite& MakeSprite()
        {
            Texture2D* texture = CreateObjectFromCode<Texture2D>();
            m_ObjectIDs.push_back(texture->GetInstanceID());
            EXPECT_TRUE(texture->InitTexture(8, 8, kTexFormatRGBA8, 0, 1, 1, nullptr));
            Sprite* sprite = CreateObjectFromCode<Sprite>();
            m_ObjectIDs.insert(m_ObjectIDs.begin(), sprite->GetInstanceID());
            sprite->Initialize(texture, Rectf(0, 0, 8, 8), Vector2f(0.5f, 0.5f), 0, kSpriteMeshTypeFullRect, Vector4f(0, 0, 0, 0), false, 8.f, -1.f,
                               nullptr, nullptr, false, nullptr);
            return *sprite;
        }

        SpriteRenderer& MakeRenderer(Sprite& sprite, Material& material, const Vector3f& position)
        {
            GameObject& gameObject = *CreateObjectFromCode<GameObject>();
            m_MadeIDs.insert(m_MadeIDs.begin(), gameObject.GetInstanceID());
            GameObjectUtility::AddComponent(gameObject, Transform::GetTypeStatic());
            gameObject.GetTransformPtr()->SetPosition(position);
            SpriteRenderer& renderer = *static_cast<SpriteRenderer*>(GameObjectUtility::AddComponent(gameObject, SpriteRenderer::GetTypeStatic()));
            renderer.SetMaterial(PPtr<Material>(&material), 0);
            renderer.SetSprite(PPtr<Sprite>(&sprite));
            gameObject.SetActive(true);
            return renderer;
        }

        // Culls and renders the camera as the render manager does; the draw calls it made.
        size_t DrawsOfOneRender(Camera& camera)
        {
            m_Device.ClearCalls();
            CullResults results;
            camera.Cull(results);
            camera.Render(results, GetDefaultPassContext(), nullptr, kRenderFlagSetupRenderTarget, GetDefaultPerformRenderFunction(), nullptr, nullptr);
            return m_Device.GetDraws().size();
        }

        CullingTestJobQueue m_Jobs;
        GraphicsCaps m_Caps;
        BuildSettings* m_Settings = nullptr;
    };
}

TEST_F(SpriteForwardBatchingTests, SpritesOfOneMaterialAndTextureDrawAsOneCall)
{
    Camera& camera = MakeCamera("Sprites", Vector3f(0, 0, -10));
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(20.0f);
    Material& material = MakeMaterial(MakeShader({ "ALWAYS" }, "Transparent"));
    Sprite& sprite = MakeSprite();
    constexpr int kSprites = 40;
    for (int i = 0; i < kSprites; ++i)
    {
        SpriteRenderer& renderer = MakeRenderer(sprite, material, Vector3f(float(i % 8) * 2.0f - 8.0f, float(i / 8) * 2.0f - 5.0f, 0));
        // Tints and flips ride in the vertices, not in the sheet.
        renderer.SetColor(ColorRGBAf(1.0f, float(i % 4) * 0.25f, 1.0f, 1.0f));
        renderer.SetFlipX(i % 2 == 1);
    }
    EXPECT_EQ(1u, DrawsOfOneRender(camera)) << "one run of sheets with equal contents";

    // A sprite on another texture: its sheet differs, so it draws apart from the rest.
    Sprite& other = MakeSprite();
    MakeRenderer(other, material, Vector3f(10, 10, 0));
    EXPECT_EQ(2u, DrawsOfOneRender(camera));

    // Dynamic batching off: every sprite draws alone.
    m_Settings->enableDynamicBatching = false;
    EXPECT_EQ(size_t(kSprites + 1), DrawsOfOneRender(camera));
}

// The job fill looks a run's material up once: sprites alternating between two materials (of
// two shaders, which the loop sorts apart) still draw each with its own, one call a material.
TEST_F(SpriteForwardBatchingTests, SpritesAlternatingTwoMaterialsDrawWithTheirOwn)
{
    Camera& camera = MakeCamera("Sprites", Vector3f(0, 0, -10));
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(20.0f);
    Material& first = MakeMaterial(MakeShader({ "ALWAYS" }, "Transparent"));
    Material& second = MakeMaterial(MakeShader({ "ALWAYS" }, "Transparent"));
    Sprite& sprite = MakeSprite();
    for (int i = 0; i < 16; ++i)
        MakeRenderer(sprite, i % 2 == 0 ? first : second, Vector3f(float(i % 8) * 2.0f - 8.0f, float(i / 8) * 2.0f - 5.0f, 0));
    EXPECT_EQ(2u, DrawsOfOneRender(camera)) << "the main thread's fill, which prepares the sprites";
    EXPECT_EQ(2u, DrawsOfOneRender(camera)) << "the job fill";
}
