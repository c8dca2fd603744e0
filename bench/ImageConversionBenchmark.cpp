// Image files of a 1024 x 1024 RGBA texture, the image conversion module beside the libraries
// it wraps, on the same pixels in the same program:
//   EncodePNG  EncodeTo PNG (libpng, compression level 1) / libpng's simplified API writing the
//              same pixels to memory (its fast flag: the simplified API sets no level)
//   EncodeJPG  EncodeTo JPEG at quality 75 (libjpeg 62 interface) / TurboJPEG's compressor
//              (4:2:0, quality 75) on the RGBA pixels
//   LoadPNG    LoadImage of the module's PNG / libpng's simplified API reading it as RGBA
//   LoadJPG    LoadImage of the module's JPEG / TurboJPEG's decompressor into RGB
// The ratios are the module's overhead: conversions, the per-row calls and the texture's storage.

#include "Modules/ImageConversion/ImageConversion.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/Texture2D.h"

#include <benchmark/benchmark.h>

#include <png.h>
#include <turbojpeg.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
    // Times four image operations twice over, once through EncodeTo or LoadImage and once through
    // the codec library directly. Get builds one shared fixture on its first call: the source
    // texture, a texture to load into, and a PNG and a JPEG that EncodeTo makes from the source.
    // The encoders read the source texture's pixels and the loaders decode the stored bytes, so
    // both sides of a pair start from the same input. The benchmarks fetch the fixture before
    // their timed loop, which keeps its setup out of the figures.
    constexpr int kSize = 1024;

    struct Fixture
    {
        Texture2D* texture = nullptr;
        Texture2D* target = nullptr;
        std::vector<uint8_t> png;
        std::vector<uint8_t> jpg;
    };

    // Smooth gradients with some texture, so both codecs do real work.
    Fixture& Get()
    {
        static Fixture fixture;
        // A non-null texture marks the fixture as built, so later calls return at once.
        if (fixture.texture != nullptr)
            return fixture;
        // The class has to be registered before CreateObjectFromCode can make a Texture2D below.
        StartObjectModel([] { Texture2D::RegisterClass(); });
        fixture.texture = CreateObjectFromCode<Texture2D>();
        fixture.texture->InitTexture(kSize, kSize, kTexFormatRGBA8, 0, 1, 1, nullptr);
        uint8_t* pixels = fixture.texture->GetSharedTextureData()->GetData();
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
            {
                uint8_t* p = pixels + (size_t(y) * kSize + x) * 4;
                // Dividing by 4 spreads 0 to 1023 over the whole byte: x = 1023 gives 255. Blue is
                // the fine pattern, 0 to 63: x = 5, y = 3 gives 6.
                p[0] = uint8_t(x / 4);
                p[1] = uint8_t(y / 4);
                p[2] = uint8_t((x ^ y) & 0x3F);
                p[3] = 255;
            }
        fixture.target = CreateObjectFromCode<Texture2D>();
        // The load target starts at 4 x 4, not at the image's size, and the same object serves
        // both load benchmarks.
        fixture.target->InitTexture(4, 4, kTexFormatRGBA8, 0, 1, 1, nullptr);
        dynamic_array<uint8_t> bytes;
        EncodeTo(*fixture.texture, bytes, kTextureEncodePNG, 0);
        fixture.png.assign(bytes.begin(), bytes.end());
        // The PNG bytes are already copied out, so the array can be emptied and used again for the
        // JPEG.
        bytes.clear();
        EncodeTo(*fixture.texture, bytes, kTextureEncodeJPG, 75);
        fixture.jpg.assign(bytes.begin(), bytes.end());
        return fixture;
    }

    // Goes through Get, so the first caller builds the fixture. The pointer is into the texture's
    // own storage, not a copy.
    const uint8_t* Pixels() { return Get().texture->GetSharedTextureData()->GetData(); }

    void EncodePngProject(benchmark::State& state)
    {
        Fixture& fixture = Get();
        for (auto _ : state)
        {
            // A new array each pass, so growing and freeing the output is part of the time.
            dynamic_array<uint8_t> bytes;
            benchmark::DoNotOptimize(EncodeTo(*fixture.texture, bytes, kTextureEncodePNG, 0));
        }
    }

    void EncodePngPeer(benchmark::State& state)
    {
        const uint8_t* pixels = Pixels();
        // Five bytes a pixel is 5,242,880, against 4,194,304 of raw RGBA, which leaves room for
        // row filter bytes and chunk headers even if nothing compresses.
        std::vector<uint8_t> out(size_t(kSize) * kSize * 5);
        for (auto _ : state)
        {
            png_image image;
            // libpng needs the control structure zeroed, with its version set, before the first
            // call on it.
            std::memset(&image, 0, sizeof(image));
            image.version = PNG_IMAGE_VERSION;
            image.width = kSize;
            image.height = kSize;
            image.format = PNG_FORMAT_RGBA;
            image.flags = PNG_IMAGE_FLAG_FAST;
            // Capacity going in, bytes written coming out. Set again each pass, or the next write
            // would be limited to the last file's length.
            png_alloc_size_t size = out.size();
            // The negative row stride tells libpng that the rows are stored bottom-up; the pointer
            // is still the start of the buffer.
            benchmark::DoNotOptimize(png_image_write_to_memory(&image, out.data(), &size, 0, pixels, -kSize * 4, nullptr));
        }
    }

    void EncodeJpgProject(benchmark::State& state)
    {
        Fixture& fixture = Get();
        for (auto _ : state)
        {
            dynamic_array<uint8_t> bytes;
            benchmark::DoNotOptimize(EncodeTo(*fixture.texture, bytes, kTextureEncodeJPG, 75));
        }
    }

    void EncodeJpgPeer(benchmark::State& state)
    {
        const uint8_t* pixels = Pixels();
        // One handle serves all passes, so creating and destroying it is not timed.
        tjhandle handle = tjInitCompress();
        for (auto _ : state)
        {
            // A null pointer makes TurboJPEG allocate the output itself, so each pass has to
            // release it with tjFree.
            unsigned char* out = nullptr;
            unsigned long size = 0;
            benchmark::DoNotOptimize(tjCompress2(handle, pixels, kSize, kSize * 4, kSize, TJPF_RGBA, &out, &size, TJSAMP_420, 75, TJFLAG_BOTTOMUP));
            tjFree(out);
        }
        tjDestroy(handle);
    }

    void LoadPngProject(benchmark::State& state)
    {
        Fixture& fixture = Get();
        for (auto _ : state)
            benchmark::DoNotOptimize(LoadImage(*fixture.target, fixture.png.data(), fixture.png.size(), false, false));
    }

    void LoadPngPeer(benchmark::State& state)
    {
        Fixture& fixture = Get();
        std::vector<uint8_t> out(size_t(kSize) * kSize * 4);
        for (auto _ : state)
        {
            png_image image;
            std::memset(&image, 0, sizeof(image));
            image.version = PNG_IMAGE_VERSION;
            png_image_begin_read_from_memory(&image, fixture.png.data(), fixture.png.size());
            // Set after the header is read, because that call fills in the file's own format; this
            // one chooses the output layout. The finishing call also releases the read state.
            image.format = PNG_FORMAT_RGBA;
            benchmark::DoNotOptimize(png_image_finish_read(&image, nullptr, out.data(), -kSize * 4, nullptr));
        }
    }

    void LoadJpgProject(benchmark::State& state)
    {
        Fixture& fixture = Get();
        for (auto _ : state)
            benchmark::DoNotOptimize(LoadImage(*fixture.target, fixture.jpg.data(), fixture.jpg.size(), false, false));
    }

    void LoadJpgPeer(benchmark::State& state)
    {
        Fixture& fixture = Get();
        // Three bytes a pixel, as JPEG carries no alpha; the pitch passed below is the matching
        // 3,072 bytes.
        std::vector<uint8_t> out(size_t(kSize) * kSize * 3);
        tjhandle handle = tjInitDecompress();
        for (auto _ : state)
            benchmark::DoNotOptimize(tjDecompress2(handle, fixture.jpg.data(), fixture.jpg.size(), out.data(), kSize, kSize * 3, kSize, TJPF_RGB, TJFLAG_BOTTOMUP));
        tjDestroy(handle);
    }
}

// The part of the name before the slash is shared by the two sides of a comparison.
BENCHMARK(EncodePngProject)->Name("EncodePNG/project")->Unit(benchmark::kMillisecond);
BENCHMARK(EncodePngPeer)->Name("EncodePNG/peer-libpng")->Unit(benchmark::kMillisecond);
BENCHMARK(EncodeJpgProject)->Name("EncodeJPG/project")->Unit(benchmark::kMillisecond);
BENCHMARK(EncodeJpgPeer)->Name("EncodeJPG/peer-turbojpeg")->Unit(benchmark::kMillisecond);
BENCHMARK(LoadPngProject)->Name("LoadPNG/project")->Unit(benchmark::kMillisecond);
BENCHMARK(LoadPngPeer)->Name("LoadPNG/peer-libpng")->Unit(benchmark::kMillisecond);
BENCHMARK(LoadJpgProject)->Name("LoadJPG/project")->Unit(benchmark::kMillisecond);
BENCHMARK(LoadJpgPeer)->Name("LoadJPG/peer-turbojpeg")->Unit(benchmark::kMillisecond);
