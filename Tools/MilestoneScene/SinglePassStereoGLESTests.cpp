// Both eyes of a stereo camera in one pass on the OpenGL ES device: a VR device whose eye texture
// holds both eyes side by side (double-wide) moves each eye's view 2 units to its side, and the
// camera draws a red wall 5 units ahead through the forward loop into a double-wide target. Each
// half shows the wall where that eye sees it, computed here from the eye's view and projection:
// right of centre for the left eye, left of centre for the right eye.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/FrameBufferGLES.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Renderer/MeshRenderer.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/GLDraw/GLDrawTestHelpers.h"
#include "Tools/DataBuilder/DataFolderWriter.h"
#include "Tools/DataBuilder/ShaderDescriptionParts.h"
#include "Tools/DataBuilder/ShaderWriter.h"
#include "Tools/MilestoneScene/MilestoneSceneWriter.h"
#include "Tools/MilestoneScene/SceneGLESTestFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace SinglePassStereoGLESTesting
{
    constexpr int kEyeSize = 64;
    constexpr float kEyeShift = 2.0f;
    constexpr float kWallDistance = 5.0f;

    Matrix4x4f EyeProjection()
    {
        Matrix4x4f projection;
        projection.SetPerspective(60.0f, 1.0f, 0.1f, 100.0f);
        return projection;
    }

    // Both eyes in one double-wide texture, drawn together; each eye's view is the camera's
    // moved kEyeShift to its side.
    class DoubleWideVRDevice final : public IVRDevice
    {
    public:
        bool IsActive() const override { return true; }
        bool IsSinglePassLayout() const override { return true; }
        int32_t GetStereoMode() const override { return 1; }
        float GetEyeAspect(const Rectf&, int32_t, int32_t) const override { return 1.0f; }
        int32_t GetEyeTextureWidth() const override { return 2 * kEyeSize; }
        int32_t GetEyeTextureHeight() const override { return kEyeSize; }
        RenderTextureDesc GetEyeTextureDesc() const override
        {
            RenderTextureDesc desc;
            desc.width = 2 * kEyeSize;
            desc.height = kEyeSize;
            return desc;
        }
        Matrix4x4f GetEyeViewMatrix(const Camera& camera, int32_t eye) const override { return EyeView(const_cast<Camera&>(camera), eye); }
        Matrix4x4f GetEyeProjectionMatrix(const Camera&, int32_t) const override { return EyeProjection(); }

        static Matrix4x4f EyeView(Camera& camera, int eye)
        {
            Matrix4x4f view = camera.GetWorldToCameraMatrix();
            view.Get(0, 3) += eye == 0 ? kEyeShift : -kEyeShift;
            return view;
        }
    };

    template<class T>
    T& ComponentOf(GameObject& object)
    {
        return *static_cast<T*>(object.FindComponentByExactType(T::GetTypeStatic()));
    }

    class SinglePassStereoGLESTests : public SceneGLESTestFixture
    {
    protected:
        void TearDown() override
        {
            if (m_Device != nullptr)
            {
                SetIVRDevice(nullptr);
                GetGraphicsCaps() = m_SavedCaps;
                for (int32_t id : m_Made)
                    if (Object* object = Object::IDToPointer(id))
                        Object::DestroyObject(object);
                GetRenderBufferManager().Cleanup();
            }
            SceneGLESTestFixture::TearDown();
        }

        // A red vertex-coloured wall of half size 1, 5 units down +z, and the camera at the
        // origin looking at it, as "level0".
        void WriteScene()
        {
            ShaderDescription description = DescribeVertexColorShader();
            description.subShaders[0].passes[0].state.culling.val = ShaderDescriptionParts::kCullOff;
            DataFolderWriter writer(m_Scratch.Path().c_str());
            ShaderAssetRecord record;
            ASSERT_TRUE(BuildShaderAsset(description, record));
            Shader* shader = CreateObjectFromCode<Shader>();
            writer.AddShaderRecord(*shader, record, "level0");
            Material* material = CreateObjectFromCode<Material>(kDefaultAwakeFromLoad, kMemMaterial);
            material->SetShader(shader);
            Mesh* mesh = MakeQuadMesh("wall", -1.0f, -1.0f, 1.0f, 1.0f, ColorRGBA32(255, 0, 0, 255));
            GameObject& wall = GameObjectUtility::CreateGameObject("wall", true, "Transform", "MeshFilter", "MeshRenderer", nullptr);
            wall.GetTransformPtr()->SetPosition(Vector3f(0.0f, 0.0f, kWallDistance));
            ComponentOf<MeshFilter>(wall).SetSharedMesh(mesh->GetInstanceID());
            MeshRenderer& renderer = ComponentOf<MeshRenderer>(wall);
            renderer.SetMaterialCount(1);
            renderer.SetMaterial(PPtr<Material>(material), 0);
            GameObject& cameraObject = GameObjectUtility::CreateGameObject("camera", true, "Transform", "Camera", nullptr);
            Camera& camera = ComponentOf<Camera>(cameraObject);
            camera.SetClearFlags(2);
            camera.SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
            camera.SetNear(0.1f);
            camera.SetFar(100.0f);
            WriteLevel(writer, { shader, material, mesh }, { &wall, &cameraObject });
        }

        // The eye's pixel column at the left and right edges of the wall, from its view and
        // projection.
        static void WallColumns(Camera& camera, int eye, float& left, float& right)
        {
            const Matrix4x4f view = DoubleWideVRDevice::EyeView(camera, eye);
            Matrix4x4f clip;
            MultiplyMatrices4x4(EyeProjection(), view, clip);
            auto column = [&](float x) {
                const float px = clip.Get(0, 0) * x + clip.Get(0, 2) * kWallDistance + clip.Get(0, 3);
                const float pw = clip.Get(3, 0) * x + clip.Get(3, 2) * kWallDistance + clip.Get(3, 3);
                return (px / pw * 0.5f + 0.5f) * float(kEyeSize);
            };
            left = column(-1.0f);
            right = column(1.0f);
        }

        // The texture's rows, bottom first, written to the test's temporary folder.
        std::vector<uint8_t> ReadTexture(const RenderTexture& texture)
        {
            const TextureGLES* entry = m_Device->GetTextureIdMap().GetResource(texture.GetTextureID());
            if (entry == nullptr)
                return std::vector<uint8_t>(size_t(texture.GetDataWidth() * texture.GetDataHeight() * 4));
            // What the device has still to do in the pass (its clears) first.
            if (FrameBufferGLES* frameBuffer = m_Device->GetFrameBuffer())
                frameBuffer->BeginPass(false);
            GLuint framebuffer = 0;
            glGenFramebuffers(1, &framebuffer);
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, entry->name, 0);
            EXPECT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE), glCheckFramebufferStatus(GL_FRAMEBUFFER));
            std::vector<uint8_t> pixels = ReadBackRGBA(texture.GetDataWidth(), texture.GetDataHeight(), "SinglePassStereo.png");
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glDeleteFramebuffers(1, &framebuffer);
            m_Device->InvalidateState();
            return pixels;
        }

        GraphicsCaps m_SavedCaps;
        DoubleWideVRDevice m_VR;
        std::vector<int32_t> m_Made;
    };
}

using namespace SinglePassStereoGLESTesting;

TEST_F(SinglePassStereoGLESTests, EachHalfOfADoubleWideTargetShowsTheSceneFromItsEye)
{
    if (m_Device == nullptr)
        return;
    WriteScene();
    ASSERT_FALSE(HasFatalFailure());
    LoadScene();
    ASSERT_FALSE(HasFatalFailure());
    Camera* camera = Find<Camera>("camera");
    ASSERT_NE(nullptr, camera);
    // The viewport-based kind of single pass, which needs no shader feature of the driver.
    m_SavedCaps = GetGraphicsCaps();
    GetGraphicsCaps().singlePassStereoSupport = 1;
    SetIVRDevice(&m_VR);
    RenderTexture& target = *CreateObjectFromCode<RenderTexture>();
    m_Made.push_back(target.GetInstanceID());
    target.SetWidth(2 * kEyeSize);
    target.SetHeight(kEyeSize);
    target.SetColorFormat(kFormatRGBA8_UNorm);
    ASSERT_TRUE(target.Create());
    camera->SetTargetTexture(&target);
    camera->SetTargetEye(3);
    // As a camera stack makes it the camera's target.
    camera->SetCurrentTargetTexture(&target);
    CameraDefaultPerformEyeRenderFunction perform;
    camera->StereoRender(kRenderFlagSetupRenderTarget, 0, &perform);
    const std::vector<uint8_t> pixels = ReadTexture(target);
    auto red = [&](int x) { return pixels[size_t((kEyeSize / 2 * 2 * kEyeSize + x) * 4)]; };
    for (int eye = 0; eye < 2; ++eye)
    {
        SCOPED_TRACE(eye);
        float left = 0.0f, right = 0.0f;
        WallColumns(*camera, eye, left, right);
        ASSERT_LT(left, right);
        for (int x = 0; x < kEyeSize; ++x)
        {
            const float centre = float(x) + 0.5f;
            if (centre > left - 1.0f && centre < right + 1.0f && (centre < left + 1.0f || centre > right - 1.0f))
                continue; // an edge pixel
            const bool inside = centre > left && centre < right;
            EXPECT_EQ(inside ? 255 : 0, int(red(eye * kEyeSize + x))) << "column " << x << " of the eye, the wall over [" << left << ", " << right << "]";
        }
    }
    camera->SetTargetTexture(nullptr);
}
