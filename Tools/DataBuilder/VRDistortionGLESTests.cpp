// The VR eye-texture mirror on the OpenGL ES device (the host's driver, a pbuffer context) with
// the builder's blit and distortion shaders: eyes cleared red and blue, mirrored by each mode
// into a target, read back and compared pixel by pixel with the picture FitRectangles computes;
// the lens-distortion pass through a plug-in's barrel grid, compared with the barrel's inverse;
// the resolve, copies and clears of the eye textures; and a plug-in grid that is refused or a
// plug-in call that destroys the manager.
#include "Modules/VR/VRDevice.h"
#include "Modules/VR/VRDeviceRecords.h"
#include "Modules/VR/VREyeTextureManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Rendering/Cameras/ImageFilters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/VertexFormat.h"
#include "Runtime/Graphics/RenderTexture/RenderTargetActivation.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/Texture2DPixelAccess.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/RectInt.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GLDraw/GLESDrawFixture.h"
#include "TestSupport/GLDraw/ShaderLoadTestSupport.h"
#include "Platform/EAGL/EAGLCapture.h"
#include "Tools/BoardScene/CapturedPNG.h"
#include "Tools/DataBuilder/ShaderWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
    // The side of one eye in pixels. The mirror target is 2 * kEye wide and kEye high, so two eyes
    // side by side fill it at one texel per pixel.
    constexpr int kEye = 32;
    // Every channel is 0 or 255, values that survive the trip through floats and 8-bit targets
    // exactly, so pixels can be compared with memcmp. Green marks pixels the mirror left alone,
    // and kClear those that were cleared.
    const uint8_t kRed[4] = {255, 0, 0, 255}, kBlue[4] = {0, 0, 255, 255}, kGreen[4] = {0, 255, 0, 255}, kClear[4] = {0, 0, 0, 0};

    // The plug-in's lenses: p = c + (uv - c) / (1 + k |uv - c|^2) about c = (0.5, 0.5).
    float s_Barrel = 0.0f;
    // The plug-in entry points are plain functions without a user argument, so what they share
    // with the tests lives in statics, which SetUp resets for each test.
    int s_GridCalls = 0;
    // Stays set once a test raises it: GridOf reads it without clearing it.
    bool s_NextGridBad = false;
    // Works once: NewDistortion reports it and clears it, so a test raises it before each draw
    // that should rebuild the meshes.
    bool s_NewDistortion = false;
    // Points at the fixture's owning pointer and not at the manager, so that the plug-in call can
    // empty the owner itself.
    std::unique_ptr<VREyeTextureManager>* s_DestroyInCall = nullptr;

    // Does nothing unless a test has armed it, and disarms itself, so just the first plug-in call
    // after arming destroys the manager.
    void DestroyManager()
    {
        if (s_DestroyInCall == nullptr)
            return;
        (*s_DestroyInCall)->Release();
        s_DestroyInCall->reset();
        s_DestroyInCall = nullptr;
    }

    // Pulls points towards the centre, more strongly the further out they are. With k = 2 the
    // corner (0, 0) has r^2 = 0.5 and a scale of 1 / 2, so it lands on (0.25, 0.25); the middle of
    // the left edge has r^2 = 0.25 and lands on about (0.167, 0.5). With k = 0 nothing moves.
    Vector2f Barrel(float u, float v)
    {
        const float x = u - 0.5f, y = v - 0.5f, s = 1.0f / (1.0f + s_Barrel * (x * x + y * y));
        return Vector2f(0.5f + x * s, 0.5f + y * s);
    }

    // The texture coordinate the barrel moves to p; false when no point of the unit square does.
    bool InverseBarrel(float px, float py, float& u, float& v)
    {
        // Only the distance from the centre changes, so one equation for the radius is solved and
        // the direction kept. For k = 2 and p = (0.25, 0.25), rp^2 is 0.125, d is 0 and r is about
        // 0.707, which leads back to the corner (0, 0).
        const float x = px - 0.5f, y = py - 0.5f, rp = std::sqrt(x * x + y * y);
        // Both cases would divide by zero below, and in both the point maps to itself.
        if (s_Barrel == 0.0f || rp == 0.0f)
        {
            u = px;
            v = py;
            return true;
        }
        // rp = r / (1 + k r^2), the smaller root.
        const float d = 1.0f - 4.0f * s_Barrel * rp * rp;
        // The barrel's radius never exceeds 1 / (2 sqrt(k)), about 0.354 for k = 2. A point
        // further out, such as (0.1, 0.5) with rp = 0.4, gives d = -0.28 and has no source.
        if (d < 0.0f)
            return false;
        // The smaller root belongs to the rising part of the curve, up to r = 1 / sqrt(k). For k =
        // 2 that is 0.707, just the distance of the square's corners, so the whole square lies on
        // it.
        const float r = (1.0f - std::sqrt(d)) / (2.0f * s_Barrel * rp);
        u = 0.5f + x * r / rp;
        v = 0.5f + y * r / rp;
        return true;
    }

    // Fills arrays supplied by the caller: width * height pairs of positions and of texture
    // coordinates, and six indices for each of the (width - 1) * (height - 1) cells. The
    // undistorted grid point becomes the texture coordinate and its barrel image the position.
    bool GridOf(int32_t eye, uint32_t width, uint32_t height, float* positions, float* uvs, int32_t* indices)
    {
        ++s_GridCalls;
        // Runs before the arrays are filled, so the caller gets a complete grid back although its
        // manager is already gone.
        DestroyManager();
        for (uint32_t i = 0; i < height; ++i)
            for (uint32_t j = 0; j < width; ++j)
            {
                const uint32_t k = i * width + j;
                // Dividing by one less than the count puts the last column and row exactly on 1.
                // Both counts have to be at least 2.
                const float u = float(j) / float(width - 1), v = float(i) / float(height - 1);
                const Vector2f p = Barrel(u, v);
                positions[2 * k] = p.x;
                positions[2 * k + 1] = p.y;
                uvs[2 * k] = u;
                uvs[2 * k + 1] = v;
            }
        int32_t* out = indices;
        for (uint32_t i = 1; i < height; ++i)
            for (uint32_t j = 1; j < width; ++j)
            {
                // a is the cell's corner at (i, j), b lies one row below it, c left of b and d
                // left of a. With a width of 40 the first cell has a = 41, b = 1, c = 0 and d =
                // 40, giving the triangles 41, 1, 0 and 0, 40, 41, which share the diagonal from a
                // to c.
                const int32_t a = int32_t(i * width + j), b = a - int32_t(width), c = b - 1, d = a - 1;
                const int32_t cell[6] = {a, b, c, c, d, a};
                memcpy(out, cell, sizeof(cell));
                out += 6;
            }
        // One past the last vertex: 1600 in a 40 x 40 grid, whose vertices end at 1599. Position 7
        // lies in the second cell, so the grid must have at least two.
        if (s_NextGridBad)
            indices[7] = int32_t(width * height);
        (void)eye;
        return true;
    }

    // Says "new" once for each time a test raises the flag; after that the meshes already built
    // may be kept.
    bool NewDistortion(Material*)
    {
        DestroyManager();
        const bool fresh = s_NewDistortion;
        s_NewDistortion = false;
        return fresh;
    }

    // A picture computed on the CPU: four bytes a pixel, and one flag a pixel that is false where
    // rasterization at a border could go either way.
    struct Expected
    {
        std::vector<uint8_t> pixels;
        std::vector<bool> checked;
    };

    class VRDistortionGLESTests : public GLESDrawFixture
    {
    protected:
        void SetUp() override
        {
            InstallDynamicVBO();
            GLESDrawFixture::SetUp();
            // Leaves the mapper and the eyes null, which TearDown has to cope with.
            if (IsSkipped() || HasFatalFailure())
                return;
            m_Mapper = CreateObjectFromCode<ScriptMapper>();
            SetManagerBySlot(ManagerContext::kScriptMapper, m_Mapper);
            const struct
            {
                ShaderDescription (*describe)();
                const char* name;
            } shaders[] = {{&DescribeBlitCopyShader, "Hidden/BlitCopy"},
                           {&DescribeBlitTexArraySliceShader, "Hidden/VR/BlitTexArraySlice"},
                           {&DescribeVRDistortionShader, "Hidden/VR/Internal-VRDistortion"}};
            for (const auto& s : shaders)
            {
                // Numbered by the shaders loaded so far, so each is written to a file of its own:
                // shader0.assets, shader1.assets, shader2.assets.
                Shader* shader = WriteAndLoadShader(s.describe(), m_Scratch, m_Manager, ("shader" + std::to_string(m_Shaders.size()) + ".assets").c_str());
                ASSERT_NE(nullptr, shader) << s.name;
                shader->EnsureBuilt();
                m_Mapper->AddShader(shader->GetInstanceID(), core::string(s.name));
                m_Shaders.push_back(shader);
            }
            // Entries not set here stay null or zero, among them the grid size, so the passes use
            // the default grid unless a test sets one.
            memset(&m_Context, 0, sizeof(m_Context));
            m_Context.getDistortionMesh = &GridOf;
            m_Context.updateDistortionMaterial = &NewDistortion;
            // Statics outlive the fixture; without this a barrel or an armed destruction would
            // carry over into the next test.
            s_Barrel = 0.0f;
            s_GridCalls = 0;
            s_NextGridBad = s_NewDistortion = false;
            s_DestroyInCall = nullptr;
            m_Eyes = std::make_unique<VREyeTextureManager>();
        }

        void TearDown() override
        {
            // The eyes go first, while the shaders, the mapper and the device they may use still
            // exist.
            NewEyes(false);
            // Deactivated before it is destroyed, so the device is not left with a dead target.
            RenderTexture::SetActive(nullptr);
            if (RenderTexture* target = m_Target)
                Object::DestroyObject(target);
            if (m_Mapper != nullptr)
            {
                RenderTexture::SetActive(nullptr);
                // The cached blit materials are built on shaders destroyed further down, so they
                // go before them, and the cache is then emptied.
                for (int i : {kBlitMaterialCopy, kBlitMaterialTexArraySlice})
                    if (Material* material = ImageFilterFunctions::GetBlitMaterial(i))
                        Object::DestroyObject(material);
                ImageFilterFunctions::CleanupBlitMaterials();
                // The slot is emptied before the mapper is destroyed, so no lookup can reach a
                // dead manager.
                SetManagerBySlot(ManagerContext::kScriptMapper, nullptr);
                Object::DestroyObject(m_Mapper);
            }
            for (Shader* shader : m_Shaders)
                Object::DestroyObject(shader);
            // Last, after the objects that were created on top of the base fixture's device.
            GLESDrawFixture::TearDown();
        }

        // Releases the present manager before a new one is made, so the two never hold textures at
        // the same time. The pointer may already be null when a plug-in call destroyed the
        // manager.
        void NewEyes(bool again = true)
        {
            if (m_Eyes != nullptr)
                m_Eyes->Release();
            m_Eyes.reset();
            if (again)
                m_Eyes = std::make_unique<VREyeTextureManager>();
        }

        // Array layouts are tried only where the device reports this capability; on others the
        // test passes over those cases.
        bool HasArrays() const { return (GetGraphicsCaps().shaderCaps & 0x400) != 0; }

        // Eye textures of the layout, left eye red and right eye blue. deviceFlags bit 0 makes
        // the engine render for the device.
        void MakeEyes(uint32_t layout, uint32_t deviceFlags = 0)
        {
            // Request, configuration, creation and the first frame follow in this order, and the
            // render set is asked for only after the frame has advanced.
            VREyeTextureManager::Request request = {};
            request.supportedLayouts = layout;
            request.eyeWidth = request.eyeHeight = kEye;
            request.deviceBufferCount = 1;
            request.deviceFlags = deviceFlags;
            m_Eyes->SetRequest(request);
            m_Eyes->Configure(layout, false, 1);
            // A failed ASSERT leaves just this helper, so callers test HasFatalFailure before they
            // use the eyes.
            ASSERT_TRUE(m_Eyes->Create(false, false, 1.0f));
            m_Eyes->AdvanceFrame(0);
            const VREyeTextureManager::TextureSet* set = m_Eyes->GetRenderSet();
            ASSERT_NE(nullptr, set);
            // The layout decides where the second eye lives: in a second texture, in columns 32 to
            // 63 of one double-wide texture, or in slice 1 of an array.
            if (layout == kVREyeLayoutSeparate)
            {
                Fill(set->textures[0], 0, 0, kEye, kRed);
                Fill(set->textures[1], 0, 0, kEye, kBlue);
            }
            else if (layout == kVREyeLayoutDoubleWide)
            {
                Fill(set->textures[0], 0, 0, kEye, kRed);
                Fill(set->textures[0], 0, kEye, kEye, kBlue);
            }
            else
            {
                Fill(set->textures[0], 0, 0, kEye, kRed);
                Fill(set->textures[0], 1, 0, kEye, kBlue);
            }
        }

        // Columns [x, x + width) of the texture's slice in one colour.
        static void Fill(RenderTexture* texture, int slice, int x, int width, const uint8_t (&color)[4])
        {
            ASSERT_NE(nullptr, texture);
            RenderTexture::SetActive(texture, 0, -1, slice);
            // The double-wide layout depends on the clear keeping to this viewport: red goes to
            // columns 0 to 31 and blue to 32 to 63 of the same texture, and a clear of the whole
            // would lose the left eye.
            GetGfxDevice().SetViewport(RectInt{x, 0, width, texture->GetDataHeight()});
            ClearActiveRenderTarget(1, ColorRGBAf(color[0] / 255.0f, color[1] / 255.0f, color[2] / 255.0f, color[3] / 255.0f), 1.0f, 0, nullptr);
        }

        // Returns a fresh green target that the fixture owns. The previous one is destroyed, so a
        // pointer from an earlier call must not be used after the next.
        RenderTexture* Target(int width, int height)
        {
            // The old target may still be active from the last read-back, so it is deactivated
            // before it is destroyed.
            RenderTexture::SetActive(nullptr);
            if (RenderTexture* old = m_Target)
                Object::DestroyObject(old);
            RenderTexture* target = CreateObjectFromCode<RenderTexture>(kInstantiateOrCreateFromCodeAwakeFromLoad);
            RenderTextureDesc desc;
            desc.width = width;
            desc.height = height;
            desc.colorFormat = int(kFormatRGBA8_UNorm);
            desc.depthFormat = kRTDepth24Stencil;
            target->SetRenderTextureDesc(desc);
            EXPECT_TRUE(target->Create());
            m_Target = target;
            Fill(target, 0, 0, width, kGreen);
            return target;
        }

        // The texture's slice as RGBA bytes, bottom row first, read as the engine reads a target.
        static std::vector<uint8_t> ReadBack(RenderTexture* texture, int slice = 0)
        {
            const int width = texture->GetDataWidth(), height = texture->GetDataHeight();
            std::vector<uint8_t> pixels;
            // ReadPixels takes its pixels from the active target, so the slice to be read has to
            // be made active first.
            RenderTexture::SetActive(texture, 0, -1, slice);
            Texture2D* image = CreateObjectFromCode<Texture2D>(kInstantiateOrCreateFromCodeAwakeFromLoad);
            EXPECT_TRUE(image->InitTexture(width, height, kTexFormatRGBA8, 0, 1, 1, nullptr));
            ReadPixels(*image, 0, 0, 0, width, height, 0, 0, 0);
            std::vector<ColorRGBA32> colors(size_t(width * height));
            // On failure the vector stays empty, and the size check below reports it.
            if (GetPixels32(*image, 0, colors.data(), width * height))
            {
                pixels.resize(colors.size() * 4);
                memcpy(pixels.data(), colors.data(), pixels.size());
            }
            // The image is just a carrier between the target and the vector, made and destroyed
            // within each call.
            Object::DestroyObject(image);
            EXPECT_EQ(size_t(width * height * 4), pixels.size());
            return pixels;
        }

        // The mirror of the eyes by mode into a 2 kEye x kEye target, read back.
        std::vector<uint8_t> Mirror(int mode, int fit)
        {
            // In a double-wide texture each eye is one half, given as x, y, width and height; in
            // the other layouts each eye fills its own texture or slice.
            const uint32_t layout = m_Eyes->GetLayout();
            const bool doubleWide = layout == kVREyeLayoutDoubleWide;
            const Rectf left = doubleWide ? Rectf(0.0f, 0.0f, 0.5f, 1.0f) : Rectf(0.0f, 0.0f, 1.0f, 1.0f);
            const Rectf right = doubleWide ? Rectf(0.5f, 0.0f, 0.5f, 1.0f) : Rectf(0.0f, 0.0f, 1.0f, 1.0f);
            // A new green target for each mirror, so nothing from an earlier mode can pass for
            // this one's output.
            RenderTexture* target = Target(2 * kEye, kEye);
            m_Eyes->MirrorToTarget(m_Context, mode, fit, left, right, target);
            return ReadBack(target);
        }

        // What each mode of FitRectangles shows: pixels well inside a fitted rectangle take its
        // eye's colour, pixels well outside every one keep the target's green.
        static Expected FittedPicture(int mode, int fit, uint32_t layout)
        {
            const int width = 2 * kEye, height = kEye;
            Expected e{std::vector<uint8_t>(size_t(width * height * 4)), std::vector<bool>(size_t(width * height), true)};
            // The size of the whole texture, 64 x 32 when double-wide; the rectangles below cut it
            // down to the 32 x 32 of one eye.
            const Vector2f sourceSize(float(kEye) * (layout == kVREyeLayoutDoubleWide ? 2.0f : 1.0f), float(kEye));
            const Vector2f destinationSize = Vector2f(float(width), float(height));
            const Rectf half = layout == kVREyeLayoutDoubleWide ? Rectf(0.0f, 0.0f, 0.5f, 1.0f) : Rectf(0.0f, 0.0f, 1.0f, 1.0f);
            const Rectf rightHalf = layout == kVREyeLayoutDoubleWide ? Rectf(0.5f, 0.0f, 0.5f, 1.0f) : half;
            struct Part
            {
                VRFittedRectangles fitted;
                const uint8_t* color;
            };
            std::vector<Part> parts;
            // Modes 3 and 4 place the eyes side by side, mode 1 shows the left eye, and the
            // remaining ones, 0 and 2 in the cases below, show the right.
            if (mode == 3 || mode == 4)
            {
                parts.push_back({FitRectangles(sourceSize, half, destinationSize, Rectf(0.0f, 0.0f, 0.5f, 1.0f), fit), kRed});
                parts.push_back({FitRectangles(sourceSize, rightHalf, destinationSize, Rectf(0.5f, 0.0f, 0.5f, 1.0f), fit), kBlue});
            }
            else if (mode == 1)
                parts.push_back({FitRectangles(sourceSize, half, destinationSize, Rectf(0.0f, 0.0f, 1.0f, 1.0f), fit), kRed});
            else
                parts.push_back({FitRectangles(sourceSize, rightHalf, destinationSize, Rectf(0.0f, 0.0f, 1.0f, 1.0f), fit), kBlue});
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                {
                    const size_t i = size_t(y * width + x);
                    memcpy(&e.pixels[4 * i], kGreen, 4);
                    for (const Part& part : parts)
                    {
                        const float x0 = part.fitted.destinationMin.x * width, x1 = part.fitted.destinationMax.x * width;
                        const float y0 = part.fitted.destinationMin.y * height, y1 = part.fitted.destinationMax.y * height;
                        // Pixels are judged by their centres, hence the half.
                        const float cx = float(x) + 0.5f, cy = float(y) + 0.5f;
                        // For a rectangle from x = 0 to 32, the centres 1.5 to 30.5 are surely
                        // inside, so columns 1 to 30 must match. Columns 0, 31 and 32 lie within a
                        // pixel of an edge and are left out.
                        if (cx > x0 + 1.0f && cx < x1 - 1.0f && cy > y0 + 1.0f && cy < y1 - 1.0f)
                            memcpy(&e.pixels[4 * i], part.color, 4);
                        else if (cx > x0 - 1.0f && cx < x1 + 1.0f && cy > y0 - 1.0f && cy < y1 + 1.0f)
                            e.checked[i] = false;
                    }
                }
            return e;
        }

        // The lens pass: inside the barrel's image of an eye's square its colour, outside the
        // clear; a pixel within a texel of the border is not judged.
        static Expected DistortedPicture()
        {
            const int width = 2 * kEye, height = kEye;
            Expected e{std::vector<uint8_t>(size_t(width * height * 4)), std::vector<bool>(size_t(width * height), true)};
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                {
                    // Works backwards: for each pixel of the target it asks which texture
                    // coordinate the barrel sends there. It reads the current s_Barrel, so a test
                    // must not change that between drawing and comparing.
                    const size_t i = size_t(y * width + x);
                    const int eye = x < kEye ? 0 : 1;
                    // The position within the eye's own half, from 0 to 1. Column 40 belongs to
                    // the right eye and has px = (8 + 0.5) / 32, about 0.266.
                    const float px = (float(x - eye * kEye) + 0.5f) / float(kEye), py = (float(y) + 0.5f) / float(height);
                    float u = 0.0f, v = 0.0f;
                    const bool hit = InverseBarrel(px, py, u, v);
                    // One and a half texels of the eye, about 0.047, on both sides of the square's
                    // border.
                    const float margin = 1.5f / float(kEye);
                    const bool inside = hit && u > margin && u < 1.0f - margin && v > margin && v < 1.0f - margin;
                    // A pixel that no point of the square maps to counts as outside, so it must
                    // show the clear colour.
                    const bool outside = !hit || u < -margin || u > 1.0f + margin || v < -margin || v > 1.0f + margin;
                    // Pixels that are neither inside nor outside get a colour here too, but their
                    // flag below keeps them out of the comparison.
                    memcpy(&e.pixels[4 * i], inside ? (eye == 0 ? kRed : kBlue) : kClear, 4);
                    e.checked[i] = inside || outside;
                }
            return e;
        }

        // The read-back written to the test's temporary folder for review, and compared byte
        // for byte with the reviewed picture of that name.
        static void ExpectReference(const std::vector<uint8_t>& pixels, const std::string& name)
        {
            const int width = 2 * kEye, height = kEye;
            const std::string written = ::testing::TempDir() + name;
            // Written before the reference is looked for, so a missing reference still leaves a
            // picture, and the failure names its path.
            EXPECT_TRUE(WriteCapturePNG(written.c_str(), pixels.data(), width, height, true)) << written;
            const std::string reference = std::string(TRELM_DATA_BUILDER_TEST_DATA) + "/VRMirror/" + name;
            int referenceWidth = 0, referenceHeight = 0;
            const std::vector<uint8_t> expected = ReadPNGRows(reference.c_str(), referenceWidth, referenceHeight);
            ASSERT_FALSE(expected.empty()) << reference << " (this run's picture: " << written << ")";
            ASSERT_EQ(width, referenceWidth);
            ASSERT_EQ(height, referenceHeight);
            ExpectPixels(pixels, expected, width, name.c_str());
        }

        static int CountWrong(const std::vector<uint8_t>& pixels, const Expected& expected, int width)
        {
            // Counts all mismatches but prints the first five. The counter moves only on a
            // mismatch, since && stops before it otherwise. A read-back that is too short ends the
            // loop early; ReadBack has already reported its size.
            int wrong = 0;
            for (size_t i = 0; i < expected.checked.size() && 4 * i < pixels.size(); ++i)
                if (expected.checked[i] && memcmp(&pixels[4 * i], &expected.pixels[4 * i], 4) != 0 && wrong++ < 5)
                    ADD_FAILURE() << "pixel " << i % size_t(width) << ", " << i / size_t(width) << ": " << int(pixels[4 * i]) << " "
                                  << int(pixels[4 * i + 1]) << " " << int(pixels[4 * i + 2]) << " " << int(pixels[4 * i + 3]);
            return wrong;
        }

        ScriptMapper* m_Mapper = nullptr;
        std::vector<Shader*> m_Shaders;
        // Handed to each mirror call. Tests swap its entries to remove or replace plug-in
        // functions.
        VRDeviceContext m_Context;
        std::unique_ptr<VREyeTextureManager> m_Eyes;
        // Held as a PPtr and not as a raw pointer, so it can be tested before use after the target
        // may have been destroyed.
        PPtr<RenderTexture> m_Target;
    };
}

// Draws each combination on the GPU and compares it with FittedPicture, which gets its rectangles
// from FitRectangles. The stored pictures add a check that does not depend on that function.
TEST_F(VRDistortionGLESTests, EachMirrorModeShowsThePictureFitRectanglesComputes)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    struct Case
    {
        uint32_t layout;
        int mode;
        int fit;
    };
    const Case cases[] = {
        {kVREyeLayoutSeparate, 0, 0},   {kVREyeLayoutSeparate, 1, 0},   {kVREyeLayoutSeparate, 2, 1},  {kVREyeLayoutSeparate, 3, 0},
        {kVREyeLayoutSeparate, 4, 1},   {kVREyeLayoutDoubleWide, 1, 1}, {kVREyeLayoutDoubleWide, 3, 0}, {kVREyeLayoutArray, 3, 0},
        {kVREyeLayoutArray, 4, 1},      {kVREyeLayoutArray, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "layout " << c.layout << ", mode " << c.mode << ", fit " << c.fit);
        if (c.layout == kVREyeLayoutArray && !HasArrays())
            continue;
        // A fresh manager for each case, so textures of one layout cannot serve the next.
        NewEyes();
        MakeEyes(c.layout);
        if (HasFatalFailure())
            return;
        const std::vector<uint8_t> pixels = Mirror(c.mode, c.fit);
        EXPECT_EQ(0, CountWrong(pixels, FittedPicture(c.mode, c.fit, c.layout), 2 * kEye));
        // One reviewed picture a mode, from the separate layout.
        if (c.layout == kVREyeLayoutSeparate)
            ExpectReference(pixels, "VRMirror-mode" + std::to_string(c.mode) + ".png");
    }
}

// Runs the lens pass first with k = 0, where each eye fills its half undistorted, and then with a
// real barrel, whose corners must show the clear colour.
TEST_F(VRDistortionGLESTests, TheLensPassDrawsEachEyeThroughThePluginsBarrelGrid)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    MakeEyes(kVREyeLayoutSeparate);
    ASSERT_FALSE(HasFatalFailure());
    for (float k : {0.0f, 2.0f})
    {
        SCOPED_TRACE(k);
        s_Barrel = k;
        // Without this the second round would draw with the meshes built for k = 0.
        s_NewDistortion = true;
        const std::vector<uint8_t> pixels = Mirror(5, 0);
        EXPECT_EQ(0, CountWrong(pixels, DistortedPicture(), 2 * kEye));
        if (k != 0.0f)
            ExpectReference(pixels, "VRMirror-mode5.png");
    }
    // The default 40 x 40 grid: 1,600 vertices and 9,126 indices an eye, built once a request.
    for (int eye = 0; eye < 2; ++eye)
    {
        Mesh* mesh = m_Eyes->GetDistortion().GetEyeMesh(eye);
        ASSERT_NE(nullptr, mesh);
        EXPECT_EQ(1600u, mesh->GetVertexCount());
        dynamic_array<int32_t> indices(kMemTempAlloc);
        // 39 x 39 cells of two triangles each make 1,521 * 6 = 9,126 indices.
        mesh->GetIndices(indices, 0, false);
        EXPECT_EQ(9126u, indices.size());
    }
    // Two eyes in each of the two rounds of the loop.
    EXPECT_EQ(4, s_GridCalls);
    Mirror(5, 0);
    EXPECT_EQ(4, s_GridCalls) << "the meshes are kept until the plug-in has new distortion";
}

// Both eyes lie in one texture here, so their meshes can be joined. The picture must be the same
// as with separate textures.
TEST_F(VRDistortionGLESTests, ADoubleWideTextureIsDrawnThroughTheCombinedMeshWithTheRightEyeOffset)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    MakeEyes(kVREyeLayoutDoubleWide);
    ASSERT_FALSE(HasFatalFailure());
    s_Barrel = 2.0f;
    const std::vector<uint8_t> pixels = Mirror(5, 0);
    EXPECT_EQ(0, CountWrong(pixels, DistortedPicture(), 2 * kEye));
    Mesh* combined = m_Eyes->GetDistortion().GetCombinedMesh();
    ASSERT_NE(nullptr, combined);
    // The left eye's 1,600 vertices come first, then the right eye's.
    ASSERT_EQ(3200u, combined->GetVertexCount());
    ASSERT_EQ(1u, combined->GetSubMeshCount()) << "one draw";
    std::vector<float> uvs(2 * 3200);
    combined->ExtractChannelAsFloats(kShaderChannelTexCoord0, uvs.data(), 2);
    // A step of 97 moves 17 columns on in a grid 40 wide, so the samples spread over the columns
    // of both eyes instead of staying in one.
    for (size_t i = 0; i < 3200; i += 97)
    {
        // Each eye's 0 to 1 is squeezed into its half of the texture: 0 to 0.5 for the left, 0.5
        // to 1 for the right.
        const float u = uvs[2 * i];
        if (i < 1600)
            EXPECT_TRUE(u >= 0.0f && u <= 0.5f) << i << ": " << u;
        else
            EXPECT_TRUE(u >= 0.5f && u <= 1.0f) << i << ": " << u;
    }

    // Combined once while the eye meshes stay: a mark left in the combined mesh survives the next
    // draw, and goes when the plug-in has new distortion.
    const std::vector<float> marked(2 * 3200, 0.25f);
    // 0.25 cannot occur in the right eye's half, where u starts at 0.5, so a mesh that was
    // combined again is told apart from the marked one.
    combined->SetUVs(0, marked.data(), 2, 3200);
    Mirror(5, 0);
    ASSERT_EQ(combined, m_Eyes->GetDistortion().GetCombinedMesh());
    combined->ExtractChannelAsFloats(kShaderChannelTexCoord0, uvs.data(), 2);
    EXPECT_EQ(marked, uvs) << "not combined again";
    s_NewDistortion = true;
    Mirror(5, 0);
    // Fetched again, since combining may have replaced the mesh.
    combined = m_Eyes->GetDistortion().GetCombinedMesh();
    ASSERT_NE(nullptr, combined);
    combined->ExtractChannelAsFloats(kShaderChannelTexCoord0, uvs.data(), 2);
    // The last vertex is the right eye's far corner. Its u was 0.25 while marked and is at least
    // 0.5 once combined again.
    EXPECT_LE(0.5f, uvs[2 * 3199]) << "combined from the new eye meshes";
}

// Two refusals in a row, one for a bad index and one for the size, must both leave the first good
// mesh in use.
TEST_F(VRDistortionGLESTests, ARefusedGridKeepsThePreviousMeshWithOneWarning)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    MakeEyes(kVREyeLayoutSeparate);
    ASSERT_FALSE(HasFatalFailure());
    s_Barrel = 2.0f;
    // Builds the good meshes that the refusals below have to preserve.
    Mirror(5, 0);
    Mesh* before = m_Eyes->GetDistortion().GetEyeMesh(0);
    ASSERT_NE(nullptr, before);
    // Compared by ID because a new mesh could be given the address of a destroyed one.
    const int32_t id = before->GetInstanceID();
    TestLogCapture log;
    // The barrel stays at 2, so the picture expected below is still that of the earlier mesh.
    s_NextGridBad = true;
    s_NewDistortion = true;
    const std::vector<uint8_t> pixels = Mirror(5, 0);
    EXPECT_EQ(id, m_Eyes->GetDistortion().GetEyeMesh(0)->GetInstanceID());
    EXPECT_EQ(0, CountWrong(pixels, DistortedPicture(), 2 * kEye)) << "the barrel mesh still draws";
    // A grid larger than a mesh holds is refused before the plug-in is asked.
    m_Context.distortionGridWidth = 1000;
    s_NewDistortion = true;
    // Taken before the draw: an unchanged count shows that the plug-in was not called for this
    // grid.
    const int calls = s_GridCalls;
    Mirror(5, 0);
    EXPECT_EQ(calls, s_GridCalls);
    EXPECT_EQ(id, m_Eyes->GetDistortion().GetEyeMesh(0)->GetInstanceID());
    // One warning for both refusals together. Its text is that of the bad index, so the second
    // refusal added none.
    ASSERT_EQ(1u, log.Warnings().size());
    EXPECT_NE(std::string::npos, log.Warnings()[0].find("names a vertex it lacks")) << log.Warnings()[0];
    EXPECT_TRUE(log.Errors().empty());
}

// Destroys the manager from inside its own MirrorToTarget, in the grid call in the first round and
// in the update call in the second. The pass must end without touching its members again.
TEST_F(VRDistortionGLESTests, APluginCallThatDestroysTheManagerEndsThePass)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    for (int call = 0; call < 2; ++call)
    {
        SCOPED_TRACE(call);
        // After the first round m_Eyes is null, and this puts a new manager in its place.
        NewEyes();
        MakeEyes(kVREyeLayoutSeparate);
        ASSERT_FALSE(HasFatalFailure());
        if (call == 0)
            m_Context.getDistortionMesh = &GridOf;
        else
            s_NewDistortion = true;
        // Taken beforehand, because m_Eyes is emptied while the call made through this pointer is
        // still running.
        VREyeTextureManager* eyes = m_Eyes.get();
        s_DestroyInCall = &m_Eyes;
        // The first call the pass makes destroys it: the update, then (with no update entry) the grid.
        m_Context.updateDistortionMaterial = call == 0 ? nullptr : &NewDistortion;
        // Made before the pass starts, so the target belongs to the fixture and outlives the
        // manager.
        RenderTexture* target = Target(2 * kEye, kEye);
        eyes->MirrorToTarget(m_Context, 5, 0, Rectf(0.0f, 0.0f, 1.0f, 1.0f), Rectf(0.0f, 0.0f, 1.0f, 1.0f), target);
        // Null proves that the plug-in was really called and had destroyed the manager.
        EXPECT_EQ(nullptr, m_Eyes.get());
        m_Context.updateDistortionMaterial = &NewDistortion;
    }
}

// Follows the colours through two sets of textures: red and blue are drawn into the engine's,
// resolved into the device's, partly overwritten by a copy, and finally cleared in both.
TEST_F(VRDistortionGLESTests, TheEngineTexturesResolveIntoTheDeviceTexturesAndCopiesAndClearsReachEveryEye)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // Device flag bit 0: the engine renders, the device's textures receive.
    MakeEyes(kVREyeLayoutSeparate, 1);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(m_Eyes->UsesEngineTextures());
    RenderTexture* deviceLeft = m_Eyes->GetDeviceTexture(0);
    RenderTexture* deviceRight = m_Eyes->GetDeviceTexture(1);
    ASSERT_TRUE(deviceLeft != nullptr && deviceRight != nullptr);
    std::vector<uint8_t> pixels = ReadBack(deviceLeft);
    // Checked before the resolve, so the red found afterwards can come from nowhere else.
    EXPECT_EQ(0, memcmp(pixels.data(), kClear, 4)) << "created cleared";
    m_Eyes->ResolveToDevice(false);
    pixels = ReadBack(deviceLeft);
    // Pixel 512 of the 32 x 32 texture, the first one of row 16.
    EXPECT_EQ(0, memcmp(&pixels[4 * (kEye * kEye / 2)], kRed, 4));
    pixels = ReadBack(deviceRight);
    EXPECT_EQ(0, memcmp(&pixels[4 * (kEye * kEye / 2)], kBlue, 4));

    // Targets rendered elsewhere go into the render set's eyes.
    RenderTexture* source = Target(kEye, kEye);
    // A null source leaves its eye alone: the left one turns green while the right stays blue.
    m_Eyes->CopyColorToEyeTextures(source, nullptr);
    const VREyeTextureManager::TextureSet* set = m_Eyes->GetRenderSet();
    pixels = ReadBack(set->textures[0]);
    EXPECT_EQ(0, memcmp(&pixels[4 * 5], kGreen, 4)) << "the left eye took the copy";
    pixels = ReadBack(set->textures[1]);
    EXPECT_EQ(0, memcmp(&pixels[4 * 5], kBlue, 4)) << "the right eye kept its own";
    // Has no read-back; it runs here to show that the call copes with a null right source too.
    m_Eyes->CopyDepthToEyeTextures(source, nullptr);

    m_Eyes->ClearTextures(7);
    // Before the clear these four held green, blue, red and blue, so finding kClear in each shows
    // that it reached both eyes of both sets.
    for (RenderTexture* texture : {set->textures[0], set->textures[1], deviceLeft, deviceRight})
    {
        pixels = ReadBack(texture);
        EXPECT_EQ(0, memcmp(&pixels[4 * 9], kClear, 4));
    }
}
