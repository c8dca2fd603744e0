// Player pictures against loopback servers: PNG and JPEG images (written by libpng and
// libjpeg-turbo) loaded into the download's texture, the placeholders after a network failure
// and after a body that is no image, the callback once or never (none given, the behaviour
// stopped), and the cache keeping the first texture of a key.
#include "Scripts/Game/Shell/TextureCache.h"

#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Engine/ImageConversion/ImageConversion.h"
#include "Scripts/Engine/WebRequestWWW/WWW.h"
#include "Scripts/Game/GameNames.h"
#include "Modules/TrelmWebRequest/Public/TrelmWebRequestManager.h"
#include "Scripts/Game/Shell/WebTestSupport.h"
#include "TestSupport/Web/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <png.h>

#include <memory>

namespace TextureCacheTest
{
using namespace GameTest;
using Game::TextureCache;
using Game::TextureDownloader;

// width x height, the left half red and the right half blue, opaque; by libpng.
std::string Png(int width, int height)
{
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
            p[0] = x < width / 2 ? 255 : 0;
            p[2] = x < width / 2 ? 0 : 255;
            p[3] = 255;
        }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr));
    std::string bytes(size, '\0');
    EXPECT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr));
    bytes.resize(size);
    return bytes;
}

// A green width x height JPEG (the engine's encoder over libjpeg-turbo).
std::string Jpeg(int width, int height)
{
    TE::Texture2D* texture = TE::Texture2D::New(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            texture->SetPixel(x, y, TE::Color{0.0f, 1.0f, 0.0f, 1.0f});
    texture->Apply();
    Tarnix::ArrayOf<uint8_t>* bytes = TE::ImageConversion::EncodeToJPG(texture);
    EXPECT_NE(nullptr, bytes);
    return bytes == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(bytes->Data()), bytes->GetLength());
}

class TextureCacheTests : public WebFixture
{
protected:
    void SetUp() override
    {
        WebFixture::SetUp();
        WebRecorder::Clear();
        holder = NewObject("Pictures");
        downloader = holder->AddComponent<TextureDownloader>();
    }
    void TearDown() override
    {
        WebRecorder::Clear();
        WebFixture::TearDown();
    }
    static TextureDownloader::Callback* Keep()
    {
        return static_cast<TextureDownloader::Callback*>(
            NewDelegate(TextureDownloader::Callback::StaticClass(), WebRecorder::StaticClass()->NewObject(), WebRecorder::StaticClass(), "OnTexture", 1));
    }
    void Download(const std::string& url, TextureDownloader::Callback* callback)
    {
        downloader->StartCoroutine(TextureDownloader::Download(Text(url.c_str()), callback));
    }

    TE::GameObject* holder = nullptr;
    TextureDownloader* downloader = nullptr;
};

TEST_F(TextureCacheTests, ImagesReplaceThePlaceholderAndCallBackOnce)
{
    LoopbackHttpServer server({Answer(200, Png(64, 32), "image/png"), Answer(200, Jpeg(16, 8), "image/jpeg")});
    Download(Url(server, "/a.png"), Keep());
    ASSERT_TRUE(RunUntil([] { return WebRecorder::Count() > 0; }));
    TE::Texture2D* png = WebRecorder::At(0);
    EXPECT_EQ(64, png->GetWidth());
    EXPECT_EQ(32, png->GetHeight());
    const TE::Color left = png->GetPixelBilinear(0.25f, 0.5f), right = png->GetPixelBilinear(0.75f, 0.5f);
    EXPECT_FLOAT_EQ(1.0f, left.r);
    EXPECT_FLOAT_EQ(0.0f, left.b);
    EXPECT_FLOAT_EQ(0.0f, right.r);
    EXPECT_FLOAT_EQ(1.0f, right.b);

    Download(Url(server, "/b.jpg"), Keep());
    ASSERT_TRUE(RunUntil([] { return WebRecorder::Count() == 2; }));
    TE::Texture2D* jpeg = WebRecorder::At(1);
    EXPECT_NE(png, jpeg) << "a new texture per download";
    EXPECT_EQ(16, jpeg->GetWidth());
    EXPECT_EQ(8, jpeg->GetHeight());
    EXPECT_GT(jpeg->GetPixelBilinear(0.5f, 0.5f).g, 0.9f);
    RunFrames(3);
    EXPECT_EQ(2, WebRecorder::Count()) << "once each";
    EXPECT_EQ(std::vector<std::string>{}, Errors());
}

TEST_F(TextureCacheTests, ANetworkFailureKeepsThePlaceholderAndTheEngineLogsIt)
{
    std::string url;
    {
        LoopbackHttpServer gone({Answer(200, "x")});
        url = Url(gone, "/p.png");
    }
    Download(url, Keep());
    ASSERT_TRUE(RunUntil([] { return WebRecorder::Count() > 0; }));
    TE::Texture2D* texture = WebRecorder::At(0);
    EXPECT_EQ(GameNames::kPictureSize, texture->GetWidth());
    EXPECT_EQ(GameNames::kPictureSize, texture->GetHeight());
    EXPECT_EQ(GameNames::kPictureFormat, static_cast<int>(texture->GetFormat()));
    const std::vector<std::string> errors = Errors();
    ASSERT_EQ(1u, errors.size());
    EXPECT_NE(std::string::npos, errors[0].find("the download failed")) << errors[0];
}

TEST_F(TextureCacheTests, ABodyThatIsNoImageGivesTheEnginesPlaceholder)
{
    // A 404's page and a corrupt image are bodies: the decoder's 8 x 8 placeholder replaces the
    // download's texture, and nothing is logged.
    std::string corrupt = Png(8, 8);
    corrupt.resize(corrupt.size() / 2);
    LoopbackHttpServer server({Answer(404, "<html>not found</html>", "text/html"), Answer(200, corrupt, "image/png")});
    Download(Url(server, "/missing.png"), Keep());
    Download(Url(server, "/corrupt.png"), Keep());
    ASSERT_TRUE(RunUntil([] { return WebRecorder::Count() == 2; }));
    for (int32_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(8, WebRecorder::At(i)->GetWidth()) << i;
        EXPECT_EQ(8, WebRecorder::At(i)->GetHeight()) << i;
    }
    EXPECT_EQ(std::vector<std::string>{}, Errors());
}

TEST_F(TextureCacheTests, WithoutACallbackOrWithTheBehaviourStoppedNothingIsCalled)
{
    LoopbackHttpServer server({Answer(200, Png(4, 4), "image/png")});
    Download(Url(server, "/quiet.png"), nullptr);
    // The quiet routine ends (and lets its download go) before its object is deactivated below.
    ASSERT_TRUE(RunUntil([&] { return server.Connections() == 1 && GetTrelmWebRequestManager().GetRequestCount() == 0; }));

    Tarnix::IEnumerator* off = TextureDownloader::Download(Text(Url(server, "/off.png").c_str()), Keep());
    downloader->StartCoroutine(off);
    holder->SetActive(false);
    TE::GameObject* other = NewObject("Destroyed");
    Tarnix::IEnumerator* gone = TextureDownloader::Download(Text(Url(server, "/gone.png").c_str()), Keep());
    other->AddComponent<TextureDownloader>()->StartCoroutine(gone);
    TE::Object::DestroyImmediate(other);
    ASSERT_TRUE(RunUntil([&] { return server.Connections() == 3; }));
    RunFrames(10);
    EXPECT_EQ(0, WebRecorder::Count());
    // The stopped routines' downloads would go at collection; here, now.
    for (Tarnix::IEnumerator* routine : {off, gone})
        reinterpret_cast<Game::TextureDownloadRoutine*>(routine)->download->Dispose();
    EXPECT_EQ(std::vector<std::string>{}, Errors());
}

TEST_F(TextureCacheTests, TheRoutineCannotBeReset)
{
    Tarnix::IEnumerator* routine = TextureDownloader::Download(Text("http://127.0.0.1:1/x"), nullptr);
    auto* object = reinterpret_cast<Game::TextureDownloadRoutine*>(routine);
    EXPECT_EQ(0u, Raised([object] { object->Reset(); }).find("System.NotSupportedException"));
}

TEST_F(TextureCacheTests, TheCacheKeepsTheFirstTextureOfAKey)
{
    EXPECT_EQ(nullptr, TextureCache::Find(Text("never-added")));
    TE::Texture2D* first = TE::Texture2D::New(2, 2);
    TE::Texture2D* second = TE::Texture2D::New(2, 2);
    TextureCache::Add(Text("player-7"), first);
    TextureCache::Add(Text("player-7"), second);
    ASSERT_NE(nullptr, TextureCache::Find(Text("player-7")));
    EXPECT_EQ(first, TextureCache::Find(Text("player-7"))->texture);
    EXPECT_EQ(nullptr, TextureCache::Find(Text("PLAYER-7"))) << "ordinal";
    TextureCache::Add(nullptr, second);
    EXPECT_EQ(second, TextureCache::Find(nullptr)->texture) << "a null key is a key";

    // A pair of one key (which Add never makes) raises.
    auto* copy = static_cast<Game::CachedTexture*>(Game::CachedTexture::StaticClass()->NewObject());
    Tarnix::Collector::StoreReference(&copy->key, Text("player-7"));
    TextureCache::s_Entries->Add(copy);
    EXPECT_EQ(0u, Raised([] { TextureCache::Find(Text("player-7")); }).find("System.InvalidOperationException"));
    TextureCache::s_Entries->RemoveAt(TextureCache::s_Entries->Count() - 1);
}
} // namespace TextureCacheTest
