#include "Runtime/GfxDevice/metal/MetalDeviceTestFixture.h"

#include "Platform/Metal/MTLLibrary.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxMetalDeviceHooks.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "TestSupport/Core/ConsoleCapture.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
    // Holds a vertex and a fragment entry, so one text serves both program types and the entry
    // name alone selects the function.
    const char* const kShaders = R"(struct VertexIn { float4 position [[attribute(0)]]; };
struct VertexOut { float4 position [[position]]; };
vertex VertexOut vs_main(VertexIn in [[stage_in]]) { VertexOut o; return o; }
fragment half4 fs_main(VertexOut in [[stage_in]]) { return half4(1); }
)";
    // The kernel must be called patchKernel, the name GetFunction looks up in the same library.
    // The patch declares 3 control points, which the expected patch counts below are worked out
    // from.
    const char* const kTessellated = R"(struct ControlPoint { float4 position [[attribute(0)]]; };
struct VertexOut { float4 position [[position]]; };
[[patch(triangle, 3)]] vertex VertexOut ds_main(patch_control_point<ControlPoint> in [[stage_in]]) { VertexOut o; return o; }
kernel void patchKernel(uint id [[thread_position_in_grid]]) {}
)";

    struct Header
    {
        // Zero for maxFactor or patchesPerGroup leaves the choice to the program, which replaces
        // it when it finds a patch function.
        uint32_t version = 2, partition = 0, winding = 0, maxFactor = 0, patchesPerGroup = 0, bufferIndex = 0;
    };

    void Put(std::vector<uint8_t>& blob, size_t offset, uint32_t value)
    {
        // Grows the blob when needed but never shortens it, so the same helper appends header
        // words and later overwrites them to damage a finished blob.
        if (blob.size() < offset + 4)
            blob.resize(offset + 4);
        std::memcpy(blob.data() + offset, &value, 4);
    }

    // The extended form: header, entry name, source.
    std::vector<uint8_t> ExtendedBlob(const std::string& entry, const std::string& source, const Header& header = Header())
    {
        std::vector<uint8_t> blob;
        const uint32_t headerSize = header.version >= 2 ? 36 : 32;
        // The extra byte is the name's NUL. For version 2 and "vs_main" the source starts at 36 +
        // 7 + 1 = 44, a number the malformed cases rely on.
        const uint32_t sourceOffset = headerSize + uint32_t(entry.size()) + 1;
        Put(blob, 0, kMetalProgramBlobMagic);
        Put(blob, 4, headerSize);
        Put(blob, 8, header.version);
        Put(blob, 12, sourceOffset);
        Put(blob, 16, header.partition);
        Put(blob, 20, header.winding);
        Put(blob, 24, header.maxFactor);
        Put(blob, 28, header.patchesPerGroup);
        // A version 1 header stops at 32 bytes. Writing this word anyway would push the name to 36
        // while the word at 4 still says 32.
        if (header.version >= 2)
            Put(blob, 32, header.bufferIndex);
        blob.insert(blob.end(), entry.begin(), entry.end());
        blob.push_back(0);
        blob.insert(blob.end(), source.begin(), source.end());
        return blob;
    }

    class GpuProgramMetalTest : public MetalDeviceTestFixture
    {
    protected:
        void SetUp() override
        {
            MetalDeviceTestFixture::SetUp();
            // The base fixture has to be set up first, and without a device no test body runs.
            ASSERT_NE(nullptr, MakeDevice());
        }
        void TearDown() override
        {
            // Programs hold functions and pipelines, so they go while the Metal fixture is still
            // up.
            for (GpuProgramMetal* program : programs)
                TRELM_DELETE(program, kMemShader);
            MetalDeviceTestFixture::TearDown();
        }
        GpuProgramMetal* FromBlob(int type, const std::vector<uint8_t>& blob)
        {
            // The shader name given here is the one the expected error messages quote.
            programs.push_back(GpuProgramMetal::CreateFromBlob(type, blob.data(), blob.size(), "Test/Shader"));
            return programs.back();
        }
        std::vector<GpuProgramMetal*> programs;
    };
}

TEST_F(GpuProgramMetalTest, BlobsInBothFormsGiveTheirEntryAndSource)
{
    Header header;
    header.partition = 2, header.winding = 1, header.bufferIndex = 5;
    GpuProgramMetal* vertex = FromBlob(23, ExtendedBlob("vs_main", kShaders, header));
    EXPECT_TRUE(vertex->IsSupported());
    EXPECT_EQ(kMetalProgramVertex, vertex->GetKind());
    EXPECT_EQ("vs_main", vertex->GetEntryName());
    EXPECT_EQ(kShaders, vertex->GetSource());
    EXPECT_EQ(2u, vertex->GetTessPartitionMode());
    EXPECT_EQ(1u, vertex->GetTessWinding());
    EXPECT_EQ(5u, vertex->GetTessBufferIndex());
    EXPECT_EQ(1u, vertex->GetFunctionCount()) << "the identity variant is made at once";
    ASSERT_NE(nullptr, vertex->GetFunction(kMetalIdentityRemap));
    EXPECT_EQ("vs_main", vertex->GetFunction(kMetalIdentityRemap)->name());

    // Version 1 has no buffer index, even when bytes 32..35 are there.
    header.version = 1;
    // In this blob bytes 32 to 35 are the start of the entry name, "fs_m", so reading them as an
    // index would give a value other than 0. The header still asks for 5, which ExtendedBlob
    // leaves out for this version.
    std::vector<uint8_t> v1 = ExtendedBlob("fs_main", kShaders, header);
    GpuProgramMetal* fragment = FromBlob(24, v1);
    EXPECT_EQ(kMetalProgramFragment, fragment->GetKind());
    EXPECT_EQ(0u, fragment->GetTessBufferIndex());
    EXPECT_TRUE(fragment->IsSupported());

    // The plain form: the first word is the source offset, the name at 4, no tessellation.
    std::vector<uint8_t> plain;
    const std::string entry = "fs_main";
    // 4 + 7 + 1 = 12, which differs from the magic and so marks the plain form.
    Put(plain, 0, uint32_t(4 + entry.size() + 1));
    plain.insert(plain.end(), entry.begin(), entry.end());
    plain.push_back(0);
    plain.insert(plain.end(), kShaders, kShaders + std::strlen(kShaders));
    GpuProgramMetal* old = FromBlob(24, plain);
    EXPECT_TRUE(old->IsSupported());
    EXPECT_EQ("fs_main", old->GetEntryName());
    EXPECT_EQ(0u, old->GetMaxTessFactor());
    EXPECT_EQ(0u, old->GetTessPartitionMode());

    // Empty, or the source at or past the end: a program without source, not failed.
    GpuProgramMetal* empty = FromBlob(23, {});
    EXPECT_TRUE(empty->IsSupported());
    // Kind 0 shows that InitFromSource never ran.
    EXPECT_EQ(0, empty->GetKind());
    // The blob ends right after the name's NUL: its size is 44 and so is its source offset, the
    // smallest offset that counts as having no source.
    std::vector<uint8_t> noSource = ExtendedBlob("vs_main", "");
    GpuProgramMetal* none = FromBlob(23, noSource);
    EXPECT_TRUE(none->IsSupported());
    EXPECT_EQ("", none->GetSource());
}

// Bytes from shader data: every header field and the entry name are checked against the blob
// before they are read.
TEST_F(GpuProgramMetalTest, MalformedBlobsFailWithOneErrorNamingTheShader)
{
    std::vector<std::vector<uint8_t>> blobs;
    // Two bytes cannot hold even the plain form's single word, so nothing is read from them.
    blobs.push_back({0xFE, 0xCA});                                          // shorter than any header
    std::vector<uint8_t> shortHeader = ExtendedBlob("vs_main", kShaders);
    // Twenty bytes are enough to read the version at offset 8, but that version then requires 36.
    shortHeader.resize(20);                                                  // the magic, then cut
    blobs.push_back(shortHeader);
    std::vector<uint8_t> nameAtSource = ExtendedBlob("vs_main", kShaders);
    // 44 is the source offset itself, which checks that the comparison refuses equality as well as
    // anything beyond.
    Put(nameAtSource, 4, 36 + 8);                                            // the name starts at the source
    blobs.push_back(nameAtSource);
    std::vector<uint8_t> namePastEnd = ExtendedBlob("vs_main", kShaders);
    // Far outside the blob; it has to be refused before an address is formed from it.
    Put(namePastEnd, 4, 0xFFFFFF00u);
    blobs.push_back(namePastEnd);
    std::vector<uint8_t> noNul = ExtendedBlob("vs_main", kShaders);
    // Byte 43 held the only NUL between the name and the source. The search stops at byte 44, so a
    // zero later in the blob would not help.
    noNul[36 + 7] = 'x';                                                      // the name runs into the source
    blobs.push_back(noNul);
    for (const std::vector<uint8_t>& blob : blobs)
    {
        GpuProgramMetal* program = FromBlob(23, blob);
        EXPECT_FALSE(program->IsSupported());
        // The source stays empty because each of these blobs is refused before InitFromSource is
        // called.
        EXPECT_EQ("", program->GetSource());
    }
    const char* const reasons[] = {"shorter than its header", "shorter than its header", "its entry name lies at or past its source",
        "its entry name lies at or past its source", "its entry name does not end before its source"};
    // One error per blob, in the order the blobs were pushed: the two short ones first, then the
    // two name offsets, then the missing NUL.
    for (const char* reason : reasons)
        expectedErrors.push_back(std::string("Metal: the program blob of shader 'Test/Shader' is malformed (") + reason + "); the program has no source");
}

TEST_F(GpuProgramMetalTest, RemapCodesCompileWithTheirDefineBlock)
{
    // The switch is found by a plain text search, so its place after the last function and inside
    // a comment makes no difference.
    GpuProgramMetal* program = FromBlob(24, ExtendedBlob("fs_main", std::string(kShaders) + "// TRELM_DISABLE_FASTMATH\n"));
    ASSERT_TRUE(program->IsSupported());
    MTLFunction* identity = program->GetFunction(kMetalIdentityRemap);
    EXPECT_FALSE(identity->fastMathEnabled()) << "the switch counts in a comment too";
    // The identity variant has no define block ahead of it: the text reaches the compiler exactly
    // as the blob held it.
    EXPECT_EQ(std::string(kShaders) + "// TRELM_DISABLE_FASTMATH\n", identity->standInLibrarySource());

    const uint64_t remap = 0x0123456701234560ull; // input entry 0 reads 0, entry 1 reads 6 ...
    MTLFunction* remapped = program->GetFunction(remap);
    ASSERT_NE(nullptr, remapped);
    EXPECT_NE(identity, remapped);
    // Position 0 means that the block precedes all of the source. The low nibbles 0,6,5,4,3,2,1,0
    // fill the first table and the untouched high half gives 7 down to 0, which is also what the
    // identity code holds in both halves.
    EXPECT_EQ(0u, remapped->standInLibrarySource().find("#define XLT_REMAP_I {0,6,5,4,3,2,1,0}\n#define XLT_REMAP_O {7,6,5,4,3,2,1,0}\n"));
    EXPECT_EQ(remapped, program->GetFunction(remap)) << "one compile per code";
    // The identity made at creation and the one remap; the repeated request added nothing.
    EXPECT_EQ(2u, program->GetFunctionCount());

    GpuProgramMetal* fast = FromBlob(24, ExtendedBlob("fs_main", kShaders));
    EXPECT_TRUE(fast->GetFunction(kMetalIdentityRemap)->fastMathEnabled());
}

TEST_F(GpuProgramMetalTest, CompileErrorsAndMissingEntryPointsGoToTheConsole)
{
    // Has to exist before the program, since creation already compiles and prints.
    ConsoleCapture console;
    GpuProgramMetal* broken = FromBlob(24, ExtendedBlob("fs_main", "fragment half4 fs_main() { return half4(1); }\n#error bad variant\n"));
    EXPECT_FALSE(broken->IsSupported());
    EXPECT_NE(std::string::npos, console.Text().find("program_source:2: error: bad variant\nCompilation failed\n\n"));
    EXPECT_NE(std::string::npos, console.Text().find("fragment half4 fs_main() { return half4(1); }\n"));

    GpuProgramMetal* missing = FromBlob(24, ExtendedBlob("no_such_entry", kShaders));
    EXPECT_FALSE(missing->IsSupported());
    // This is the second request for the same code. The first was made during creation and its
    // failure was not remembered, so the library is compiled and the entry looked up once more.
    EXPECT_EQ(nullptr, missing->GetFunction(kMetalIdentityRemap));
    const std::string message = "Metal: Failed to get shader entry point 'no_such_entry'\n";
    size_t count = 0;
    // Moving on by one character after each match counts every occurrence and ends when none is
    // left.
    for (size_t at = console.Text().find(message); at != std::string::npos; at = console.Text().find(message, at + 1))
        ++count;
    EXPECT_EQ(2u, count) << "asked twice, logged twice";
}

TEST_F(GpuProgramMetalTest, PostTessellationVertexProgramsReadTheirPatch)
{
    struct Case
    {
        uint32_t maxFactor, patchesPerGroup;
        uint32_t expectedFactor, expectedPatches;
    };
    // 7 is odd and becomes 8, 0 becomes 64, and 16 is kept. With 3 control points, a patch count
    // of 0 becomes 32 / 3 = 10, while an explicit 4 is kept.
    const Case cases[] = {{7, 0, 8, 10}, {0, 0, 64, 10}, {16, 4, 16, 4}};
    for (const Case& c : cases)
    {
        Header header;
        header.maxFactor = c.maxFactor, header.patchesPerGroup = c.patchesPerGroup;
        GpuProgramMetal* program = FromBlob(23, ExtendedBlob("ds_main", kTessellated, header));
        ASSERT_TRUE(program->IsSupported());
        EXPECT_EQ(uint64_t(MTLPatchTypeTriangle), program->GetPatchType());
        EXPECT_EQ(3, program->GetPatchControlPointCount());
        EXPECT_EQ(c.expectedFactor, program->GetMaxTessFactor()) << c.maxFactor;
        EXPECT_EQ(c.expectedPatches, program->GetPatchesPerThreadgroup()) << c.maxFactor;
        ASSERT_NE(nullptr, program->GetPatchKernel());
        EXPECT_EQ(1u, program->GetTessFactorStepFunction());
    }
    // More than 32 control points: no patch fits a threadgroup.
    const std::string many = std::string(kTessellated).replace(std::string(kTessellated).find("3)]]"), 1, "33");
    GpuProgramMetal* wide = FromBlob(23, ExtendedBlob("ds_main", many));
    EXPECT_EQ(33, wide->GetPatchControlPointCount());
    EXPECT_EQ(0u, wide->GetPatchesPerThreadgroup());

    // The label reaches the patch kernel where functions take labels.
    GpuProgramMetal* labelled = programs.front();
    labelled->SetLabel("Tessellated");
    EXPECT_EQ("Tessellated", labelled->GetPatchKernel()->label());
}

TEST_F(GpuProgramMetalTest, BuiltInProgramsComeFromText)
{
    GpuProgramMetal* program = TRELM_NEW(GpuProgramMetal, kMemShader)();
    programs.push_back(program);
    // Kind 1 is vertex. No blob is involved, so the length excludes the text's NUL and the
    // tessellation fields keep their defaults.
    EXPECT_TRUE(program->CreateFromSource(1, kShaders, std::strlen(kShaders), "vs_main"));
    EXPECT_EQ(kMetalProgramVertex, program->GetKind());
    GpuProgramMetal* missing = TRELM_NEW(GpuProgramMetal, kMemShader)();
    programs.push_back(missing);
    ConsoleCapture console;
    // The source itself compiles; the result is false because the identity function is looked up
    // by a name it lacks.
    EXPECT_FALSE(missing->CreateFromSource(2, kShaders, std::strlen(kShaders), "absent"));
}

// The device's program factory makes Metal programs once the Metal device library is installed.
TEST_F(GpuProgramMetalTest, TheDeviceFactoryMakesMetalPrograms)
{
    InstallGfxDeviceMetal();
    GpuProgramCreation creation;
    creation.shaderName = "Test/Factory";
    const std::vector<uint8_t> blob = ExtendedBlob("fs_main", kShaders);
    GpuProgram* made = device->CreateGpuProgram(24, reinterpret_cast<const char*>(blob.data()), blob.size(), creation);
    GpuProgramMetal* program = dynamic_cast<GpuProgramMetal*>(made);
    ASSERT_NE(nullptr, program);
    // From here the fixture deletes it, like the programs FromBlob makes.
    programs.push_back(program);
    EXPECT_TRUE(program->IsSupported());
    device->SetGpuProgramName(program, "Named");
    EXPECT_EQ("Named", program->GetLabel());

    // With no source the device answers with a program of another class, so the Metal factory's
    // own handling of empty blobs is not what is seen here.
    GpuProgram* dummy = device->CreateGpuProgram(23, "", 0, creation);
    ASSERT_NE(nullptr, dummy);
    EXPECT_EQ(nullptr, dynamic_cast<GpuProgramMetal*>(dummy));
    // Must pass without effect, since the name setter acts on Metal programs only.
    device->SetGpuProgramName(dummy, "ignored");
    // Deleted by hand because the fixture's list holds only GpuProgramMetal pointers.
    TRELM_DELETE(dummy, kMemShader);
    // Puts back empty hooks so that the installed ones do not carry over into later tests.
    SetGfxMetalDeviceHooks({});
}
