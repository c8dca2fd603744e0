/*
 * Tests how the ES function table learns about extensions, loads its entry points, reports GL
 * errors and labels objects. Extension text is split into names, the names set bits in a global
 * table, and loading consults those bits before it asks the platform for a function. Most of the
 * inputs are process-wide (extension bits, platform hooks, capabilities, arguments), so the
 * fixture restores them after each test. Tests that need no real driver install recording entry
 * points, while the loader tests supply a fake platform lookup.
 */
#include "Runtime/GfxDevice/opengles/ApiGLES.h"

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "TestSupport/Core/ConsoleCapture.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/RecordingGLES.h"
#include "Runtime/Utilities/Argv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace
{
    // One input string with the bits it must set. The names count includes unknown names, which
    // set no bit, but not the empty pieces between blanks.
    struct ExtensionCase
    {
        const char* what;
        const char* extensions;
        std::vector<GLExtension> set;
        std::vector<WebGLExtension> webSet;
        size_t names;
    };

    // Counts over both name tables. Compared with the number of expected bits, it shows that
    // nothing beyond them was set.
    size_t CountSetBits()
    {
        size_t count = 0;
        for (int i = 0; i < kGLExtensionCount; ++i)
            count += HasExtension(GLExtension(i)) ? 1 : 0;
        for (int i = 0; i < kWebGLExtensionCount; ++i)
            count += HasWebGLExtension(WebGLExtension(i)) ? 1 : 0;
        return count;
    }

    struct ApiGLESTests : ::testing::Test
    {
        // Undoes each global a test here may have changed, so the order of tests does not matter.
        void TearDown() override
        {
            ClearExtensions();
            SetGfxDevicePlatformHooks(GfxDevicePlatformHooks());
            GetGraphicsCaps() = GraphicsCaps();
            // Static, so the array stays valid after this function returns, for an argument store
            // that keeps the pointer.
            static const char* noArguments[] = {"test"};
            InitializeArguments(1, noArguments);
        }
    };
}

TEST_F(ApiGLESTests, ExtensionStringsSetOnlyTheirOwnBits)
{
    const ExtensionCase cases[] = {
        {"two names, one blank, no trailing blank", "GL_OES_texture_3D GL_OES_vertex_array_object",
            {kGL_OES_texture_3D, kGL_OES_vertex_array_object}, {}, 2},
        {"two blanks in a row", "GL_OES_texture_3D  GL_OES_vertex_array_object ",
            {kGL_OES_texture_3D, kGL_OES_vertex_array_object}, {}, 2},
        {"GL_ prefix", "GL_EXT_sRGB", {kGL_EXT_sRGB}, {}, 1},
        {"no prefix: the WebGL name", "EXT_sRGB", {}, {kEXT_sRGB}, 1},
        {"a longer name with the same start", "GL_EXT_sRGB_write_control", {kGL_EXT_sRGB_write_control}, {}, 1},
        {"GLX_ prefix", "GLX_MESA_query_renderer", {kGLX_MESA_query_renderer}, {}, 1},
        {"unknown names", "GL_EXT_unknown WEBGL_unknown", {}, {}, 2},
        {"null string", nullptr, {}, {}, 0},
    };
    for (const ExtensionCase& row : cases)
    {
        GLExtensionList list;
        SplitExtensionString(row.extensions, list);
        for (std::string_view name : list)
            EXPECT_FALSE(name.empty()) << row.what;
        EXPECT_EQ(row.names, list.size()) << row.what;
        // The bits are not cleared between rows, so the count below also shows that parsing
        // replaces the previous set: the first row sets two bits and the third expects one.
        ParseExtensionList(list);
        for (GLExtension e : row.set)
            EXPECT_TRUE(HasExtension(e)) << row.what << ": " << GetExtensionName(e);
        for (WebGLExtension e : row.webSet)
            EXPECT_TRUE(HasWebGLExtension(e)) << row.what;
        EXPECT_EQ(row.set.size() + row.webSet.size(), CountSetBits()) << row.what;
    }
}

// A hit counts only when a blank or an end of the string lies on both sides. In the first row the
// hit at offset 0 runs on into _linear, so the search has to continue to the full name at offset
// 28. In the XGL row the hit at offset 1 has a letter in front.
TEST_F(ApiGLESTests, ExtensionStringMatchesWholeNamesAtAnyOccurrence)
{
    struct Row
    {
        const char* list;
        const char* name;
        bool found;
    };
    const Row rows[] = {
        {"GL_OES_texture_float_linear GL_OES_texture_float", "GL_OES_texture_float", true},
        {"GL_OES_texture_float_linear", "GL_OES_texture_float", false},
        {"GL_OES_texture_float_linear", "GL_OES_texture", false},
        {"XGL_OES_texture_float GL_A", "GL_OES_texture_float", false},
        {"GL_A GL_OES_texture_float", "GL_OES_texture_float", true},
        {"", "GL_A", false},
        {nullptr, "GL_A", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.found, ExtensionStringHasName(row.list, row.name)) << (row.list ? row.list : "null") << " / " << row.name;
}

// The blank goes before each name rather than between names, so a joined list can be appended
// directly to existing text, and an empty list adds nothing.
TEST_F(ApiGLESTests, JoinedNamesEachHaveABlankInFront)
{
    EXPECT_EQ("", JoinExtensionNames({}));
    EXPECT_EQ(" GL_A GL_B", JoinExtensionNames({"GL_A", "GL_B"}));
}

TEST_F(ApiGLESTests, QueryExtensionAtLevelOneScansEveryOccurrence)
{
    RecordingGLES gl;
    ApiGLES api;
    gl.Install(api);
    // At this level the extensions come as one blank-separated string.
    GetGraphicsCaps().gles.level = kContextLevelES20;
    gl.strings[GL_EXTENSIONS] = "GL_OES_texture_float_linear GL_OES_texture_float";
    EXPECT_TRUE(api.QueryExtension("GL_OES_texture_float"));
    EXPECT_FALSE(api.QueryExtension("GL_OES_texture"));

    GetGraphicsCaps().gles.level = kContextLevelES30;
    gl.indexedExtensions = {"GL_OES_texture_float_linear", "GL_EXT_sRGB"};
    // The string set above still holds this name. The false result shows that at ES 3.0 the
    // indexed names are used instead.
    EXPECT_FALSE(api.QueryExtension("GL_OES_texture_float"));
    EXPECT_TRUE(api.QueryExtension("GL_EXT_sRGB"));
}

TEST_F(ApiGLESTests, NoExtensionsOptionListsNothingAndLoadsNoFallback)
{
    static const char* arguments[] = {"test", "-no-extensions"};
    InitializeArguments(2, arguments);
    RecordingGLES gl;
    ApiGLES api;
    gl.Install(api);
    GetGraphicsCaps().gles.level = kContextLevelES20;
    gl.strings[GL_EXTENSIONS] = "GL_OES_vertex_array_object GL_EXT_debug_label";
    GLExtensionList list;
    api.GetExtensionList(list);
    EXPECT_TRUE(list.empty());
    // Parsing the empty list must leave no bits set, since the loader relies on them.
    ParseExtensionList(list);
    EXPECT_EQ(0u, CountSetBits());
    // The option also overrides a direct query, although the driver string contains the name.
    EXPECT_FALSE(api.QueryExtension("GL_EXT_debug_label"));

    // Static because the hook is a plain function pointer, so the lambda cannot capture. Its
    // address also serves as a non-null answer that is never called.
    static int s_Asked = 0;
    GfxDevicePlatformHooks calls;
    calls.glProcAddress = [](const char*) -> void* { ++s_Asked; return reinterpret_cast<void*>(&s_Asked); };
    SetGfxDevicePlatformHooks(calls);
    ApiGLES loaded;
    // The hook answers any name, so a single lookup would both raise the counter and fill a slot.
    // Zero lookups and null slots show that the extension entry points were not even tried.
    loaded.Load(kContextLevelES20);
    EXPECT_EQ(0, s_Asked);
    EXPECT_EQ(nullptr, loaded.glLabelObjectEXT);
    EXPECT_EQ(nullptr, loaded.glMapBufferOES);
}

namespace
{
    // Platform lookup answers: a distinct address per name it is given.
    std::map<std::string, int>& PlatformNames()
    {
        // Map nodes do not move when others are inserted, so the address of a value identifies its
        // name for as long as the entry exists.
        static std::map<std::string, int> names;
        return names;
    }

    // Unknown names give null, as a platform lookup does for a function it does not export.
    void* LookupPlatformName(const char* name)
    {
        auto found = PlatformNames().find(name);
        return found != PlatformNames().end() ? static_cast<void*>(&found->second) : nullptr;
    }

    // Turns function pointers of different types into one comparable type.
    template<typename Slot>
    void* Address(Slot slot)
    {
        return reinterpret_cast<void*>(slot);
    }
}

// Covers the two ways a table row can act: an extension function that replaces a core one already
// loaded, and one that only fills a slot that is still empty. In both cases the extension has to
// be listed; being exported is not enough.
TEST_F(ApiGLESTests, LoaderReplacesFillsAndFallsBackInTableOrder)
{
    GfxDevicePlatformHooks calls;
    calls.glProcAddress = &LookupPlatformName;
    SetGfxDevicePlatformHooks(calls);
    struct Row
    {
        const char* what;
        std::vector<std::string> listed;
        std::vector<std::string> exported;
        // Picks the slot to inspect; the lambdas below capture nothing and so convert to this
        // pointer.
        void* (*slot)(const ApiGLES&);
        const char* expected; // platform name in the slot; null: the core function; "": none
    };
    auto multisampleStorage = [](const ApiGLES& api) { return Address(api.glRenderbufferStorageMultisample); };
    auto multisampleTexture = [](const ApiGLES& api) { return Address(api.glFramebufferTexture2DMultisample); };
    auto label = [](const ApiGLES& api) { return Address(api.glLabelObjectEXT); };
    const Row rows[] = {
        {"core and EXT exported, extension listed: EXT", {"GL_EXT_multisampled_render_to_texture"},
            {"glRenderbufferStorageMultisampleEXT"}, multisampleStorage, "glRenderbufferStorageMultisampleEXT"},
        {"core and EXT exported, extension not listed: core", {}, {"glRenderbufferStorageMultisampleEXT"},
            multisampleStorage, nullptr},
        {"fill keeps the first found", {"GL_EXT_multisampled_render_to_texture", "GL_IMG_multisampled_render_to_texture"},
            {"glFramebufferTexture2DMultisampleEXT", "glFramebufferTexture2DMultisampleIMG"}, multisampleTexture,
            "glFramebufferTexture2DMultisampleEXT"},
        {"IMG only after EXT is missing", {"GL_EXT_multisampled_render_to_texture", "GL_IMG_multisampled_render_to_texture"},
            {"glFramebufferTexture2DMultisampleIMG"}, multisampleTexture, "glFramebufferTexture2DMultisampleIMG"},
        {"a stub the platform answers for an unlisted extension stays out", {}, {"glLabelObjectEXT"}, label, ""},
        {"listed label extension", {"GL_EXT_debug_label"}, {"glLabelObjectEXT"}, label, "glLabelObjectEXT"},
    };
    for (const Row& row : rows)
    {
        // Names exported for the previous row must not answer for this one.
        PlatformNames().clear();
        for (const std::string& name : row.exported)
            PlatformNames()[name] = 0;
        GLExtensionList list(row.listed.begin(), row.listed.end());
        // Parsing comes before loading, because the loader decides by the extension bits.
        ParseExtensionList(list);
        ApiGLES api;
        api.Load(kContextLevelES30);
        void* slot = row.slot(api);
        // The core function is not in the fake map, so its address is taken from the general
        // lookup.
        if (row.expected == nullptr)
            EXPECT_EQ(GetGLProcAddress("glRenderbufferStorageMultisample"), slot) << row.what;
        else if (*row.expected == '\0')
            EXPECT_EQ(nullptr, slot) << row.what;
        else
            EXPECT_EQ(LookupPlatformName(row.expected), slot) << row.what;
    }
    // Guards the comparison above: were the core lookup null, an empty slot would equal it and
    // pass. The EXT name must not resolve there either, or core and extension could not be told
    // apart.
    EXPECT_NE(nullptr, GetGLProcAddress("glRenderbufferStorageMultisample"));
    EXPECT_EQ(nullptr, GetGLProcAddress("glRenderbufferStorageMultisampleEXT"));
}

TEST_F(ApiGLESTests, CheckErrorsLogsElevenOfTwelveAndStops)
{
    RecordingGLES gl;
    ApiGLES api;
    gl.Install(api);
    // One more error than gets read. Reporting stops once the count exceeds 10, which happens at
    // the eleventh, so eleven are logged and one stays in the queue.
    gl.errors.assign(12, GL_INVALID_VALUE);
    TestLogCapture logs;
    ConsoleCapture console;
    EXPECT_FALSE(api.CheckErrors("OPENGL NATIVE PLUG-IN ERROR", "Plugin.cpp", 42));
    ASSERT_EQ(11u, logs.Count());
    // The caller's text is put in front with a colon, and its file and line are passed on to the
    // log.
    EXPECT_EQ("OPENGL NATIVE PLUG-IN ERROR: GL_INVALID_VALUE: Numeric argument out of range", logs.Messages()[0]);
    EXPECT_EQ(LogMode::kAssert, logs.Modes()[0]);
    EXPECT_EQ("Plugin.cpp", logs.Files()[0]);
    EXPECT_EQ(42, logs.Lines()[0]);
    // The stop notice goes to the console, not to the log, which is why the log count stays at
    // eleven.
    EXPECT_NE(std::string::npos, console.Text().find("GLES: error count exceeds 10, stop reporting errors\n"));
    EXPECT_EQ(1u, gl.errors.size());
}

TEST_F(ApiGLESTests, CheckErrorsNamesEachError)
{
    const std::pair<GLenum, const char*> rows[] = {
        {GL_INVALID_ENUM, "GL_INVALID_ENUM: enum argument out of range"},
        {GL_INVALID_VALUE, "GL_INVALID_VALUE: Numeric argument out of range"},
        {GL_INVALID_OPERATION, "GL_INVALID_OPERATION: Operation illegal in current state"},
        {GL_STACK_OVERFLOW, "GL_STACK_OVERFLOW_KHR: OpenGL stack overflow"},
        {GL_STACK_UNDERFLOW, "GL_STACK_UNDERFLOW_KHR: OpenGL stack underflow"},
        {GL_OUT_OF_MEMORY, "GL_OUT_OF_MEMORY: Not enough memory left to execute command"},
        {GL_INVALID_FRAMEBUFFER_OPERATION, "GL_INVALID_FRAMEBUFFER_OPERATION: Framebuffer is not complete or incompatible with command"},
        {0x1234, "Unknown error"},
    };
    RecordingGLES gl;
    ApiGLES api;
    gl.Install(api);
    // An empty queue is success, and with a null prefix the messages below carry the bare error
    // text.
    EXPECT_TRUE(api.CheckErrors(nullptr, "", 0));
    for (const auto& [error, text] : rows)
    {
        gl.errors = {error};
        // A new capture per row, so the count of one belongs to this error alone.
        TestLogCapture logs;
        EXPECT_FALSE(api.CheckErrors(nullptr, "", 0));
        ASSERT_EQ(1u, logs.Count());
        EXPECT_EQ(text, logs.Messages()[0]);
    }
    // A table without a loaded glGetError reports success instead of calling through null.
    api.glGetError = nullptr;
    EXPECT_TRUE(api.CheckErrors(nullptr, "", 0));
}

TEST_F(ApiGLESTests, LabelsGoThroughTheLoadedEntryPointsOnly)
{
    RecordingGLES gl;
    ApiGLES api;
    gl.Install(api);
    // A reference into the global record: the change to hasDebugLabel further down needs no second
    // InitTranslation.
    GraphicsCapsGLES& caps = GetGraphicsCaps().gles;
    caps.hasDebugLabel = true;
    caps.hasKHRDebug = false;
    api.InitTranslation(GetGraphicsCaps(), kContextLevelES30);
    api.ObjectLabel(kLabelTexture, 7, "tex");
    // The length 0 tells the extension call that the label ends at its terminator.
    EXPECT_EQ(std::vector<std::string>{"glLabelObjectEXT(0x1702, 0x7, 0, \"tex\")"}, gl.calls);
    gl.Clear();
    // The capability alone is not enough: with the entry point missing, labelling is skipped.
    api.glLabelObjectEXT = nullptr;
    api.ObjectLabel(kLabelTexture, 7, "tex");
    EXPECT_TRUE(gl.calls.empty());
    caps.hasDebugLabel = false;
    api.ObjectLabel(kLabelTexture, 7, "tex");
    EXPECT_TRUE(gl.calls.empty());
}

TEST_F(ApiGLESTests, ContextHandleRefusesTheNoContextMarker)
{
    ApiGLES api;
    EXPECT_EQ(kNoGLContext, api.GetContext());
    EXPECT_TRUE(api.SetContext(5));
    // The marker is rejected and the handle set before it is kept.
    EXPECT_FALSE(api.SetContext(kNoGLContext));
    EXPECT_EQ(GLContextHandle(5), api.GetContext());
    // SetContext only records a handle in the table; no context became current on this thread.
    EXPECT_EQ(kNoGLContext, GetCurrentGLContext());
}
