#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLFramework.h"
#include "Platform/Metal/MTLStandIn.h"

#include "Platform/Foundation/NSError.h"

#include <gtest/gtest.h>

namespace
{
    // GoogleTest builds a new object of this class for each test, so every test starts with its
    // own device and an empty error.
    class MetalLibraryTest : public ::testing::Test
    {
    protected:
        // Returns a null library on failure and replaces error on each call. Read error before
        // compiling again, because the text of the earlier failure is released with it.
        MTLRef<MTLLibrary> Compile(const char* source, const MTLCompileOptions* options = nullptr)
        {
            NSError* raw = nullptr;
            MTLRef<MTLLibrary> library = MTLRef<MTLLibrary>::Adopt(device->newLibraryWithSource(source, options, &raw));
            error = MTLRef<NSError>::Adopt(raw);
            return library;
        }
        MTLRef<MTLDevice> device = MTLRef<MTLDevice>::Adopt(MTLCreateSystemDefaultDevice());
        MTLRef<NSError> error;
    };

    // Varied on purpose: attributes out of index order and with loose spacing, a function inside a
    // comment, a stage-in struct without attributes, and functions behind conditionals. With no
    // options given, WITH_KERNEL is undefined, which selects cs_other, and LEVEL counts as 0,
    // which drops fs_fast.
    const char* const kShaders = R"(
#include <metal_stdlib>
using namespace metal;
struct VertexIn {
    float3 position [[attribute(0)]];
    half4 color [[ attribute(3) ]];
    packed_uchar4 bones [[attribute(1)]];
};
struct VertexOut { float4 position [[position]]; };
// vertex VertexOut commented(VertexIn in [[stage_in]]);
vertex VertexOut vs_main(VertexIn in [[stage_in]], constant float4x4& mvp [[buffer(1)]]) { VertexOut o; return o; }
fragment half4 fs_main(VertexOut in [[stage_in]]) { return half4(1); }
#ifdef WITH_KERNEL
kernel void cs_main(uint2 id [[thread_position_in_grid]]) {}
#else
kernel void cs_other(uint id [[thread_position_in_grid]]) {}
#endif
#if defined(__FAST_MATH__) && LEVEL >= 2
fragment float4 fs_fast() { return float4(0); }
#endif
[[patch(quad, 4)]] vertex VertexOut ds_main(patch_control_point<VertexIn> in [[stage_in]]) { VertexOut o; return o; }
)";
}

TEST_F(MetalLibraryTest, FindsFunctionsWithTheirStageInputs)
{
    MTLRef<MTLLibrary> library = Compile(kShaders);
    // The streamed part is evaluated only when the assertion fails. On success error may hold
    // null, and reading it unconditionally would dereference that.
    ASSERT_TRUE(library) << error->localizedDescription();
    EXPECT_EQ((std::vector<std::string>{"vs_main", "fs_main", "cs_other", "ds_main"}), library->functionNames());

    MTLRef<MTLFunction> vs = MTLRef<MTLFunction>::Adopt(library->newFunctionWithName("vs_main"));
    ASSERT_TRUE(vs);
    EXPECT_EQ(MTLFunctionTypeVertex, vs->functionType());
    const auto& attributes = vs->vertexAttributes();
    ASSERT_EQ(3u, attributes.size());
    // Listed in the order VertexIn declares its members, not by attribute index, hence 0, 3, 1.
    // The same order is expected from vertexAttributes().
    struct Expected { const char* name; NSUInteger index; MTLDataType type; } expected[] = {
        {"position", 0, 5}, {"color", 3, 19}, {"bones", 1, 52},
    };
    // The size assertion above keeps this indexing in range for both arrays.
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(expected[i].name, attributes[i].name);
        EXPECT_EQ(expected[i].index, attributes[i].attributeIndex);
        EXPECT_EQ(expected[i].type, attributes[i].attributeType);
    }
    // The patch kind and the count of 4 come from [[patch(quad, 4)]]. The attributes are reached
    // through patch_control_point<VertexIn>, which is what marks them as control point data.
    MTLRef<MTLFunction> ds = MTLRef<MTLFunction>::Adopt(library->newFunctionWithName("ds_main"));
    ASSERT_TRUE(ds);
    EXPECT_EQ(MTLPatchTypeQuad, ds->patchType());
    EXPECT_EQ(4, ds->patchControlPointCount());
    EXPECT_TRUE(ds->vertexAttributes()[0].isPatchControlPointData);
    MTLRef<MTLFunction> fs = MTLRef<MTLFunction>::Adopt(library->newFunctionWithName("fs_main"));
    EXPECT_EQ(MTLFunctionTypeFragment, fs->functionType());
    EXPECT_TRUE(fs->vertexAttributes().empty()); // a stage-in struct without attributes
    // A missing name gives null, so there is no reference to adopt in these two checks.
    EXPECT_EQ(nullptr, library->newFunctionWithName("commented"));
    EXPECT_EQ(nullptr, library->newFunctionWithName("absent"));
}

// fs_fast needs both fast math and a LEVEL of at least 2: the second case fails the first
// condition, the third has LEVEL 1 and fails the other. cs_main and cs_other sit in opposite
// branches, so exactly one of them is expected each time.
TEST_F(MetalLibraryTest, MacrosAndFastMathChooseTheFunctions)
{
    struct Case { bool fastMath; const char* level; bool withKernel; bool hasFast; };
    const Case cases[] = {
        {true, "2", false, true},
        {false, "2", false, false},
        {true, "1", true, false},
    };
    for (const Case& c : cases)
    {
        MTLRef<MTLCompileOptions> options = MTLRef<MTLCompileOptions>::Adopt(new MTLCompileOptions());
        options->setFastMathEnabled(c.fastMath);
        MTLPreprocessorMacros macros{{"LEVEL", c.level}};
        // #ifdef asks only whether the macro is defined, so its value plays no part.
        if (c.withKernel)
            macros["WITH_KERNEL"] = "";
        options->setPreprocessorMacros(macros);
        MTLRef<MTLLibrary> library = Compile(kShaders, options.get());
        ASSERT_TRUE(library);
        // Kept in a local so that both iterators used by has belong to the same vector.
        const std::vector<std::string> names = library->functionNames();
        auto has = [&](const char* name) { return std::find(names.begin(), names.end(), name) != names.end(); };
        EXPECT_EQ(c.withKernel, has("cs_main"));
        EXPECT_EQ(!c.withKernel, has("cs_other"));
        EXPECT_EQ(c.hasFast, has("fs_fast"));
        // fs_main stands outside all conditionals and exists in each case, which makes it usable
        // for checking that a function reports its library's fast math setting.
        MTLRef<MTLFunction> fs = MTLRef<MTLFunction>::Adopt(library->newFunctionWithName("fs_main"));
        EXPECT_EQ(c.fastMath, fs->fastMathEnabled());
    }
}

TEST_F(MetalLibraryTest, CompileErrorsCarryBothTexts)
{
    struct Case { const char* source; const char* message; };
    const Case cases[] = {
        {"vertex float4 v() {}\n#error no such variant\n", "program_source:2: error: no such variant"},
        {"#if 1\nvertex float4 v() {}\n", "program_source:1: error: unterminated conditional directive"},
        {"#endif\n", "program_source:1: error: #endif without #if"},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(Compile(c.source));
        // Fatal, because the next two checks dereference error.
        ASSERT_TRUE(error);
        EXPECT_EQ(c.message, error->localizedDescription());
        EXPECT_EQ("Compilation failed", error->localizedFailureReason());
    }
    // An #error in an inactive branch is no error.
    EXPECT_TRUE(Compile("#ifdef NEVER\n#error hidden\n#endif\nvertex float4 v() {}\n"));
}

// Faults stay in force until they are set again. The compile fault is set first and then cleared,
// while nilPipelines keeps its 1 in the local struct and is handed over again by the second call.
TEST_F(MetalLibraryTest, InjectedCompileErrorAndPipelineFaults)
{
    MTLStandInFaults faults;
    faults.compileError = "injected";
    faults.nilPipelines = 1;
    MTLStandInSetFaults(faults);
    EXPECT_FALSE(Compile(kShaders));
    EXPECT_EQ("injected", error->localizedDescription());
    faults.compileError.clear();
    MTLStandInSetFaults(faults);
    MTLRef<MTLLibrary> library = Compile(kShaders);
    MTLRef<MTLRenderPipelineDescriptor> d = MTLRef<MTLRenderPipelineDescriptor>::Adopt(new MTLRenderPipelineDescriptor());
    MTLRef<MTLFunction> vs = MTLRef<MTLFunction>::Adopt(library->newFunctionWithName("vs_main"));
    d->setVertexFunction(vs.get());
    d->colorAttachments()[0]->setPixelFormat(MTLPixelFormatBGRA8Unorm);
    NSError* raw = nullptr;
    // A count of 1 makes one creation fail: this call uses it up, and the same descriptor yields a
    // state in the next.
    EXPECT_EQ(nullptr, device->newRenderPipelineStateWithDescriptor(d.get(), &raw));
    // The temporary releases the error at the end of the statement.
    MTLRef<NSError>::Adopt(raw);
    MTLRef<MTLRenderPipelineState> state = MTLRef<MTLRenderPipelineState>::Adopt(device->newRenderPipelineStateWithDescriptor(d.get(), nullptr));
    ASSERT_TRUE(state);
    d->colorAttachments()[0]->setPixelFormat(MTLPixelFormatRGBA8Unorm); // the state kept its own copy
    EXPECT_EQ(MTLPixelFormatBGRA8Unorm, state->descriptor().colorAttachments().peek(0)->pixelFormat());
    // Without this, faults set here would still apply to tests that run later in the process.
    MTLStandInSetFaults({});
}

TEST(MetalFrameworkTest, ClassTableMakesDescriptorsByName)
{
    static const char* const kNames[] = {
        "MTLDepthStencilDescriptor", "MTLStencilDescriptor", "MTLRenderPipelineDescriptor", "MTLComputePipelineDescriptor",
        "MTLRenderPipelineColorAttachmentDescriptor", "MTLRenderPassDescriptor", "MTLRenderPassAttachmentDescriptor",
        "MTLRenderPassColorAttachmentDescriptor", "MTLRenderPassDepthAttachmentDescriptor", "MTLRenderPassStencilAttachmentDescriptor",
        "MTLSamplerDescriptor", "MTLVertexDescriptor", "MTLVertexAttributeDescriptor", "MTLVertexBufferLayoutDescriptor",
        "MTLTextureDescriptor", "MTLCompileOptions", "MTLStageInputOutputDescriptor", "MTLHeapDescriptor",
        "MTLBufferLayoutDescriptor", "MTLAttributeDescriptor",
    };
    MTLFrameworkBundle* bundle = MTLFrameworkBundle::metalBundle();
    for (const char* name : kNames)
    {
        const MTLClass* cls = bundle->classNamed(name);
        ASSERT_NE(nullptr, cls) << name;
        NSObject* object = cls->newObject();
        // The cast is unchecked, so each entry of kNames has to be a class derived from
        // MTLDescriptorBase. Comparing className() catches a table entry that builds the wrong
        // type.
        EXPECT_EQ(std::string(name), static_cast<MTLDescriptorBase*>(object)->className());
        object->release();
    }
    EXPECT_EQ(nullptr, bundle->classNamed("MTLNoSuchDescriptor"));
    EXPECT_EQ(nullptr, MTLNewOfClass<MTLSamplerDescriptor>(bundle->classNamed("MTLTextureDescriptor"))); // not that class

    // The class table is shared, so the removal has to be undone. The lookup after the restore
    // shows that the class can be made again.
    MTLStandInRemoveClass("MTLHeapDescriptor");
    EXPECT_EQ(nullptr, bundle->classNamed("MTLHeapDescriptor"));
    MTLStandInRestoreClasses();
    MTLRef<MTLHeapDescriptor> heap = MTLRef<MTLHeapDescriptor>::Adopt(MTLNewOfClass<MTLHeapDescriptor>(bundle->classNamed("MTLHeapDescriptor")));
    EXPECT_TRUE(heap);
}

// Values are changed in the source after copying. A copy that shared its attachment objects would
// show the new load action and clear depth.
TEST(MetalFrameworkTest, CopiesAreDeep)
{
    MTLRef<MTLRenderPassDescriptor> pass = MTLRef<MTLRenderPassDescriptor>::Adopt(MTLRenderPassDescriptor::renderPassDescriptor());
    pass->colorAttachments()[2]->setLoadAction(MTLLoadActionClear);
    pass->depthAttachment()->setClearDepth(0.5);
    MTLRef<MTLRenderPassDescriptor> copy = MTLRef<MTLRenderPassDescriptor>::Adopt(pass->copy());
    pass->colorAttachments()[2]->setLoadAction(MTLLoadActionLoad);
    pass->depthAttachment()->setClearDepth(1.0);
    EXPECT_EQ(MTLLoadActionClear, copy->colorAttachments()[2]->loadAction());
    EXPECT_EQ(0.5, copy->depthAttachment()->clearDepth());
    EXPECT_EQ(nullptr, copy->colorAttachments()[8]); // past the last index
    // The count is not reset here and may include errors of earlier tests, so the check asks only
    // for more than zero.
    EXPECT_GT(MTLStandInErrorCount(), 0);

    MTLRef<MTLVertexDescriptor> vertex = MTLRef<MTLVertexDescriptor>::Adopt(new MTLVertexDescriptor());
    vertex->attributes()[4]->setFormat(31);
    vertex->layouts()[1]->setStride(24);
    MTLRef<MTLVertexDescriptor> vertexCopy = MTLRef<MTLVertexDescriptor>::Adopt(vertex->copy());
    vertex->attributes()[4]->setFormat(29);
    EXPECT_EQ(31u, vertexCopy->attributes()[4]->format());
    EXPECT_EQ(24u, vertexCopy->layouts()[1]->stride());
}

// Switches three optional methods off, then returns to the default profile, which later tests rely
// on.
TEST(MetalFrameworkTest, OptionalMethodsFollowTheProfile)
{
    MTLStandInProfile older;
    older.functionSetLabel = false;
    older.heapDescriptorStorageModeAndSize = false;
    older.presentDrawableAfterMinimumDuration = false;
    MTLStandInSetProfile(older);
    EXPECT_FALSE(MTLProtocolDeclaresInstanceMethod("MTLFunction", "setLabel:"));
    // One heap descriptor is kept across the compat call. Its answer changes from false to true,
    // so respondsToSelector reflects the present state and not that at creation.
    MTLRef<MTLHeapDescriptor> heap = MTLRef<MTLHeapDescriptor>::Adopt(new MTLHeapDescriptor());
    EXPECT_FALSE(heap->respondsToSelector("setStorageMode:"));
    MTLStandInAddHeapDescriptorCompat();
    EXPECT_TRUE(heap->respondsToSelector("setStorageMode:"));
    EXPECT_TRUE(heap->respondsToSelector("size"));
    MTLStandInSetProfile(MTLStandInProfile());
    EXPECT_TRUE(MTLProtocolDeclaresInstanceMethod("MTLFunction", "setLabel:"));
    EXPECT_TRUE(MTLProtocolDeclaresInstanceMethod("MTLBlitCommandEncoder", "optimizeContentsForGPUAccess:"));
    EXPECT_FALSE(MTLProtocolDeclaresInstanceMethod("MTLFunction", "noSuchMethod"));
}
