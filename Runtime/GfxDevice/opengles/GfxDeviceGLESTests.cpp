// The OpenGL ES device: creation on the host's driver, and its state objects and life cycle
// over the recording GL table.

#include "Runtime/GfxDevice/GPUFence.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/FrameTimingManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/DataBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/FrameBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GLExtensions.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/Plugins/Plugins.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Utilities/Argv.h"
#include "TestSupport/Core/ConsoleCapture.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/GLESContextFixture.h"
#include "TestSupport/GfxDevice/RecordingGLES.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
    using GfxDeviceGLESContextTests = GLESContextFixture;

    // Takes the pointer by reference so that the caller's copy is cleared too. TearDown tests
    // m_Device for null and would otherwise delete a device that a test had already destroyed.
    void DestroyDevice(GfxDeviceGLES*& device)
    {
        TRELM_DELETE(device, kMemGfxDevice);
        device = nullptr;
    }

    // Cuts the console text from the marker up to the next newline, or to the end if there is
    // none, since substr clamps the huge length that npos gives. Without the marker the result is
    // empty, so the searches on it fail and print an empty line.
    std::string CreationLine(const std::string& console)
    {
        const size_t start = console.find("OPENGL LOG: Creating");
        return start == std::string::npos ? std::string() : console.substr(start, console.find('\n', start) - start);
    }
}

// The level comes from the renderer and, for renderer 11, the platform's API; the renderer
// code follows the level, and "-force-clamped" names the levels without extensions.
TEST_F(GfxDeviceGLESContextTests, CreationFollowsRendererAndPlatformAPI)
{
    // One case of creation. The first three fields are inputs; the level is checked against
    // RequestedContextLevel, rendererAfter against the finished device, and the description
    // against the printed line, where it also names the row in a failure.
    struct Row
    {
        bool clamped;
        GfxRenderingAPI api;
        GfxDeviceRenderer renderer;
        ContextLevelGLES level;
        GfxDeviceRenderer rendererAfter;
        const char* description;
    };
    // Reading the second row: renderer kOpenGLES3x on an ES 2 platform asks for level ES 2.0, and
    // the device then reports kOpenGLES20. With API kNone the same renderer asks for ES 3.2. A
    // clamped row expects the same level and renderer code as its unclamped twin; only the printed
    // text differs.
    const Row rows[] = {
        {false, GfxRenderingAPI::kOpenGLES3, GfxDeviceRenderer::kOpenGLES3x, kContextLevelES30, GfxDeviceRenderer::kOpenGLES3x, "Context level  <OpenGL ES 3.0> ;"},
        {false, GfxRenderingAPI::kOpenGLES2, GfxDeviceRenderer::kOpenGLES3x, kContextLevelES20, GfxDeviceRenderer::kOpenGLES20, "Context level  <OpenGL ES 2.0> ;"},
        {false, GfxRenderingAPI::kOpenGLES2, GfxDeviceRenderer::kOpenGLES20, kContextLevelES20, GfxDeviceRenderer::kOpenGLES20, "Context level  <OpenGL ES 2.0> ;"},
        {false, GfxRenderingAPI::kNone, GfxDeviceRenderer::kOpenGLES3x, kContextLevelES32, GfxDeviceRenderer::kOpenGLES3x, "Context level  <OpenGL ES 3.2> ;"},
        {false, GfxRenderingAPI::kOpenGLES3, GfxDeviceRenderer::kMetal, kContextLevelNone, GfxDeviceRenderer::kMetal, "Context level  <OpenGL> ;"},
        {true, GfxRenderingAPI::kOpenGLES3, GfxDeviceRenderer::kOpenGLES3x, kContextLevelES30, GfxDeviceRenderer::kOpenGLES3x, "Context level  <OpenGL ES 3.0 (no extensions)> ;"},
        {true, GfxRenderingAPI::kOpenGLES2, GfxDeviceRenderer::kOpenGLES20, kContextLevelES20, GfxDeviceRenderer::kOpenGLES20, "Context level  <OpenGL ES 2.0 (no extensions)> ;"},
        {true, GfxRenderingAPI::kNone, GfxDeviceRenderer::kOpenGLES3x, kContextLevelES32, GfxDeviceRenderer::kOpenGLES3x, "Context level  <OpenGL ES 3.2 (no extensions)> ;"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.description);
        // One array serves both kinds of row: a count of 1 passes just the program name, a count
        // of 2 adds the switch.
        static const char* clamped[] = {"test", "-force-clamped"};
        InitializeArguments(row.clamped ? 2 : 1, clamped);
        // GfxDeviceCreateGLES is given the renderer alone, so the row's API has to be in place in
        // this static before the call.
        s_RenderingAPI = row.api;
        EXPECT_EQ(row.level, RequestedContextLevel(row.renderer, row.api));
        // The capture has to start before creation, because the line it looks for is printed while
        // the device is being made.
        ConsoleCapture console;
        GfxDeviceGLES* device = GfxDeviceCreateGLES(row.renderer);
        ASSERT_NE(nullptr, device);
        EXPECT_EQ(row.rendererAfter, device->GetRenderer());
        // It owns a frame-timing manager that records nothing.
        ASSERT_NE(nullptr, device->GetFrameTimingManager());
        EXPECT_EQ(0.0f, device->GetFrameTimingManager()->GetVSyncsPerSecond());
        const std::string line = CreationLine(console.Text());
        EXPECT_NE(std::string::npos, line.find(row.description)) << line;
        EXPECT_NE(std::string::npos, line.find(IsESLevel(row.level) ? "Creating OpenGL ES " : "Creating OpenGL ")) << line;
        DestroyDevice(device);
        // Capabilities and the extension list are globals that outlive the device. Both are reset
        // here, so the next row does not start from the level and extensions of this one.
        GetGraphicsCaps() = GraphicsCaps();
        ClearExtensions();
    }
    // The last row ran with the switch on. The plain argument list is put back so that tests
    // running later in the same process are not clamped as well.
    static const char* none[] = {"test"};
    InitializeArguments(1, none);
}

namespace
{
    // The device's base may log of its own (property names before start-up): look for the line.
    bool Logged(const TestLogCapture& log, const std::string& message)
    {
        // The whole message has to match, not a part of it, so the expected strings in the tests
        // must carry the full text with its prefix.
        return std::find(log.Messages().begin(), log.Messages().end(), message) != log.Messages().end();
    }

    // RecordingInit is handed over as a plain function pointer and can capture nothing, so the
    // fixture passes its table through this static. It is valid from SetUp to TearDown only.
    RecordingGLES* s_GL = nullptr;
    // When true, RecordingInit takes glClear out of the finished table, which makes one mandatory
    // entry point missing at the next creation.
    bool s_DropGLClear = false;

    // The device's GL layer over the recording table: an ES 3.0 record with 8 texture units.
    void RecordingInit(ApiGLES& api, ContextLevelGLES level)
    {
        // Install comes first because it fills the table; run after the last step below, it could
        // put the removed glClear back.
        s_GL->Install(api);
        GraphicsCaps& caps = GetGraphicsCaps();
        // Starts from a default record, so a capability not named below has its default value and
        // nothing is carried over from an earlier creation.
        caps = GraphicsCaps();
        caps.gles.level = level;
        caps.gles.glMajor = 3;
        caps.gles.isNotES2 = true;
        caps.gles.isESLevel = true;
        caps.gles.hasReadDrawFramebuffers = true;
        // The texture steps of the state table depend on this limit: unit 40 has to be outside it
        // and unit 3 inside.
        caps.maxTextureUnits = 8;
        caps.gles.maxVertexAttributes = 2;
        // The translation set-up reads the capability record, so it runs after the fields above
        // are filled in.
        api.InitTranslation(caps, level);
        if (s_DropGLClear)
            api.glClear = nullptr;
    }

    // Lets the real device code run without a driver. The init override fills the GL table with
    // recording functions, and the hooks answer with the ES 3.0 API and a non-null context. Each
    // test creates its own device and keeps it in m_Device, so TearDown still destroys it when an
    // ASSERT leaves the test early.
    class RecordingDeviceTests : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Has to be set before a test creates a device, because RecordingInit dereferences it.
            s_GL = &m_GL;
            s_DropGLClear = false;
            SetApiGLESInitOverrideForTesting(&RecordingInit);
            GfxDevicePlatformHooks calls;
            calls.renderingAPI = [] { return GfxRenderingAPI::kOpenGLES3; };
            // A made-up, non-null handle counts as a current context. With default hooks creation
            // fails, as the second half of the first test below shows.
            calls.currentContext = [] { return reinterpret_cast<void*>(uintptr_t(0xC0)); };
            SetGfxDevicePlatformHooks(calls);
        }
        void TearDown() override
        {
            // The device goes first, while the override, the hooks and the recording table are
            // still in place, since its destructor sends its GL deletes through that table. Only
            // then are the globals put back.
            if (m_Device != nullptr)
                DestroyDevice(m_Device);
            SetApiGLESInitOverrideForTesting(nullptr);
            SetGfxDevicePlatformHooks(GfxDevicePlatformHooks());
            GetGraphicsCaps() = GraphicsCaps();
            s_GL = nullptr;
        }

        // Adds up the recorded calls for several prefixes. The prefixes end in an opening bracket,
        // so a longer function name that begins the same way is not counted. A call counts once,
        // however many names it makes or deletes.
        int CountStarting(const std::vector<std::string>& prefixes) const
        {
            int count = 0;
            for (const std::string& prefix : prefixes)
                count += int(m_GL.CallsStartingWith(prefix).size());
            return count;
        }

        // Declared in the fixture so that it outlives the device: TearDown destroys the device
        // before the members of the fixture go.
        RecordingGLES m_GL;
        GfxDeviceGLES* m_Device = nullptr;
    };
}

// Without a mandatory entry point, or without a current context, no device is made and the
// log names what is missing (a device reported as made would crash at its first GL call).
TEST_F(RecordingDeviceTests, InitFailsWithoutAContextOrAMandatoryEntryPoint)
{
    {
        TestLogCapture log;
        // Set here and not earlier, because SetUp puts the flag back to false before the test body
        // runs.
        s_DropGLClear = true;
        EXPECT_EQ(nullptr, GfxDeviceCreateGLES(GfxDeviceRenderer::kOpenGLES3x));
        EXPECT_TRUE(Logged(log, "OPENGL LOG: GfxDeviceGLES::Init - the OpenGL entry point glClear is missing at context level <OpenGL ES 3.0>"));
        // A failed Init must not leave its state object behind as the current one, or later code
        // would use a device that does not exist.
        EXPECT_EQ(nullptr, GetCurrentDeviceStateGLES());
    }
    {
        TestLogCapture log;
        // The table is complete again, so the lack of a context is the one reason left for this
        // creation to fail.
        s_DropGLClear = false;
        GfxDevicePlatformHooks calls;
        SetGfxDevicePlatformHooks(calls); // no current context
        EXPECT_EQ(nullptr, GfxDeviceCreateGLES(GfxDeviceRenderer::kOpenGLES3x));
        EXPECT_TRUE(Logged(log, "OPENGL LOG: GfxDeviceGLES::Init - no OpenGL ES context is current after the rendering set-up"));
    }
}

// Every edge case of the state objects and their application as one table of steps.
TEST_F(RecordingDeviceTests, StateObjectsAreInternedAndAppliedByDifference)
{
    m_Device = GfxDeviceCreateGLES(GfxDeviceRenderer::kOpenGLES3x);
    ASSERT_NE(nullptr, m_Device);
    DeviceStateGLES& state = m_Device->GetState();
    // A 4 by 4 colour surface, and a depth surface flagged as having no GL storage, which the
    // placeholder step attaches to see which depth state the device picks.
    RenderSurfaceGLES color, placeholderDepth;
    color.width = color.height = 4;
    placeholderDepth.colorSurface = false;
    placeholderDepth.flags = kSurfaceNoNativeStorage;

    GfxBlendState alpha;
    // The order is write mask, colour factors, alpha factors, then the two equations. It can be
    // read off the first step: 0x302 and 0x303 are source alpha and one minus source alpha, 0x1
    // and 0x0 are one and zero, and 0x8006 is the add equation, sent for both.
    alpha.targets[0] = {kColorWriteAll, kBlendSrcAlpha, kBlendOneMinusSrcAlpha, kBlendOne, kBlendZero, kBlendOpAdd, kBlendOpAdd};
    GfxBlendState maxBlend = alpha;
    // Only the colour equation changes and the alpha equation stays add, so the class expected
    // below comes from the colour equation alone.
    maxBlend.targets[0].colorOp = kBlendOpMax;
    GfxBlendState noColor = alpha;
    // Target 0 writes nothing while target 1 writes everything. The step with this state therefore
    // shows that the mask of target 0 alone is enough to select the default blend object.
    noColor.targets[0].writeMask = 0;
    noColor.targets[1].writeMask = kColorWriteAll;
    GfxRasterState biased;
    biased.depthBias = 2;

    // A named action and the exact GL calls it must cause. An empty list is a check as well: the
    // step must send nothing.
    struct Step
    {
        const char* name;
        // A plain function pointer, so the lambdas cannot capture. Their inputs come through the
        // untyped context, which each step casts back to Context.
        void (*run)(GfxDeviceGLES& device, DeviceStateGLES& state, const void* context);
        std::vector<std::string> calls; // the GL calls sent, in order
    };
    // The descriptors are held as copies and the surfaces as pointers, because a RenderTargetSetup
    // refers to surfaces by address.
    struct Context
    {
        GfxBlendState alpha, maxBlend, noColor;
        GfxRasterState biased;
        RenderSurfaceGLES* color;
        RenderSurfaceGLES* placeholderDepth;
    } context = {alpha, maxBlend, noColor, biased, &color, &placeholderDepth};

    // All steps share one device and run in order, and only differences reach GL, so each expected
    // list depends on what the earlier steps left set. Moving, adding or removing a step can
    // change the lists of those after it.
    const Step steps[] = {
        {"same descriptor, same object; no call when current",
            [](GfxDeviceGLES& device, DeviceStateGLES&, const void* c) {
                const Context& ctx = *static_cast<const Context*>(c);
                const DeviceBlendState* first = device.CreateBlendState(ctx.alpha);
                // Interning is checked by address: an equal descriptor must give back the very
                // same object, which lets later steps compare states by pointer.
                EXPECT_EQ(first, device.CreateBlendState(ctx.alpha));
                EXPECT_TRUE(first->blendingEnabled);
                EXPECT_EQ(0, first->gl[0][6]);
                // Blending was off until here, so it is enabled and both factors and equations are
                // sent. No glColorMask is expected, as the full write mask is already in effect.
                device.SetBlendState(first);
            },
            {"glEnable(0xBE2)", "glBlendFuncSeparate(0x302, 0x303, 0x1, 0x0)", "glBlendEquationSeparate(0x8006, 0x8006)"}},
        {"setting the current object again sends nothing",
            [](GfxDeviceGLES& device, DeviceStateGLES&, const void* c) {
                device.SetBlendState(device.CreateBlendState(static_cast<const Context*>(c)->alpha));
            },
            {}},
        {"a max equation is class 1",
            [](GfxDeviceGLES& device, DeviceStateGLES&, const void* c) {
                // Creating a state sends no GL call. The class is worked out when the object is
                // made and is read directly from it, with 0 for the add equation above and 1 for
                // max.
                EXPECT_EQ(1, device.CreateBlendState(static_cast<const Context*>(c)->maxBlend)->gl[0][6]);
            },
            {}},
        {"write mask 0 on target 0: the default blend object, which writes no colour",
            [](GfxDeviceGLES& device, DeviceStateGLES& state, const void* c) {
                // The device replaces the requested object by its default one. Coming from the
                // alpha state, that means blending off and a zero colour mask, but no new factors
                // or equations.
                device.SetBlendState(device.CreateBlendState(static_cast<const Context*>(c)->noColor));
                EXPECT_EQ(state.defaultBlend, state.blend);
            },
            {"glDisable(0xBE2)", "glColorMask(0x0, 0x0, 0x0, 0x0)"}},
        {"a placeholder depth surface: write off, GL_ALWAYS",
            [](GfxDeviceGLES& device, DeviceStateGLES& state, const void* c) {
                const Context& ctx = *static_cast<const Context*>(c);
                RenderTargetSetup setup;
                setup.color[0] = ctx.color;
                setup.colorCount = 1;
                setup.depth = ctx.placeholderDepth;
                device.SetRenderTargets(setup);
                // The descriptor asks for writes and less-or-equal, yet with the placeholder
                // attached the device picks its default depth object. No call is expected, because
                // no earlier step has set another depth state.
                device.SetDepthState(device.CreateDepthState(GfxDepthState{true, kCompareLessEqual}));
                EXPECT_EQ(state.defaultDepth, state.depth);
                EXPECT_FALSE(state.depth->source.depthWrite);
                EXPECT_EQ(GL_ALWAYS, state.depth->glFunc);
            },
            {}},
        {"global bias 1.5 and object bias 2: offset 3",
            [](GfxDeviceGLES& device, DeviceStateGLES& state, const void* c) {
                device.SetGlobalDepthBias(0.0f, 1.5f);
                device.SetRasterState(device.CreateRasterState(static_cast<const Context*>(c)->biased));
                // The current raster object is not the one built from the descriptor alone: its
                // recorded bias is the whole number 3, after the global 1.5 has joined the
                // object's own 2. The same 3 reaches glPolygonOffset, and 0x8037 turns on the fill
                // offset.
                EXPECT_EQ(3, state.raster->source.depthBias);
                // Put back so that later raster states are not biased. The expected list has a
                // single glPolygonOffset, so this call by itself sends nothing.
                device.SetGlobalDepthBias(0.0f, 0.0f);
            },
            {"glPolygonOffset(0, 3)", "glEnable(0x8037)"}},
        {"a depth clear writes depth, and keeps it on",
            [](GfxDeviceGLES& device, DeviceStateGLES& state, const void*) {
                RenderTargetSetup setup;
                // An empty setup drops the placeholder depth surface; otherwise the next line
                // would again end in the default depth object.
                device.SetRenderTargets(setup);
                device.SetDepthState(device.CreateDepthState(GfxDepthState{false, kCompareLessEqual}));
                // Flag 2 is the depth clear, seen as glClear(0x100). GL applies the depth mask to
                // clears, and the state just set has writes off, so the device must send
                // glDepthMask(0x1) first or the clear would do nothing. It records the change, so
                // its record still agrees with GL.
                device.Clear(2, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
                EXPECT_TRUE(state.depth->source.depthWrite);
            },
            {"glDepthFunc(0x203)", "glDepthMask(0x1)", "glClearDepthf(1)", "glClear(0x100)"}},
        {"always without writes: the test off (a software rasteriser would read depth for nothing)",
            [](GfxDeviceGLES& device, DeviceStateGLES&, const void*) {
                // The mask is sent although the previous step's descriptor already had writes off:
                // the clear left them on, and the difference is taken against that.
                device.SetDepthState(device.CreateDepthState(GfxDepthState{false, kCompareAlways}));
            },
            {"glDepthFunc(0x207)", "glDepthMask(0x0)", "glDisable(0xB71)"}},
        {"always with writes, then a tested state: the test on again",
            [](GfxDeviceGLES& device, DeviceStateGLES&, const void*) {
                // GL writes no depth while the depth test is disabled, so an always state with
                // writes needs the test on. The compare function is already 0x207 and is not sent
                // again. The second state then changes the function to 0x203 and turns the mask
                // off, with the test left on.
                device.SetDepthState(device.CreateDepthState(GfxDepthState{true, kCompareAlways}));
                device.SetDepthState(device.CreateDepthState(GfxDepthState{false, kCompareLessEqual}));
            },
            {"glDepthMask(0x1)", "glEnable(0xB71)", "glDepthFunc(0x203)", "glDepthMask(0x0)"}},
        {"texture unit 40 of 8: the error, nothing changed",
            [](GfxDeviceGLES&, DeviceStateGLES& state, const void*) {
                TestLogCapture log;
                // The unit is checked before anything is recorded, so the count of units in use
                // stays 0 and no bind is sent.
                state.SetTexture(40, 7, GL_TEXTURE_2D, 0);
                EXPECT_TRUE(Logged(log, "OpenGL Error: Invalid texture unit!"));
                EXPECT_EQ(0, state.GetUnitsInUse());
            },
            {}},
        {"unit 3 first binds and counts 4; the same again binds nothing",
            [](GfxDeviceGLES&, DeviceStateGLES& state, const void*) {
                state.SetTexture(3, 7, GL_TEXTURE_2D, 0xFFFFFFFFu);
                // The same unit, texture and target again: the record already matches, so a single
                // pair of calls is expected. 0x84C3 is GL_TEXTURE0 (0x84C0) plus 3, and the count
                // is the highest unit used plus one, here 4.
                state.SetTexture(3, 7, GL_TEXTURE_2D, 0xFFFFFFFFu);
                EXPECT_EQ(4, state.GetUnitsInUse());
            },
            {"glActiveTexture(0x84C3)", "glBindTexture(0xDE1, 0x7)"}},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        // Drops what creation or the previous step recorded, so that the list holds this step's
        // calls only.
        m_GL.Clear();
        step.run(*m_Device, state, &context);
        std::vector<std::string> calls = m_GL.calls;
        // Framebuffer binds and viewports of the pass are not what these steps are about.
        calls.erase(std::remove_if(calls.begin(), calls.end(), [](const std::string& call) {
            return call.rfind("glBindFramebuffer(", 0) == 0 || call.rfind("glViewport(", 0) == 0 || call.rfind("glScissor(", 0) == 0 ||
                   call.rfind("glClearColor(", 0) == 0;
        }), calls.end());
        // Compares content and order, so an extra or repeated call fails the step just as a
        // missing one does.
        EXPECT_EQ(step.calls, calls);
    }
}

// A render-target change is counted once per change the device applies: the same set again is
// no change, an apply-now request always is.
TEST_F(RecordingDeviceTests, RenderTargetChangesAreCountedWhenApplied)
{
    m_Device = GfxDeviceCreateGLES(GfxDeviceRenderer::kOpenGLES3x);
    ASSERT_NE(nullptr, m_Device);
    RenderSurfaceGLES color;
    color.width = color.height = 4;
    RenderTargetSetup setup;
    setup.color[0] = &color;
    setup.colorCount = 1;
    // Creation may have counted changes of its own, so the counter starts from zero for the checks
    // below.
    m_Device->ResetFrameStats();

    m_Device->SetRenderTargets(setup);
    EXPECT_EQ(1u, m_Device->GetFrameStats().renderTargetChanges);
    m_Device->SetRenderTargets(setup);
    EXPECT_EQ(1u, m_Device->GetFrameStats().renderTargetChanges);
    // The surfaces stay the same and only the flag is added, so the second count can come from
    // nothing but the apply-now request.
    setup.flags |= kRenderTargetFlagApplyNow;
    m_Device->SetRenderTargets(setup);
    EXPECT_EQ(2u, m_Device->GetFrameStats().renderTargetChanges);
}

// Create, three frames, destroy, create again: every GL object made is deleted again.
TEST_F(RecordingDeviceTests, ALifeCycleLeavesNoGLObject)
{
    // The second round shows that a device can be created after one was destroyed, and that it
    // makes and deletes the same number of objects as the first.
    for (int round = 0; round < 2; ++round)
    {
        // Clears the record so that the counts below belong to this round alone.
        m_GL.Clear();
        m_Device = GfxDeviceCreateGLES(GfxDeviceRenderer::kOpenGLES3x);
        ASSERT_NE(nullptr, m_Device);
        for (int frame = 0; frame < 3; ++frame)
        {
            m_Device->BeginFrame();
            m_Device->Clear(1, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
            m_Device->EndFrame();
            m_Device->PresentFrame();
        }
        DestroyDevice(m_Device);
        // Destruction must also withdraw the published state, or code that asks for the current
        // one would get a dangling pointer.
        EXPECT_EQ(nullptr, GetCurrentDeviceStateGLES());
        // Counted after destruction. These are numbers of calls, not of names, so the comparison
        // relies on objects being made and deleted in batches of the same size.
        const int made = CountStarting({"glGenBuffers(", "glGenTextures(", "glGenFramebuffers(", "glGenRenderbuffers(",
            "glGenVertexArrays(", "glGenSamplers(", "glCreateProgram(", "glCreateShader("});
        const int deleted = CountStarting({"glDeleteBuffers(", "glDeleteTextures(", "glDeleteFramebuffers(", "glDeleteRenderbuffers(",
            "glDeleteVertexArrays(", "glDeleteSamplers(", "glDeleteProgram(", "glDeleteShader("});
        EXPECT_EQ(made, deleted) << "round " << round;
        // The exact number is checked as well, since equality alone would also pass if nothing had
        // been recorded.
        EXPECT_EQ(3, made); // the context's vertex array object and the two default streams' buffers
        EXPECT_TRUE(m_GL.liveVertexArrays.empty());
    }
}


namespace
{
    // Pairs of event number and the plug-in renderer type seen when the event arrived.
    std::vector<std::pair<int, uint32_t>> s_DeviceEvents;
    // Reads the renderer type inside the callback, so the test sees what a plug-in would see at
    // that moment and not a value set afterwards.
    void RecordDeviceEvent(int event) { s_DeviceEvents.emplace_back(event, GetCurrentPluginRendererType()); }
}

// Plug-ins and the engine's subscribers hear of the device: made (0, its renderer code becomes
// the current plug-in renderer type) and shut down (1, the type stays).
TEST_F(RecordingDeviceTests, CreationAndDestructionAreSentAsDeviceEvents)
{
    // The list is a static, so entries from an earlier run in the same process have to go.
    s_DeviceEvents.clear();
    // Registered before creation, because the first event is sent while the device is being made.
    GlobalCallbacks::Get().GraphicsDeviceEvent().Register(&RecordDeviceEvent);
    m_Device = GfxDeviceCreateGLES(GfxDeviceRenderer::kOpenGLES3x);
    ASSERT_NE(nullptr, m_Device);
    ASSERT_EQ(1u, s_DeviceEvents.size());
    DestroyDevice(m_Device);
    // Taken out after the shut-down event has arrived. The registry is global, so a subscriber
    // left in it would go on recording the devices of later tests.
    GlobalCallbacks::Get().GraphicsDeviceEvent().Unregister(&RecordDeviceEvent);
    const std::vector<std::pair<int, uint32_t>> expected = {{0, uint32_t(GfxDeviceRenderer::kOpenGLES3x)}, {1, uint32_t(GfxDeviceRenderer::kOpenGLES3x)}};
    EXPECT_EQ(expected, s_DeviceEvents);
}


// The frame moves with the context: released on this thread, acquired on another, the device
// clears there, and back.
TEST_F(GfxDeviceGLESContextTests, OwnershipMovesTheFrameToAnotherThread)
{
    GfxDeviceGLES* device = GfxDeviceCreateGLES(GfxDeviceRenderer::kOpenGLES3x);
    ASSERT_NE(nullptr, device);
    ApiGLES& api = device->GetApi();
    GLuint renderbuffer = 0, framebuffer = 0;
    // Builds a 4 by 4 RGBA8 target of the test's own, so there is a known place to clear and read
    // back.
    api.glGenRenderbuffers(1, &renderbuffer);
    api.glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    api.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 4, 4);
    api.glGenFramebuffers(1, &framebuffer);
    // Bound through the device and not through the table, so that the device's record of the bound
    // framebuffer stays in step with GL.
    device->BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    api.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    RenderSurfaceGLES color, depth;
    color.width = color.height = depth.width = depth.height = 4;
    depth.colorSurface = false;
    // No depth attachment was made above, so the depth surface is flagged as having no GL storage.
    depth.flags = kSurfaceNoNativeStorage;
    device->MakeFramebuffer(&color, &depth, framebuffer);
    // The device is given the addresses of two local variables here, which is why they are taken
    // back before the test ends.
    device->SetBackBufferSurfaces(&color, &depth);

    // A GL context can be current on one thread at a time, so this thread has to give it up before
    // the other acquires it.
    device->ReleaseThreadOwnership();
    // Zeros, so a read-back that does not happen cannot pass the checks for 255 in green and
    // alpha.
    uint8_t pixel[4] = {};
    std::thread other([&] {
        device->AcquireThreadOwnership();
        device->BeginFrame();
        device->Clear(1, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
        // glReadPixels takes its pixels from the read framebuffer, so the test's target is bound
        // there first.
        device->BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        // Reads the one pixel at (1, 1) into client memory. The call waits for the clear to
        // finish, so no separate glFinish is needed.
        device->GetApi().glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        device->EndFrame();
        device->ReleaseThreadOwnership();
    });
    // The join comes before this thread takes the context back and before it looks at pixel, so
    // the two threads do not use either at the same time.
    other.join();
    device->AcquireThreadOwnership();
    EXPECT_EQ(0, pixel[0]);
    EXPECT_EQ(255, pixel[1]);
    EXPECT_EQ(0, pixel[2]);
    EXPECT_EQ(255, pixel[3]);
    EXPECT_TRUE(device->GetApi().CheckErrors(nullptr, __FILE__, __LINE__));
    // The surfaces are locals and the framebuffer is about to be deleted, so the device must stop
    // referring to them. The GL deletes also need the context acquired back above.
    device->SetBackBufferSurfaces(nullptr, nullptr);
    api.glDeleteFramebuffers(1, &framebuffer);
    api.glDeleteRenderbuffers(1, &renderbuffer);
    DestroyDevice(device);
}

// The context comes back with its state: what the device set before a hand-over (here a raster
// state without culling and a depth bias) is still set in GL and in the device's record after the
// context went to another thread and back, so the next draw is not culled by the reset's state.
TEST_F(GfxDeviceGLESContextTests, AHandOverKeepsTheStatesSetBeforeIt)
{
    GfxDeviceGLES* device = GfxDeviceCreateGLES(GfxDeviceRenderer::kOpenGLES3x);
    ASSERT_NE(nullptr, device);
    GfxRasterState desc;
    desc.cullMode = CullMode::Off;
    desc.depthBias = 2;
    const DeviceRasterState* raster = device->CreateRasterState(desc);
    device->SetRasterState(raster);
    // Asks the driver itself and not the device's record. These are preconditions: if the state
    // had not reached GL before the hand-over, the later checks would say nothing about keeping
    // it.
    ASSERT_FALSE(glIsEnabled(GL_CULL_FACE));
    ASSERT_TRUE(glIsEnabled(GL_POLYGON_OFFSET_FILL));

    device->ReleaseThreadOwnership();
    // Both start at the opposite of what is expected, so a thread that does not get as far as
    // reading them fails the test.
    bool culled = true, offset = false;
    std::thread other([&] {
        device->AcquireThreadOwnership();
        // Only read here; the comparison waits until after the join, on the test's own thread.
        culled = glIsEnabled(GL_CULL_FACE);
        offset = glIsEnabled(GL_POLYGON_OFFSET_FILL);
        device->ReleaseThreadOwnership();
    });
    other.join();
    device->AcquireThreadOwnership();
    EXPECT_FALSE(culled) << "on the other thread";
    EXPECT_TRUE(offset) << "on the other thread";
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE)) << "back on this thread";
    // States are interned, so comparing addresses is enough to show that the record still holds
    // the object set before the hand-over.
    EXPECT_EQ(raster, device->GetState().raster);
    EXPECT_TRUE(device->GetApi().CheckErrors(nullptr, __FILE__, __LINE__));
    DestroyDevice(device);
}

// On the host's driver the device reports GPU fences, and a fence passes once the sync object
// of the frame it was inserted in has signalled (seen at the next frame's end), not before.
TEST_F(GfxDeviceGLESContextTests, GPUFencesPassWithTheirFramesSyncObject)
{
    GfxDeviceGLES* device = GfxDeviceCreateGLES(GfxDeviceRenderer::kOpenGLES3x);
    ASSERT_NE(nullptr, device);
    EXPECT_TRUE(GetGraphicsCaps().gles.hasFenceSync);
    EXPECT_TRUE(GetGraphicsCaps().hasGPUFences);
    GPUFence record;
    // The fence number is returned in the record, and the device is asked about it by that number
    // afterwards.
    device->InsertGPUFence(&record);
    const uint32_t fence = uint32_t(record.deviceFence.load());
    EXPECT_FALSE(device->HasGPUFencePassed(fence));
    device->BeginFrame();
    device->EndFrame(); // the sync object of the fence's frame
    // The sync object now exists, but signals are looked for at the end of a frame and the next
    // one has not ended, so the fence must still count as open.
    EXPECT_FALSE(device->HasGPUFencePassed(fence));
    // Waits until the GPU has finished everything sent so far. The sync object is then signalled
    // for certain, and the result does not depend on timing.
    device->GetApi().glFinish();
    device->BeginFrame();
    device->EndFrame(); // finds it signalled
    EXPECT_TRUE(device->HasGPUFencePassed(fence));
    DestroyDevice(device);
}

// Buffers: a compute kind on a device without compute shaders is refused; the default streams
// are real buffers with GL storage; passes are not taken on a threadable device.
// By id (the name without a size, as the base device submits packed blocks) every record of
// the name takes the bytes that fit it; an unknown id makes a record of the given size.
TEST_F(RecordingDeviceTests, ConstantBufferUpdatesByIDReachEveryRecordOfTheName)
{
    m_Device = GfxDeviceCreateGLES(GfxDeviceRenderer::kOpenGLES3x);
    ASSERT_NE(nullptr, m_Device);
    // Zeros in both records, so any byte the later update leaves alone can be recognised.
    const uint8_t zeros[32] = {};
    // Records are keyed by name and size, so these two calls make two separate records, of 16 and
    // 32 bytes, under one name.
    m_Device->UpdateConstantBuffer(ConstantBufferDesc{ "IDBlock", 16 }, zeros, 16);
    m_Device->UpdateConstantBuffer(ConstantBufferDesc{ "IDBlock", 32 }, zeros, 32);
    FastPropertyName name;
    name.Init("IDBlock");
    uint8_t values[24];
    // The bytes run from 1 to 24. None is zero, so a written byte cannot be mistaken for an
    // untouched one.
    for (int i = 0; i < 24; ++i)
        values[i] = uint8_t(i + 1);
    // 24 bytes fit neither record exactly: the 16-byte one takes the first 16, and the 32-byte one
    // takes all 24 and keeps its last 8.
    m_Device->UpdateConstantBuffer(ConstantBufferID(name.index), values, sizeof(values));
    ConstantBuffersGLES& buffers = m_Device->GetConstantBuffers();
    struct Row
    {
        uint32_t size;
        uint32_t written;
    };
    for (const Row& row : { Row{ 16, 16 }, Row{ 32, 24 } })
    {
        const uint32_t index = buffers.Find(ConstantBuffersGLES::Key(uint32_t(name.index), row.size));
        ASSERT_NE(ConstantBuffersGLES::kNotFound, index) << row.size;
        const uint8_t* contents = buffers.GetRecord(index).contents;
        EXPECT_EQ(0, std::memcmp(contents, values, row.written)) << row.size;
        // Checks the tail that must stay zero: bytes 24 to 31 of the larger record, and nothing
        // for the smaller one, where written equals size.
        for (uint32_t i = row.written; i < row.size; ++i)
            EXPECT_EQ(0, contents[i]) << row.size << " byte " << i;
    }
    FastPropertyName fresh;
    fresh.Init("IDBlockFresh");
    // No record has this name yet, so the update itself must make one with the length passed,
    // which is then found under the key of the name and 8.
    m_Device->UpdateConstantBuffer(ConstantBufferID(fresh.index), values, 8);
    const uint32_t made = buffers.Find(ConstantBuffersGLES::Key(uint32_t(fresh.index), 8));
    ASSERT_NE(ConstantBuffersGLES::kNotFound, made);
    EXPECT_EQ(0, std::memcmp(buffers.GetRecord(made).contents, values, 8));
}

// Runs on the record filled in by RecordingInit, which names no compute support, so the refusal
// comes from the device's own check and needs no particular driver.
TEST_F(RecordingDeviceTests, BuffersAndTheThreadableDevicesRefusals)
{
    m_Device = GfxDeviceCreateGLES(GfxDeviceRenderer::kOpenGLES3x);
    ASSERT_NE(nullptr, m_Device);
    GfxBuffer* stream = m_Device->GetDynamicBuffer(0, 1);
    ASSERT_NE(nullptr, stream);
    // GL hands out names from 1 upwards, so a non-zero name shows that the stream has a GL buffer
    // behind it.
    EXPECT_NE(0u, static_cast<BufferGLES*>(stream)->GetDataBuffer()->GetName());
    {
        TestLogCapture log;
        GfxBufferDesc desc;
        desc.size = 64;
        desc.target = 0x10;
        EXPECT_EQ(nullptr, m_Device->CreateBuffer(desc));
        EXPECT_TRUE(Logged(log, "GfxDeviceGLES: a compute buffer (target 0x10) needs compute shaders, which this device does not have"));
    }
    {
        GfxBufferDesc desc;
        desc.size = 16;
        desc.target = kGfxBufferTargetIndex;
        desc.usage = kGfxBufferUsageDynamic;
        GfxBuffer* indices = m_Device->CreateBuffer(desc);
        ASSERT_NE(nullptr, indices);
        // Index target and dynamic usage together select the pool usage, which is checked on the
        // GL buffer class after a cast.
        EXPECT_EQ(uint32_t(kDataBufferDynamicIndex), static_cast<BufferGLES*>(indices)->GetPoolUsage());
        const uint16_t values[8] = {0, 1, 2, 3, 4, 5, 6, 7};
        // Creation may have uploaded already; clearing here leaves only the update's own calls to
        // count.
        m_GL.Clear();
        m_Device->UpdateBuffer(indices, values, 0);
        EXPECT_EQ(1u, m_GL.CallsStartingWith("glBufferData(").size());
        // Offset and size are both 8, which ends exactly at the 16 bytes of the buffer and is
        // accepted. The next request would end at 17 and gets null, while the write opened here
        // can still be finished.
        void* bytes = m_Device->BeginBufferWrite(indices, 8, 8);
        ASSERT_NE(nullptr, bytes);
        EXPECT_EQ(nullptr, m_Device->BeginBufferWrite(indices, 8, 9)); // past the end
        // The written range is sent when the write ends, as one partial upload, and the buffer
        // keeps its storage.
        m_Device->EndBufferWrite(indices, 8);
        EXPECT_EQ(1u, m_GL.CallsStartingWith("glBufferSubData(").size());
        m_Device->DeleteBuffer(indices);
    }
    {
        TestLogCapture log;
        // Null arguments are enough, because the call is refused with a message before any shader
        // is needed.
        m_Device->SetShadersMainThread(nullptr, nullptr, nullptr);
        EXPECT_TRUE(Logged(log, "Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead"));
    }
}
