// The builder's cube maps, 3-D textures, 2-D arrays and cube-map arrays sampled on the OpenGL
// ES device (the host's driver, a pbuffer context) by the builder's sampling shaders (test
// data): a cube along each axis direction, a volume at each slice's depth, an array at each
// slice (at ES 3.0 and 3.2), a cube array at each cube's faces (ES 3.2: its shader is GLSL ES
// 3.20), and the hidden array-slice blit at each slice. Each element is one colour, so each
// sample is it. At ES 3.0 a cube array does not upload.
#include "Tools/DataBuilder/TextureKindWriters.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/Texture/Cubemap.h"
#include "Runtime/Graphics/Texture/CubemapArray.h"
#include "Runtime/Graphics/Texture/Texture2DArray.h"
#include "Runtime/Graphics/Texture/Texture3D.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "TestSupport/GLDraw/GLESDrawFixture.h"
#include "TestSupport/GLDraw/ShaderLoadTestSupport.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"
#include "Tools/DataBuilder/ShaderWriter.h"
#include "Tools/DataBuilder/Texture2DWriter.h"
#include "Tools/DataBuilder/TextureSamplingShaders.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

// Named, not anonymous: the writer tests are compiled together.
namespace TextureKindDrawTesting
{
    // Element i's colour.
    ColorRGBA32 ElementColor(int i)
    {
        // Red steps by 37, an odd number, so no two elements below 256 share a red value even
        // after the cast wraps. Element 11, the last one these tests use, has red 30 + 407 = 437,
        // kept as 181, green 200 - 253 = -53, kept as 203, and blue 990 % 256 = 222.
        return ColorRGBA32(uint8_t(30 + 37 * i), uint8_t(200 - 23 * i), uint8_t((90 * i) % 256), 255);
    }

    // Every texel of element i (of edge x edge texels) in its colour, elements back to back.
    std::vector<uint8_t> ElementPixels(int elements, int texelsPerElement)
    {
        // The elements lie in index order with no mip levels, which fits the writers' layout only
        // while def.mips is false. Six faces of 2 x 2 texels give 6 * 4 * 4 = 96 bytes.
        std::vector<uint8_t> pixels;
        for (int i = 0; i < elements; ++i)
            for (int t = 0; t < texelsPerElement; ++t)
            {
                const ColorRGBA32 c = ElementColor(i);
                pixels.insert(pixels.end(), { c.r, c.g, c.b, c.a });
            }
        return pixels;
    }

    class TextureKindDrawGLESTests : public GLESDrawFixture
    {
    protected:
        // The loaded objects are destroyed while the fixture's device is still there, so this must
        // run before the base tear-down. With no device, nothing is destroyed here.
        void TearDown() override
        {
            if (m_Device != nullptr)
            {
                for (int32_t id : m_Loaded)
                    Object::DestroyObject(Object::IDToPointer(id));
                for (Shader* shader : m_Samplers)
                    Object::DestroyObject(shader);
            }
            GLESDrawFixture::TearDown();
        }

        // Written into "level0" and loaded back as the player loads it.
        Texture* WriteAndLoad(Texture* written)
        {
            // Takes ownership of the texture: once its bytes are serialized the object is
            // destroyed, so what the test samples can only come from the file. The caller must use
            // the returned pointer, not the one it passed in.
            SerializedFileWriter writer(m_Scratch.Path().c_str());
            writer.AddObject(*written);
            dynamic_array<uint8_t> bytes(kMemSerialization);
            EXPECT_TRUE(writer.Write(bytes));
            // The number of textures loaded so far names the file, so a second call in the same
            // test writes "level1" and leaves the first file as it was.
            const std::string level = std::string("level") + std::to_string(m_Loaded.size());
            m_Scratch.Write(level.c_str(), std::string(bytes.begin(), bytes.end()));
            Object::DestroyObject(written);
            // One slot is enough because the file holds a single object.
            int32_t id = 0;
            const std::string path = (m_Scratch / level.c_str()).c_str();
            // The load runs on its own thread and the objects are integrated on this one. The
            // lambda captures path and id by reference, so the join must come before either is
            // read or goes out of scope.
            std::thread loader([&] { m_Manager.LoadFileCompletely(path.c_str(), nullptr, &id, -1, 0, 0); });
            loader.join();
            m_Manager.IntegrateAllQueuedObjects();
            m_Loaded.push_back(id);
            // Null when the id has no object or the object is not a texture; the callers assert on
            // it.
            return dynamic_cast<Texture*>(Object::IDToPointer(id));
        }

        Shader* LoadSampler(const SamplingShaderKind& kind)
        {
            // The file is named after the kind, so loading different kinds in one test does not
            // overwrite an earlier shader's file.
            Shader* shader = WriteAndLoadShader(DescribeSamplingShader(kind), m_Scratch, m_Manager, (std::string(kind.name) + ".assets").c_str());
            if (shader != nullptr)
            {
                // Recorded for TearDown, which destroys it; a null shader is never put in the
                // list.
                m_Samplers.push_back(shader);
                shader->EnsureBuilt();
            }
            return shader;
        }

        // The texture sampled at coord over a 1 x 1 target.
        ColorRGBA32 Sample(Shader& shader, const Texture& texture, int dimension, const Vector4f& coord)
        {
            BeginTarget(1, 1);
            // Uses the first pass of the first subshader, so the shader must have one. LoadSampler
            // has already called EnsureBuilt on it.
            ShaderPass* pass = shader.GetShaderImpl()->subShaders[0]->passes[0];
            // The dimension must match both the texture and the shader's sampler: the callers pass
            // 3 for a volume, 4 for a cube, 5 for a 2-D array and 6 for a cube array.
            m_Material.SetTextureById(GetPropertyId("_Tex"), int32_t(texture.GetTextureID()), dimension, 0);
            // What the coordinate means depends on the kind: a direction for a cube, x and y plus
            // a depth or a slice for a volume or an array, and a direction with the cube's index
            // in w for a cube array.
            m_Material.SetVector(GetPropertyId("_Coord"), coord, 0);
            // The key is computed from the material's current values, so it comes after the
            // properties are set. The state is cached under that key first because ApplyPass is
            // then given the same key.
            const int32_t key = int32_t(ComputeMaterialStateKey(shader.GetShaderImpl()->statePropertyList, &m_Material, &GetDefaultPassContext().m_Properties));
            pass->state.AddCacheEntry(key, &m_Material, &GetDefaultPassContext().m_Properties);
            pass->ApplyPass(key, &m_Material, m_Context, &shader, nullptr);
            DrawTriangles(ClipSpaceQuad());
            const std::vector<uint8_t> pixel = ReadBackRGBA(1, 1);
            return ColorRGBA32(pixel[0], pixel[1], pixel[2], pixel[3]);
        }

        void ExpectColor(const ColorRGBA32& want, const ColorRGBA32& got, const std::string& what)
        {
            // The match is exact, with no tolerance, which works because all texels of an element
            // are equal. The channels are cast to int for the message, since a uint8_t would print
            // as a character.
            EXPECT_TRUE(want.r == got.r && want.g == got.g && want.b == got.b && want.a == got.a)
                << what << ": " << int(got.r) << " " << int(got.g) << " " << int(got.b) << " " << int(got.a) << ", want " << int(want.r) << " " << int(want.g)
                << " " << int(want.b) << " " << int(want.a);
        }

        // The three kinds ES 3.0 has, each element sampled.
        void SampleTheES30Kinds()
        {
            // No definition here is streamed, so the pixels stay inside the objects and nothing is
            // appended to this writer.
            Texture2DWriter resources("");
            std::string error;
            TextureKindDef def;
            def.filterMode = 0;
            def.name = "cube";
            // The height stays 0 because a cube map takes its face size from the width alone.
            def.width = 2;
            Texture* cube = WriteAndLoad(AddCubemap(resources, def, ElementPixels(6, 4), &error));
            ASSERT_NE(nullptr, cube) << error;
            Shader* cubeShader = LoadSampler(SamplingShaders::kCube);
            ASSERT_NE(nullptr, cubeShader);
            // The order is the writer's face order, so directions[face] must hit the element with
            // the same index.
            const Vector4f directions[6] = { Vector4f(1, 0, 0, 0), Vector4f(-1, 0, 0, 0), Vector4f(0, 1, 0, 0),
                                             Vector4f(0, -1, 0, 0), Vector4f(0, 0, 1, 0), Vector4f(0, 0, -1, 0) };
            for (int face = 0; face < 6; ++face)
                ExpectColor(ElementColor(face), Sample(*cubeShader, *cube, 4, directions[face]), "cube face " + std::to_string(face));

            // The definition is reused: width 2 and the filter mode carry over, while height and
            // depth now count. 2 x 2 x 4 texels of four bytes make 64 bytes, the size of
            // ElementPixels(4, 4).
            def.name = "volume";
            def.height = 2;
            def.depth = 4;
            Texture* volume = WriteAndLoad(AddTexture3D(resources, def, ElementPixels(4, 4), &error));
            ASSERT_NE(nullptr, volume) << error;
            Shader* volumeShader = LoadSampler(SamplingShaders::kVolume);
            ASSERT_NE(nullptr, volumeShader);
            // Depth is normalized for a volume, so each sample aims at the middle of its slice:
            // 0.125, 0.375, 0.625 and 0.875. A depth of slice / 4 would fall on the border between
            // two slices.
            for (int slice = 0; slice < 4; ++slice)
                ExpectColor(ElementColor(slice), Sample(*volumeShader, *volume, 3, Vector4f(0.5f, 0.5f, (float(slice) + 0.5f) / 4.0f, 0)),
                            "volume slice " + std::to_string(slice));

            // Only the name changes: the same 2 x 2 x 4 layout now means four slices.
            def.name = "array";
            Texture* array = WriteAndLoad(AddTexture2DArray(resources, def, ElementPixels(4, 4), &error));
            ASSERT_NE(nullptr, array) << error;
            Shader* arrayShader = LoadSampler(SamplingShaders::kArray);
            ASSERT_NE(nullptr, arrayShader);
            // Unlike a volume's depth, an array's third coordinate is the slice number itself, so
            // it is neither divided nor moved by a half.
            for (int slice = 0; slice < 4; ++slice)
                ExpectColor(ElementColor(slice), Sample(*arrayShader, *array, 5, Vector4f(0.5f, 0.5f, float(slice), 0)), "array slice " + std::to_string(slice));
        }

        // Ids of the loaded textures, destroyed in TearDown; the list's length also names the next
        // level file.
        std::vector<int32_t> m_Loaded;
        // Shaders destroyed in TearDown. One loaded without LoadSampler has to be added by hand.
        std::vector<Shader*> m_Samplers;
    };
}

using TextureKindDrawTesting::TextureKindDrawGLESTests;

TEST_F(TextureKindDrawGLESTests, AtES30EachElementSamplesItsColourAndACubeArrayDoesNotUpload)
{
    ASSERT_TRUE(GetGraphicsCaps().has3DTextures && GetGraphicsCaps().has2DArrayTextures);
    // The rest of the test is about a device without cube arrays, so a device that has them must
    // fail here.
    ASSERT_FALSE(GetGraphicsCaps().hasCubeArrayTextures);
    SampleTheES30Kinds();

    Texture2DWriter resources("");
    std::string error;
    TextureKindDef def;
    def.name = "cubes";
    def.width = 2;
    // Depth counts cubes, not faces: two cubes have 12 faces, and 12 * 4 texels * 4 bytes = 192
    // bytes.
    def.depth = 2;
    Texture* cubes = WriteAndLoad(AddCubemapArray(resources, def, TextureKindDrawTesting::ElementPixels(12, 4), &error));
    ASSERT_NE(nullptr, cubes) << error;
    // The texture object itself still loads; only its device side must be absent. That may show as
    // no map entry at all or as an entry whose name is 0, a name glGenTextures never returns.
    const TextureGLES* entry = m_Device->GetTextureIdMap().GetEntry(uint32_t(cubes->GetTextureID()));
    EXPECT_TRUE(entry == nullptr || entry->name == 0) << "a cube-map array uploaded at ES 3.0";
}

// The hidden array-slice blit draws the slice "_ArraySliceIndex" names over its quad.
TEST_F(TextureKindDrawGLESTests, TheArraySliceBlitDrawsTheSliceItIsGiven)
{
    Texture2DWriter resources("");
    std::string error;
    TextureKindDef def;
    def.filterMode = 0;
    def.name = "array";
    def.width = 2;
    def.height = 2;
    def.depth = 4;
    Texture* array = WriteAndLoad(AddTexture2DArray(resources, def, TextureKindDrawTesting::ElementPixels(4, 4), &error));
    ASSERT_NE(nullptr, array) << error;
    Shader* shader = WriteAndLoadShader(DescribeBlitTexArraySliceShader(), m_Scratch, m_Manager, "blitslice.assets");
    ASSERT_NE(nullptr, shader);
    // This shader does not come through LoadSampler, so it is registered and built here.
    m_Samplers.push_back(shader);
    shader->EnsureBuilt();
    ASSERT_TRUE(shader->IsSupported());
    ShaderPass* pass = shader->GetShaderImpl()->subShaders[0]->passes[0];
    for (int slice = 0; slice < 4; ++slice)
    {
        BeginTarget(1, 1);
        m_Material.SetTextureById(GetPropertyId("_MainTex"), int32_t(array->GetTextureID()), 5, 0);
        // Scale 1 and offset 0 leave the quad's texture coordinates as they are.
        m_Material.SetVector(GetPropertyId("_MainTex_ST"), Vector4f(1, 1, 0, 0), 0);
        m_Material.SetFloat(GetPropertyId("_ArraySliceIndex"), 0, float(slice));
        // Computed again for each slice, after the material's properties have changed.
        const int32_t key = int32_t(ComputeMaterialStateKey(shader->GetShaderImpl()->statePropertyList, &m_Material, &GetDefaultPassContext().m_Properties));
        pass->state.AddCacheEntry(key, &m_Material, &GetDefaultPassContext().m_Properties);
        // A negative result means that the pass was not applied; stopping here keeps that apart
        // from a wrong colour.
        ASSERT_LE(0, pass->ApplyPass(key, &m_Material, m_Context, shader, nullptr));
        DrawTriangles(ClipSpaceQuad());
        const std::vector<uint8_t> pixel = ReadBackRGBA(1, 1);
        ExpectColor(TextureKindDrawTesting::ElementColor(slice), ColorRGBA32(pixel[0], pixel[1], pixel[2], pixel[3]), "slice " + std::to_string(slice));
    }
}

TEST_F(TextureKindDrawGLESTests, AtES32EachCubeOfACubeArraySamplesItsFaces)
{
    // The restart comes before any texture or shader is loaded, so everything below is created on
    // the new device.
    RestartDevice(GfxRenderingAPI::kNone);
    // A fatal assertion inside a helper returns only from that helper, so the test has to ask
    // whether one fired.
    ASSERT_FALSE(HasFatalFailure());
    // The context depends on the host's driver, so a missing capability skips the test and does
    // not fail it.
    if (!GetGraphicsCaps().hasCubeArrayTextures)
        GTEST_SKIP() << "this context has no cube-map arrays";
    SampleTheES30Kinds();

    Texture2DWriter resources("");
    std::string error;
    TextureKindDef def;
    def.name = "cubes";
    def.width = 2;
    def.depth = 2;
    def.filterMode = 0;
    Texture* cubes = WriteAndLoad(AddCubemapArray(resources, def, TextureKindDrawTesting::ElementPixels(12, 4), &error));
    ASSERT_NE(nullptr, cubes) << error;
    Shader* shader = LoadSampler(SamplingShaders::kCubes);
    ASSERT_NE(nullptr, shader);
    ASSERT_TRUE(shader->IsSupported());
    const Vector4f directions[6] = { Vector4f(1, 0, 0, 0), Vector4f(-1, 0, 0, 0), Vector4f(0, 1, 0, 0),
                                     Vector4f(0, -1, 0, 0), Vector4f(0, 0, 1, 0), Vector4f(0, 0, -1, 0) };
    for (int cube = 0; cube < 2; ++cube)
        for (int face = 0; face < 6; ++face)
        {
            // A copy, so that writing the cube's index into w leaves the shared direction alone.
            // Faces are numbered through all the cubes: cube 1, face 2 is element 1 * 6 + 2 = 8,
            // whose colour is 70, 16, 208.
            Vector4f coord = directions[face];
            coord.w = float(cube);
            ExpectColor(TextureKindDrawTesting::ElementColor(cube * 6 + face), Sample(*shader, *cubes, 6, coord),
                        "cube " + std::to_string(cube) + " face " + std::to_string(face));
        }
}
