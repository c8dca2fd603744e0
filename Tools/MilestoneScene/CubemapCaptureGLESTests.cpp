// Camera::RenderToCubemap on the OpenGL ES device: a camera at the centre of a box of six
// unlit walls, each its own colour, captured into a 64-wide cube render texture (each face
// blitted with the builder's "Hidden/BlitCopy", found through the script mapper) and into a
// readable cube map (each face read back). Every face's centre texel is the colour of the wall
// the face rotation turns it to: +x, -x, +y, -y, +z, -z. A closed box drawn front faces only
// around the camera is not seen from inside it.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Renderer/MeshRenderer.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/Texture/Cubemap.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DataBuilder/DataFolderWriter.h"
#include "Tools/DataBuilder/PrimitiveMeshes.h"
#include "Tools/DataBuilder/ShaderDescriptionParts.h"
#include "Tools/DataBuilder/ShaderWriter.h"
#include "Tools/MilestoneScene/MilestoneSceneWriter.h"
#include "Tools/MilestoneScene/SceneGLESTestFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace CubemapCaptureGLESTesting
{
    constexpr int kFaceSize = 64;
    constexpr float kWallDistance = 5.0f;

    // The walls in face order, each with the rotation that turns the quad's +z normal to face
    // the centre from its side.
    struct Wall
    {
        const char* name;
        Vector3f position;
        Vector3f axis;
        float degrees;
        ColorRGBA32 color;
    };
    const Wall kWalls[6] = {
        { "wall+x", Vector3f(kWallDistance, 0, 0), Vector3f(0, 1, 0), 90.0f, ColorRGBA32(255, 0, 0, 255) },
        { "wall-x", Vector3f(-kWallDistance, 0, 0), Vector3f(0, 1, 0), -90.0f, ColorRGBA32(0, 255, 0, 255) },
        { "wall+y", Vector3f(0, kWallDistance, 0), Vector3f(1, 0, 0), -90.0f, ColorRGBA32(0, 0, 255, 255) },
        { "wall-y", Vector3f(0, -kWallDistance, 0), Vector3f(1, 0, 0), 90.0f, ColorRGBA32(255, 255, 0, 255) },
        { "wall+z", Vector3f(0, 0, kWallDistance), Vector3f(0, 1, 0), 0.0f, ColorRGBA32(0, 255, 255, 255) },
        { "wall-z", Vector3f(0, 0, -kWallDistance), Vector3f(0, 1, 0), 180.0f, ColorRGBA32(255, 0, 255, 255) },
    };

    template<class T>
    T& ComponentOf(GameObject& object)
    {
        return *static_cast<T*>(object.FindComponentByExactType(T::GetTypeStatic()));
    }

    class CubemapCaptureGLESTests : public SceneGLESTestFixture
    {
    protected:
        void TearDown() override
        {
            if (m_Device != nullptr)
            {
                SetManagerBySlot(ManagerContext::kScriptMapper, nullptr);
                for (int32_t id : m_Made)
                    if (Object* object = Object::IDToPointer(id))
                        Object::DestroyObject(object);
                GetRenderBufferManager().Cleanup();
            }
            SceneGLESTestFixture::TearDown();
        }

        // Puts a renderer of mesh with material on object.
        static void SetMesh(GameObject& object, Mesh& mesh, Material& material)
        {
            ComponentOf<MeshFilter>(object).SetSharedMesh(mesh.GetInstanceID());
            MeshRenderer& renderer = ComponentOf<MeshRenderer>(object);
            renderer.SetMaterialCount(1);
            renderer.SetMaterial(PPtr<Material>(&material), 0);
        }

        // The walls (unlit vertex colour, both sides drawn), the camera at the centre and the
        // blit shader, as "level0"; with closedBox, a grey unit cube drawn front faces only
        // around the camera.
        void WriteScene(bool closedBox = false)
        {
            ShaderDescription wallShader = DescribeVertexColorShader();
            wallShader.subShaders[0].passes[0].state.culling.val = ShaderDescriptionParts::kCullOff;
            ShaderDescription boxShader = DescribeVertexColorShader();
            boxShader.name = "Test/FrontFacesVertexColor";
            boxShader.subShaders[0].passes[0].state.culling.val = ShaderDescriptionParts::kCullBack;
            const ShaderDescription descriptions[3] = { wallShader, DescribeBlitCopyShader(), boxShader };
            DataFolderWriter writer(m_Scratch.Path().c_str());
            std::vector<Object*> assets;
            std::vector<GameObject*> roots;
            // The writer reads the records when it writes.
            ShaderAssetRecord records[3];
            Shader* shaders[3];
            for (int i = 0; i < 3; ++i)
            {
                ASSERT_TRUE(BuildShaderAsset(descriptions[i], records[i])) << descriptions[i].name.c_str();
                shaders[i] = CreateObjectFromCode<Shader>();
                assets.push_back(shaders[i]);
                writer.AddShaderRecord(*shaders[i], records[i], "level0");
            }
            Material* colored = CreateObjectFromCode<Material>(kDefaultAwakeFromLoad, kMemMaterial);
            colored->SetShader(shaders[0]);
            assets.push_back(colored);
            const float h = kWallDistance;
            for (const Wall& wall : kWalls)
            {
                Mesh* mesh = MakeQuadMesh(wall.name, -h, -h, h, h, wall.color);
                assets.push_back(mesh);
                GameObject& object = GameObjectUtility::CreateGameObject(wall.name, true, "Transform", "MeshFilter", "MeshRenderer", nullptr);
                Transform& transform = *object.GetTransformPtr();
                transform.SetPosition(wall.position);
                const float half = wall.degrees * 3.14159265f / 360.0f;
                transform.SetRotation(Quaternionf(wall.axis.x * std::sin(half), wall.axis.y * std::sin(half), wall.axis.z * std::sin(half), std::cos(half)));
                SetMesh(object, *mesh, *colored);
                roots.push_back(&object);
            }
            if (closedBox)
            {
                Material* front = CreateObjectFromCode<Material>(kDefaultAwakeFromLoad, kMemMaterial);
                front->SetShader(shaders[2]);
                assets.push_back(front);
                const PrimitiveGeometry cube = MakeCubeGeometry(1.0f);
                Mesh* mesh = MakePrimitiveMesh("box", cube);
                const std::vector<ColorRGBA32> grey(cube.positions.size(), ColorRGBA32(128, 128, 128, 255));
                mesh->SetColors32(grey.data(), int(grey.size()));
                assets.push_back(mesh);
                GameObject& object = GameObjectUtility::CreateGameObject("box", true, "Transform", "MeshFilter", "MeshRenderer", nullptr);
                SetMesh(object, *mesh, *front);
                roots.push_back(&object);
            }
            GameObject& cameraObject = GameObjectUtility::CreateGameObject("camera", true, "Transform", "Camera", nullptr);
            Camera& camera = ComponentOf<Camera>(cameraObject);
            camera.SetClearFlags(2);
            camera.SetNear(0.1f);
            camera.SetFar(100.0f);
            roots.push_back(&cameraObject);
            WriteLevel(writer, assets, roots);
        }

        // The loaded blit shader under its name, as the built-in resources give it the player.
        void InstallScriptMapper()
        {
            ScriptMapper* mapper = CreateObjectFromCode<ScriptMapper>();
            m_Made.push_back(mapper->GetInstanceID());
            SetManagerBySlot(ManagerContext::kScriptMapper, mapper);
            Shader* blit = Find<Shader>("Hidden/BlitCopy");
            ASSERT_NE(nullptr, blit);
            mapper->AddShader(blit->GetInstanceID(), "Hidden/BlitCopy");
        }

        // The scene written and loaded with the script mapper installed, its camera, and a
        // 64-wide cube render texture to capture into.
        void LoadCapture(bool closedBox, Camera*& camera, RenderTexture*& cube)
        {
            WriteScene(closedBox);
            ASSERT_FALSE(HasFatalFailure());
            LoadScene();
            ASSERT_FALSE(HasFatalFailure());
            InstallScriptMapper();
            ASSERT_FALSE(HasFatalFailure());
            camera = Find<Camera>("camera");
            ASSERT_NE(nullptr, camera);
            cube = CreateObjectFromCode<RenderTexture>();
            m_Made.push_back(cube->GetInstanceID());
            cube->SetWidth(kFaceSize);
            cube->SetHeight(kFaceSize);
            cube->SetColorFormat(kFormatRGBA8_UNorm);
            cube->SetDimension(4);
            ASSERT_TRUE(cube->Create());
        }

        // The centre texel of a face of the cube render texture.
        ColorRGBA32 FaceCentre(const RenderTexture& cube, int face)
        {
            const TextureGLES* entry = m_Device->GetTextureIdMap().GetResource(cube.GetTextureID());
            if (entry == nullptr)
                return ColorRGBA32(0, 0, 0, 0);
            GLuint framebuffer = 0;
            glGenFramebuffers(1, &framebuffer);
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), entry->name, 0);
            EXPECT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE), glCheckFramebufferStatus(GL_FRAMEBUFFER));
            uint8_t texel[4] = {};
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(kFaceSize / 2, kFaceSize / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, texel);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glDeleteFramebuffers(1, &framebuffer);
            m_Device->InvalidateState();
            return ColorRGBA32(texel[0], texel[1], texel[2], texel[3]);
        }

        static ColorRGBA32 FaceCentre(const Cubemap& cube, int face)
        {
            const SharedTextureData& data = *cube.GetSharedTextureData();
            const uint8_t* texel = data.GetData() + size_t(face) * data.GetImageSize() + size_t((kFaceSize / 2 * kFaceSize + kFaceSize / 2) * 4);
            return ColorRGBA32(texel[0], texel[1], texel[2], texel[3]);
        }

        static void ExpectColor(const ColorRGBA32& want, const ColorRGBA32& got, const std::string& what)
        {
            EXPECT_TRUE(std::abs(want.r - got.r) <= 1 && std::abs(want.g - got.g) <= 1 && std::abs(want.b - got.b) <= 1)
                << what << ": (" << int(got.r) << ", " << int(got.g) << ", " << int(got.b) << "), want (" << int(want.r) << ", " << int(want.g) << ", "
                << int(want.b) << ")";
        }

        std::vector<int32_t> m_Made;
    };
}

using namespace CubemapCaptureGLESTesting;

TEST_F(CubemapCaptureGLESTests, EachFaceCentreShowsTheWallItsRotationLooksAt)
{
    Camera* camera = nullptr;
    RenderTexture* target = nullptr;
    LoadCapture(false, camera, target);
    ASSERT_FALSE(HasFatalFailure());
    RenderTexture& cube = *target;
    ASSERT_TRUE(camera->RenderToCubemap(&cube, 63, 1.0f, Camera::kMono));
    for (int face = 0; face < 6; ++face)
        ExpectColor(kWalls[face].color, FaceCentre(cube, face), std::string("render texture face ") + std::to_string(face));

    Cubemap& readable = *CreateObjectFromCode<Cubemap>();
    m_Made.push_back(readable.GetInstanceID());
    ASSERT_TRUE(readable.InitTexture(kFaceSize, kFaceSize, kFormatRGBA8_UNorm, 0, nullptr, 1));
    ASSERT_TRUE(camera->RenderToCubemap(&readable, 63, 1.0f, Camera::kMono));
    for (int face = 0; face < 6; ++face)
        ExpectColor(kWalls[face].color, FaceCentre(readable, face), std::string("cube map face ") + std::to_string(face));
    EXPECT_EQ(0, GetRenderBufferManager().GetTextures().GetInUseCount()) << "the face temporaries are back in the pool";
}

// Each face's view is mirrored: drawn with the winding as it stands, the box's inner faces
// would pass as front faces and hide every wall.
TEST_F(CubemapCaptureGLESTests, ACameraInsideAClosedMeshSeesOutOfIt)
{
    Camera* camera = nullptr;
    RenderTexture* target = nullptr;
    LoadCapture(true, camera, target);
    ASSERT_FALSE(HasFatalFailure());
    RenderTexture& cube = *target;
    ASSERT_TRUE(camera->RenderToCubemap(&cube, 63, 1.0f, Camera::kMono));
    for (int face = 0; face < 6; ++face)
        ExpectColor(kWalls[face].color, FaceCentre(cube, face), std::string("render texture face ") + std::to_string(face));
    EXPECT_FALSE(m_Device->GetBuiltinState().userBackface) << "the winding is put back after the capture";

    // From outside, the box's front faces are seen: the face looking at it shows it.
    camera->GetGameObject().GetTransformPtr()->SetPosition(Vector3f(0, 0, -3));
    ASSERT_TRUE(camera->RenderToCubemap(&cube, 63, 1.0f, Camera::kMono));
    ExpectColor(ColorRGBA32(128, 128, 128, 255), FaceCentre(cube, 4), "the +z face from outside the box");
    ExpectColor(kWalls[5].color, FaceCentre(cube, 5), "the -z face from outside the box");
}
