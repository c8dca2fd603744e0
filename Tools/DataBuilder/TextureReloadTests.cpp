// Textures reloaded from their files: a non-readable 2-D texture (inline and streamed) and a
// non-readable cube map, written by the data builder and loaded by the persistent manager, are
// unloaded from the device and uploaded again: each reads its file and gives the device the
// same pixels, with the sampler settings it had at run time.
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Texture/Cubemap.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"
#include "Tools/DataBuilder/DataBuilderTestSupport.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"
#include "Tools/DataBuilder/Texture2DWriter.h"
#include "Tools/DataBuilder/TextureKindWriters.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

// Named, not anonymous: the writer tests are compiled together.
namespace TextureReloadTesting
{
    // Keeps the bytes of the last 2-D and cube upload.
    class CapturingDevice : public RecordingGfxDevice
    {
    public:
        void UploadTexture2D(TextureID texture, int dimension, const void* data, size_t size, int width, int height, int format, int mipCount, uint32_t flags,
                             int colorSpace) override
        {
            // The base class records the call, which the test counts later. The bytes are copied
            // because the caller's buffer may be gone once the upload returns.
            RecordingGfxDevice::UploadTexture2D(texture, dimension, data, size, width, height, format, mipCount, flags, colorSpace);
            last2D.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        }
        void UploadTextureCube(TextureID texture, const void* data, size_t size, size_t faceDataSize, int faceSize, int format, int mipCount, uint32_t flags) override
        {
            RecordingGfxDevice::UploadTextureCube(texture, data, size, faceDataSize, faceSize, format, mipCount, flags);
            // The size spans all six faces, so the copy can be compared with the whole block given
            // to AddCubemap.
            lastCube.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        }
        // Each holds only the latest upload of its kind; the test clears both before every reload
        // so that old bytes cannot pass for new ones.
        std::vector<uint8_t> last2D, lastCube;
    };

    class TextureReloadTests : public PersistentFileTest
    {
    protected:
        void SetUp() override
        {
            PersistentFileTest::SetUp();
            // Installed after the base set-up and before any texture is loaded, so that all
            // uploads reach the capturing device.
            SetGfxDevice(&m_Device);
        }
        void TearDown() override
        {
            // The textures are destroyed while the device is still installed. Only then is the
            // global pointer cleared, because the device is a member and must not stay installed
            // after the fixture is gone.
            for (int32_t id : m_Loaded)
                Object::DestroyObject(Object::IDToPointer(id));
            SetGfxDevice(nullptr);
            PersistentFileTest::TearDown();
        }
        // Ends the life of the textures passed in and returns the loaded ones in the same order,
        // with null for any that failed to load.
        std::vector<Texture*> WriteAndLoad(Texture2DWriter& resources, const std::vector<Texture*>& written, const std::string& resourcePath)
        {
            // The resource file must be on disk before the load, since streamed pixels are read
            // from it.
            if (resources.HasResourceBytes())
            {
                EXPECT_TRUE(resources.WriteResourceFile(resourcePath.c_str()));
            }
            SerializedFileWriter writer(m_Scratch.Path().c_str());
            for (Texture* texture : written)
                writer.AddObject(*texture);
            dynamic_array<uint8_t> bytes(kMemSerialization);
            EXPECT_TRUE(writer.Write(bytes));
            m_Scratch.Write("level0", std::string(bytes.begin(), bytes.end()));
            for (Texture* texture : written)
                Object::DestroyObject(texture);
            std::vector<int32_t> ids(written.size());
            const std::string level = (m_Scratch / "level0").c_str();
            // Joined before ids and level are used again, because the lambda holds them by
            // reference.
            std::thread loader([&] { m_Manager.LoadFileCompletely(level.c_str(), nullptr, ids.data(), -1, 0, 0); });
            loader.join();
            m_Manager.IntegrateAllQueuedObjects();
            std::vector<Texture*> loaded;
            for (int32_t id : ids)
            {
                // Recorded by id, so TearDown destroys these even when an assertion ends the test
                // early.
                m_Loaded.push_back(id);
                loaded.push_back(dynamic_cast<Texture*>(Object::IDToPointer(id)));
            }
            return loaded;
        }

        CapturingDevice m_Device;
        std::vector<int32_t> m_Loaded;
    };

    std::vector<uint8_t> Pattern(size_t size, int seed)
    {
        std::vector<uint8_t> bytes(size);
        // The seed shifts every byte, so the 2-D textures, which have equal sizes, still differ:
        // with seed 1 the bytes start 1, 6, 11 and with seed 2 they start 2, 7, 12. A texture that
        // read the other's pixels would be caught.
        for (size_t i = 0; i < size; ++i)
            bytes[i] = uint8_t(i * 5 + seed);
        return bytes;
    }
}

using namespace TextureReloadTesting;

TEST_F(TextureReloadTests, UnloadedTexturesReadTheirFileAgainWithTheirSamplerSettings)
{
    const std::string resourcePath = (m_Scratch / "level0.resS").c_str();
    Texture2DWriter resources(resourcePath.c_str());
    std::string error;
    Texture2DDef flat;
    flat.name = "inline";
    flat.width = flat.height = 4;
    // Set for both 2-D textures, while the cube keeps its default wrap; the last check in the loop
    // tells the two apart.
    flat.wrapMode = TextureSettings::kWrapRepeat;
    // 4 x 4 texels of four bytes are 64 bytes.
    const std::vector<uint8_t> inlinePixels = Pattern(64, 1);
    Texture* inlineTexture = resources.AddTexture(flat, inlinePixels, &error);
    ASSERT_NE(nullptr, inlineTexture) << error;
    // The same definition serves again: only the name and the streaming flag change.
    flat.name = "streamed";
    flat.streamed = true;
    const std::vector<uint8_t> streamedPixels = Pattern(64, 2);
    Texture* streamedTexture = resources.AddTexture(flat, streamedPixels, &error);
    ASSERT_NE(nullptr, streamedTexture) << error;
    TextureKindDef cubeDef;
    cubeDef.name = "cube";
    cubeDef.width = 2;
    // Six faces of 2 x 2 texels at 16 bytes each.
    const std::vector<uint8_t> cubePixels = Pattern(6 * 16, 3);
    Texture* cube = AddCubemap(resources, cubeDef, cubePixels, &error);
    ASSERT_NE(nullptr, cube) << error;

    TestLogCapture log;
    const std::vector<Texture*> loaded = WriteAndLoad(resources, {inlineTexture, streamedTexture, cube}, resourcePath);
    ASSERT_EQ(3u, loaded.size());
    // Same order as the list given to WriteAndLoad, so index i pairs a loaded texture with its
    // source pixels.
    const std::vector<uint8_t>* expected[3] = {&inlinePixels, &streamedPixels, &cubePixels};
    for (size_t i = 0; i < loaded.size(); ++i)
    {
        SCOPED_TRACE(i);
        Texture* texture = loaded[i];
        ASSERT_NE(nullptr, texture);
        ASSERT_FALSE(texture->IsReadable());
        // With no pixels left in memory, the upload further down can only get them from the file.
        ASSERT_EQ(nullptr, static_cast<Texture2D*>(texture)->GetSharedTextureData()) << "the CPU copy goes after the upload";
        EXPECT_TRUE(texture->CanReload());
        // A run-time change the file does not hold.
        texture->SetFilterModeInternal(TextureSettings::kFilterPoint);
        texture->UnloadFromGfxDevice(false);
        // Loading has already uploaded each texture once, so the record is emptied to make the
        // count below cover the reload alone.
        m_Device.ClearCalls();
        m_Device.last2D.clear();
        m_Device.lastCube.clear();
        texture->UploadToGfxDevice();
        const bool isCube = texture->GetDimension() == 4;
        // Exactly one upload, of the texture's own kind.
        EXPECT_EQ(1, m_Device.Count(isCube ? "UploadTextureCube" : "UploadTexture2D"));
        // Compares the whole upload, so a partial read or a wrong offset into the resource file
        // would show.
        EXPECT_EQ(*expected[i], isCube ? m_Device.lastCube : m_Device.last2D);
        EXPECT_EQ(TextureSettings::kFilterPoint, texture->GetSettings().m_FilterMode);
        EXPECT_EQ(isCube ? TextureSettings::kWrapClamp : TextureSettings::kWrapRepeat, texture->GetSettings().m_WrapU);
    }
    // Covers the load and the single reloads; the bulk reload below comes after this check.
    ExpectNothingLogged(log);

    // Every texture at once, as the device's resource reload asks.
    m_Device.ClearCalls();
    // The originals were destroyed in WriteAndLoad, so the loaded textures alone remain: two 2-D
    // uploads and one cube upload are expected.
    Texture::ReloadAllTextures(true, true, false);
    EXPECT_EQ(2, m_Device.Count("UploadTexture2D"));
    EXPECT_EQ(1, m_Device.Count("UploadTextureCube"));
}
