// A cube-map array sampled on the OpenGL ES device at ES 3.2 (the host's driver; the player's
// ES 3.0 has none): two cubes of 2 x 2 texel faces, every texel its own colour, each of the
// twelve faces drawn across a 12-pixel square texel for texel (Test/Sample-cube-faces). Each
// texel's quarter of its square shows that texel, so the faces' order, the cubes' order, the
// texel addressing inside a face and each face's orientation (the direction the square's
// corners turn into) are all seen.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Renderer/MeshRenderer.h"
#include "Runtime/Graphics/Texture/CubemapArray.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/TrelmPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DataBuilder/DataFolderWriter.h"
#include "Tools/DataBuilder/Texture2DWriter.h"
#include "Tools/DataBuilder/TextureKindWriters.h"
#include "Tools/DataBuilder/TextureSamplingShaders.h"
#include "Tools/MilestoneScene/MilestoneSceneWriter.h"
#include "Tools/MilestoneScene/SceneGLESTestFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace CubeArrayFaces
{
    using MilestoneScene::kHeight;
    using MilestoneScene::kWidth;
    // kSide has to be a multiple of kEdge, so that each texel covers whole pixels: 12 / 2 = 6 a
    // side.
    constexpr int kCubes = 2, kEdge = 2, kSide = 12;
    const ColorRGBA32 kBackground(20, 20, 40, 255);

    // Texel (i, j) of face f of cube c: 48 colours, no two alike.
    ColorRGBA32 TexelColor(int cube, int face, int i, int j)
    {
        // n numbers the texels 0 to 47 in the order they are stored. Cube 1, face 2, texel (1, 0)
        // has n = 33 and the colour (175, 85, 213). At n = 47 red is 245 and green 15, so neither
        // leaves a byte, and red alone already tells all texels apart; more faces or texels would
        // overflow it.
        const int n = ((cube * 6 + face) * kEdge + j) * kEdge + i;
        return ColorRGBA32(uint8_t(10 + 5 * n), uint8_t(250 - 5 * n), uint8_t((53 * n) % 256), 255);
    }

    // The square of face f of cube c: its lower-left pixel (faces across, cubes upwards).
    int SquareX(int face) { return 4 + 24 * face; }
    // Steps of 24 and 32 pixels leave gaps of 12 and 20 between the squares, where the background
    // can be checked.
    int SquareY(int cube) { return 8 + 32 * cube; }

    // The object must have been created with a component of exactly type T: a derived type does
    // not match, and the result is dereferenced without a test.
    template<class T>
    T& ComponentOf(GameObject& object)
    {
        return *static_cast<T*>(object.FindComponentByExactType(T::GetTypeStatic()));
    }

    class CubeArrayGLESTests : public SceneGLESTestFixture
    {
    protected:
        // Set in the constructor because gtest runs it before SetUp, so the level is in place for
        // whatever the fixture sets up there.
        CubeArrayGLESTests() { m_Level = kContextLevelES32; }

        // Builds the shader, the array, a material, mesh and object for each face, and the camera,
        // then writes them as a level. Its assertions return from here only, so the caller must
        // look for a fatal failure before loading.
        void WriteScene()
        {
            ShaderAssetRecord record;
            ASSERT_TRUE(BuildShaderAsset(DescribeSamplingShader(SamplingShaders::kCubeFaces), record));
            DataFolderWriter writer(m_Scratch.Path().c_str());
            std::vector<Object*> assets;
            std::vector<GameObject*> roots;
            Shader* shader = CreateObjectFromCode<Shader>();
            assets.push_back(shader);
            writer.AddShaderRecord(*shader, record, "level0");

            // Each cube's six faces, each face's rows from j = 0, a row's texels from i = 0.
            std::vector<uint8_t> pixels;
            // The loops nest in the same order as n in TexelColor, so texel n starts at byte 4 * n
            // and the whole array takes 48 * 4 = 192 bytes. Changing one order without the other
            // would misplace the colours.
            for (int c = 0; c < kCubes; ++c)
                for (int f = 0; f < 6; ++f)
                    for (int j = 0; j < kEdge; ++j)
                        for (int i = 0; i < kEdge; ++i)
                        {
                            const ColorRGBA32 t = TexelColor(c, f, i, j);
                            pixels.insert(pixels.end(), {t.r, t.g, t.b, t.a});
                        }
            Texture2DWriter resources("");
            TextureKindDef def;
            def.name = "cubes";
            def.width = def.height = kEdge;
            // The depth counts cubes, not faces: 2 here, for twelve faces of data.
            def.depth = kCubes;
            def.filterMode = 0;
            std::string error;
            CubemapArray* cubes = AddCubemapArray(resources, def, pixels, &error);
            ASSERT_NE(nullptr, cubes) << error;
            assets.push_back(cubes);

            const int32_t textureID = GetPropertyId("_Tex"), coordID = GetPropertyId("_Coord");
            for (int c = 0; c < kCubes; ++c)
                for (int f = 0; f < 6; ++f)
                {
                    // The material, the mesh and the object of a face share this name.
                    const std::string name = "cube " + std::to_string(c) + " face " + std::to_string(f);
                    Material* material = CreateObjectFromCode<Material>(kDefaultAwakeFromLoad, kMemMaterial);
                    material->SetName(name.c_str());
                    material->SetShader(shader);
                    TrelmPropertySheet& saved = material->GetSavedProperties();
                    // Tells the shader where the square starts in pixels, which face of the twelve
                    // to show, and how wide the square is. Cube 1, face 2 gets (52, 40, 8, 12).
                    // The values differ for each face, hence a material apiece.
                    saved.m_Colors[coordID] = ColorRGBAf(float(SquareX(f)), float(SquareY(c)), float(c * 6 + f), float(kSide));
                    saved.m_TexEnvs[textureID].m_Texture = PPtr<Texture>(cubes);
                    assets.push_back(material);
                    // 8 pixels a unit, the screen's lower left at (-10, -5).
                    const float x0 = -10.0f + SquareX(f) / 8.0f, y0 = -5.0f + SquareY(c) / 8.0f;
                    // The quad covers just the pixels _Coord describes: for cube 1, face 2 it
                    // starts at (-3.5, 0) and is 1.5 units wide. Its edges fall on pixel borders,
                    // so the mesh and the material must both be derived from SquareX and SquareY.
                    Mesh* mesh = MakeQuadMesh(name.c_str(), x0, y0, x0 + kSide / 8.0f, y0 + kSide / 8.0f, ColorRGBA32(255, 255, 255, 255));
                    assets.push_back(mesh);
                    // The null pointer ends the list of component names.
                    GameObject& object = GameObjectUtility::CreateGameObject(name.c_str(), true, "Transform", "MeshFilter", "MeshRenderer", nullptr);
                    ComponentOf<MeshFilter>(object).SetSharedMesh(mesh->GetInstanceID());
                    MeshRenderer& renderer = ComponentOf<MeshRenderer>(object);
                    // The count comes first, to make slot 0 for the material set next.
                    renderer.SetMaterialCount(1);
                    renderer.SetMaterial(PPtr<Material>(material), 0);
                    roots.push_back(&object);
                }
            GameObject& cameraObject = GameObjectUtility::CreateGameObject("camera", true, "Transform", "Camera", nullptr);
            cameraObject.GetTransformPtr()->SetPosition(Vector3f(0, 0, MilestoneScene::kCameraZ));
            Camera& camera = ComponentOf<Camera>(cameraObject);
            // Without perspective a unit is the same number of pixels everywhere, which the
            // placing of the quads relies on.
            camera.SetOrthographic(true);
            camera.SetOrthographicSize(MilestoneScene::kCameraSize);
            camera.SetClearFlags(2);
            // The bytes over 255, so that the cleared pixels come back as the very bytes of
            // kBackground that the test compares.
            camera.SetBackgroundColor(ColorRGBAf(kBackground.r / 255.0f, kBackground.g / 255.0f, kBackground.b / 255.0f, 1));
            roots.push_back(&cameraObject);
            WriteLevel(writer, assets, roots);
        }
    };
}

using CubeArrayFaces::CubeArrayGLESTests;

TEST_F(CubeArrayGLESTests, EveryTexelOfEveryFaceOfEveryCubeShowsInItsPlace)
{
    using namespace CubeArrayFaces;
    // This comes before the capabilities are read and the scene is written, so a host without such
    // a context skips the test and does not fail it.
    if (m_Device == nullptr)
        GTEST_SKIP() << "no ES 3.2 context";
    ASSERT_TRUE(GetGraphicsCaps().hasCubeArrayTextures) << "ES 3.2 has cube-map arrays";
    WriteScene();
    // An assertion that fails inside a helper does not stop the test, so this check does, here and
    // after loading.
    ASSERT_FALSE(HasFatalFailure());
    LoadScene();
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<uint8_t> pixels = RenderFrame("CubeArray-faces");
    // The lookups below index straight into this buffer, so its size is settled first.
    ASSERT_EQ(size_t(kWidth * kHeight * 4), pixels.size());
    int wrong = 0;
    // Mismatches are all counted but only the first eight are printed, since one wrong face order
    // would spoil hundreds of pixels. The count rises only for a wrong pixel, because && skips it
    // otherwise.
    const auto expect = [&](int x, int y, ColorRGBA32 want, const std::string& what) {
        // Four bytes a pixel, rows counted from the bottom as SquareY does.
        const uint8_t* got = &pixels[size_t((y * kWidth + x) * 4)];
        if ((got[0] != want.r || got[1] != want.g || got[2] != want.b || got[3] != want.a) && wrong++ < 8)
            ADD_FAILURE() << what << " at " << x << ", " << y << " is " << int(got[0]) << " " << int(got[1]) << " " << int(got[2]) << " " << int(got[3])
                          << ", want " << int(want.r) << " " << int(want.g) << " " << int(want.b);
    };
    constexpr int kTexelPixels = kSide / kEdge;
    for (int c = 0; c < kCubes; ++c)
        for (int f = 0; f < 6; ++f)
        {
            // Leaving out the ring keeps 4 x 4 of a texel's 6 x 6 pixels, away from the borders
            // where rounding might pick the neighbour. For cube 0, face 0, texel (1, 0) these are
            // x 11 to 14 and y 9 to 12, all of colour (15, 245, 53).
            for (int j = 0; j < kEdge; ++j)
                for (int i = 0; i < kEdge; ++i)
                    // Every pixel of the texel's quarter but its outer ring.
                    for (int dy = 1; dy < kTexelPixels - 1; ++dy)
                        for (int dx = 1; dx < kTexelPixels - 1; ++dx)
                            expect(SquareX(f) + i * kTexelPixels + dx, SquareY(c) + j * kTexelPixels + dy, TexelColor(c, f, i, j),
                                   "cube " + std::to_string(c) + " face " + std::to_string(f) + " texel " + std::to_string(i) + ", " + std::to_string(j));
            // Two pixels left of the square at half its height, (2, 14) for the first: the square
            // must not spill over its edge, and the clear colour must show.
            expect(SquareX(f) - 2, SquareY(c) + kSide / 2, kBackground, "beside the square");
        }
    // Gives the full number of wrong pixels, which the eight printed ones do not tell.
    EXPECT_EQ(0, wrong);
}
