// Cube textures and kernel lookups over recording bindings: which graphics format and flags reach
// the engine from each constructor, an invalid format creating nothing, a refused creation raising
// each class's own message; the kernel index and the engine's refusal passed on.
#include "Scripts/Engine/Core/Cubemap.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/ScriptingBackend/RegisterInternalCalls.h"
#include "Scripts/Engine/Core/CoreTexts.h"
#include "Scripts/Engine/EngineScriptsTestSupport.h"
#include "TestSupport/ScriptingBackend/ScriptTestHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace TrelmEngine;
using Experimental::Rendering::FormatUsage;
using Experimental::Rendering::GraphicsFormat;
using Experimental::Rendering::TextureCreationFlags;

namespace
{
// The texture format the device refuses, the graphics format it cannot sample.
constexpr TextureFormat kRefusedTextureFormat = TextureFormat(5);
// Refused by IsFormatSupported below. It differs from the values the other cases produce (12, 40,
// 41, 70 and 71), so only the case meant to fail is turned down.
constexpr GraphicsFormat kRefusedGraphicsFormat = GraphicsFormat(99);
// Answer of both creation fakes. Tests share it, so one that sets it to false must put it back.
bool s_CreationAccepted = true;
// One line of text per creation that reached the engine side, in call order.
std::vector<std::string> s_Created;

// A graphics format that names its texture format and colour space: 41 is RGBA32 in sRGB.
GraphicsFormat FakeGraphicsFormat(TextureFormat format, unsigned char sRGB) { return GraphicsFormat(int32_t(format) * 10 + (sRGB ? 1 : 0)); }
unsigned char SupportsTextureFormat(TextureFormat format) { return format != kRefusedTextureFormat; }
unsigned char IsFormatSupported(GraphicsFormat format, FormatUsage) { return format != kRefusedGraphicsFormat; }
// Same answer for each format, so compression plays no part in the results.
unsigned char IsCompressed(TextureFormat) { return 0; }
// Starts at 70 to stay clear of the values FakeGraphicsFormat gives for RGBA32: DefaultFormat(1)
// becomes 71, which proves that the default was resolved through this call.
GraphicsFormat DefaultGraphicsFormat(Experimental::Rendering::DefaultFormat format) { return GraphicsFormat(70 + int32_t(format)); }

// Logs before it answers, so a refused creation is recorded too. A 16-wide RGBA32 cube with mips
// reads "cube 16 40 1": width, graphics format, flags. The suffix appears only for a non-null
// native pointer, whose address is not dereferenced.
unsigned char CreateCubemap(Cubemap*, int32_t width, GraphicsFormat format, TextureCreationFlags flags, void* nativeTex)
{
    s_Created.push_back("cube " + std::to_string(width) + " " + std::to_string(int32_t(format)) + " " + std::to_string(int32_t(flags)) +
                        (nativeTex ? " native" : ""));
    return s_CreationAccepted;
}
// Same record with the cube count after the width, as in "array 32x3 41 1".
unsigned char CreateCubemapArray(CubemapArray*, int32_t width, int32_t count, GraphicsFormat format, TextureCreationFlags flags)
{
    s_Created.push_back("array " + std::to_string(width) + "x" + std::to_string(count) + " " + std::to_string(int32_t(format)) + " " +
                        std::to_string(int32_t(flags)));
    return s_CreationAccepted;
}
int32_t FindKernel(ComputeShader*, Tarnix::String* name)
{
    const std::string text = ScriptingTest::Utf8(name);
    // Knows a single kernel. The message is built in a temporary that lives until RaiseNew's full
    // expression ends, so c_str() stays valid for the call.
    if (text != "CSMain")
        Tarnix::RaiseNew(Tarnix::ArgumentException::StaticClass(), ("Kernel '" + text + "' not found.").c_str());
    return 2;
}

// Yields an object on which the test then calls Ctor itself, so that each case can choose its
// overload.
template<class T>
T* NewTexture()
{
    return static_cast<T*>(T::StaticClass()->NewObject());
}
} // namespace

namespace EngineScriptsTest
{
// Has to take effect before the tests below, as the constructors reach the fakes only through
// these bindings. The names leave out the parameter lists that the call sites spell out. The casts
// erase the function types, so a fake whose parameters or return type drift from its call site
// still compiles and then misreads its arguments.
void BindCubemapRecordingCalls()
{
    BindInternalCall("TrelmEngine.SystemInfo::SupportsTextureFormatNative", reinterpret_cast<const void*>(&SupportsTextureFormat));
    BindInternalCall("TrelmEngine.SystemInfo::IsFormatSupported", reinterpret_cast<const void*>(&IsFormatSupported));
    BindInternalCall("TrelmEngine.SystemInfo::GetGraphicsFormat", reinterpret_cast<const void*>(&DefaultGraphicsFormat));
    BindInternalCall("TrelmEngine.Experimental.Rendering.GraphicsFormatUtility::GetGraphicsFormat_Native_TextureFormat",
                     reinterpret_cast<const void*>(&FakeGraphicsFormat));
    BindInternalCall("TrelmEngine.Experimental.Rendering.GraphicsFormatUtility::IsCompressedTextureFormat", reinterpret_cast<const void*>(&IsCompressed));
    BindInternalCall("TrelmEngine.Cubemap::Internal_CreateImpl", reinterpret_cast<const void*>(&CreateCubemap));
    BindInternalCall("TrelmEngine.CubemapArray::Internal_CreateImpl", reinterpret_cast<const void*>(&CreateCubemapArray));
    BindInternalCall("TrelmEngine.ComputeShader::FindKernel", reinterpret_cast<const void*>(&FindKernel));
}
} // namespace EngineScriptsTest

TEST(CubemapTests, EachConstructorHandsTheEngineItsFormatAndFlags)
{
    // Each row runs one constructor and gives the record it should leave. RGBA32 counts as 4 in
    // the fake conversion, so 40 is its linear form and 41 its sRGB form: a Cubemap gives 40, a
    // CubemapArray 41 unless linear is passed. Formats given directly, such as 12, must arrive
    // untouched. The lambdas capture nothing, which is what lets them convert to plain function
    // pointers.
    const struct
    {
        const char* what;
        void (*make)();
        const char* created; // "" when nothing is created
    } cases[] = {
        {"Cubemap(w, format, mips) is linear", [] { NewTexture<Cubemap>()->Ctor(16, TextureFormat::RGBA32, true); }, "cube 16 40 1"},
        {"Cubemap(w, format, no mips, native)", [] { NewTexture<Cubemap>()->Ctor(8, TextureFormat::RGBA32, false, reinterpret_cast<void*>(0x10)); }, "cube 8 40 0 native"},
        {"Cubemap(w, graphics format, flags)", [] { NewTexture<Cubemap>()->Ctor(4, GraphicsFormat(12), TextureCreationFlags::MipChain); }, "cube 4 12 1"},
        {"Cubemap(w, default format, flags)", [] { NewTexture<Cubemap>()->Ctor(4, Experimental::Rendering::DefaultFormat(1), TextureCreationFlags(0)); }, "cube 4 71 0"},
        {"CubemapArray(w, n, format, mips) is sRGB", [] { NewTexture<CubemapArray>()->Ctor(32, 3, TextureFormat::RGBA32, true); }, "array 32x3 41 1"},
        {"CubemapArray(w, n, format, mips, linear)", [] { NewTexture<CubemapArray>()->Ctor(32, 3, TextureFormat::RGBA32, true, true); }, "array 32x3 40 1"},
        {"CubemapArray(w, n, graphics format, flags)", [] { NewTexture<CubemapArray>()->Ctor(2, 1, GraphicsFormat(12), TextureCreationFlags(0)); }, "array 2x1 12 0"},
        {"CubemapArray(w, n, default format, flags)", [] { NewTexture<CubemapArray>()->Ctor(2, 1, Experimental::Rendering::DefaultFormat(0), TextureCreationFlags::MipChain); }, "array 2x1 70 1"},
        {"a refused texture format", [] { NewTexture<Cubemap>()->Ctor(16, kRefusedTextureFormat, true); }, ""},
        {"a refused graphics format", [] { NewTexture<CubemapArray>()->Ctor(16, 2, kRefusedGraphicsFormat, TextureCreationFlags(0)); }, ""},
    };
    // A reference to the shared log, not a copy, so messages added while a case runs are visible
    // here.
    std::vector<std::string>& logged = EngineScriptsTest::GetRecorded().loggedMessages;
    for (const auto& c : cases)
    {
        // Both logs are emptied for each row, so a record or message left by the previous one
        // cannot satisfy or spoil the next.
        s_Created.clear();
        logged.clear();
        c.make();
        const bool refused = *c.created == '\0';
        // Compares the whole list, so a second creation fails the row just as a missing one does.
        EXPECT_EQ(refused ? std::vector<std::string>{} : std::vector<std::string>{c.created}, s_Created) << c.what;
        // Ties the two outcomes together: a refusal logs exactly one message and creates nothing,
        // while an accepted format logs none.
        EXPECT_EQ(refused ? 1u : 0u, logged.size()) << c.what << ": the validation logs a refused format";
    }
}

TEST(CubemapTests, ARefusedCreationRaisesEachClassesOwnMessage)
{
    // The format passes validation, so the constructors do reach the creation fakes, and the
    // exception can come only from the refused creation.
    s_CreationAccepted = false;
    Tarnix::Exception* cube = ScriptingTest::RaisedAs<TrelmException>([] { NewTexture<Cubemap>()->Ctor(16, TextureFormat::RGBA32, false); });
    Tarnix::Exception* array = ScriptingTest::RaisedAs<TrelmException>([] { NewTexture<CubemapArray>()->Ctor(16, 2, TextureFormat::RGBA32, false); });
    // Restored before the assertions, because a failing ASSERT leaves the function at once and
    // would keep creation refused for later tests.
    s_CreationAccepted = true;
    ASSERT_NE(nullptr, cube);
    ASSERT_NE(nullptr, array);
    // The two texts are checked separately, so swapping the messages between the classes would be
    // noticed.
    EXPECT_EQ(CoreTexts::kCubemapCreateFailed, ScriptingTest::Utf8(cube->GetMessage()));
    EXPECT_EQ(CoreTexts::kCubemapArrayCreateFailed, ScriptingTest::Utf8(array->GetMessage()));
}

TEST(ComputeShaderTests, TheKernelIndexAndTheEnginesRefusalPassThrough)
{
    ComputeShader* shader = static_cast<ComputeShader*>(ComputeShader::StaticClass()->NewObject());
    EXPECT_EQ(2, shader->FindKernel(Tarnix::String::New("CSMain")));
    // The exception starts in the bound fake and crosses ComputeShader::FindKernel, which must
    // neither replace it nor return an index.
    Tarnix::Exception* refused = ScriptingTest::RaisedAs<Tarnix::ArgumentException>([&] { shader->FindKernel(Tarnix::String::New("Blur")); });
    ASSERT_NE(nullptr, refused);
    EXPECT_EQ("Kernel 'Blur' not found.", ScriptingTest::Utf8(refused->GetMessage()));
}
