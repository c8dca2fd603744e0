// The compute shader: its stored form in every transfer kind (padding, the thread-group size,
// hostile counts), the runtime over the recording device (variant choice, kernels, values from
// the sheet, validation messages, capacities) and compute buffers.

#include "Runtime/Shaders/ComputeShader.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxSkinBoneData.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/FastPropertyNameSerializeTraits.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/ComputeSkinning.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
    // A dimension of -1 places no demand on the bound texture, as the validation test shows with
    // "_Any". The sampler bind point is left at its default, which the round-trip test expects to
    // be -1.
    ComputeShaderResource Resource(const char* name, int32_t bindPoint, int32_t dimension = -1)
    {
        ComputeShaderResource resource;
        resource.name.Init(name);
        resource.bindPoint = bindPoint;
        resource.texDimension = dimension;
        return resource;
    }

    // The offset counts bytes from the start of the parameter's own constant buffer, and an
    // arraySize of 0 is a plain value rather than an array. In these tests type 0 is a float and
    // type 1 an integer.
    ComputeShaderParam Param(const char* name, int32_t type, int32_t offset, int32_t arraySize, int32_t rows, int32_t columns)
    {
        ComputeShaderParam param;
        param.name.Init(name);
        param.type = type;
        param.offset = offset;
        param.arraySize = arraySize;
        param.rowCount = rows;
        param.colCount = columns;
        return param;
    }

    // The code is a placeholder of five bytes, which is enough for the recording device. Its
    // length is no multiple of four, so the stored form needs padding after it. The group width of
    // 64 is what the skinning test counts its groups by.
    ComputeShaderKernel Kernel(const char* name)
    {
        ComputeShaderKernel kernel;
        kernel.name.Init(name);
        const char code[] = "code!";
        // The bound of 5 leaves out the terminating zero that the array also holds.
        for (int i = 0; i < 5; ++i)
            kernel.code.push_back(uint8_t(code[i]));
        kernel.threadGroupSize[0] = 64;
        kernel.threadGroupSize[1] = 1;
        kernel.threadGroupSize[2] = 1;
        return kernel;
    }

    // ---------------------------------------------------------------- stored form
    TEST(ComputeShaderFormatTests, VariantsKernelsAndLayoutsRoundTripInOrder)
    {
        // The first variant keeps its lists empty and the second fills them, so both shapes go
        // through each reader.
        ComputeShaderVariant variants[2];
        variants[0].targetRenderer = 11;
        variants[0].targetLevel = 5;
        variants[1].targetRenderer = 11;
        variants[1].targetLevel = 3;
        variants[1].resourcesResolved = true;
        ComputeShaderKernel kernel = Kernel("CSMain");
        kernel.textures.push_back(Resource("_Source", 2, 2));
        kernel.outBuffers.push_back(Resource("_Result", 1));
        // The sampler pair is 0x25 for the sampler and 3 for its bind point; only the first is
        // compared after reading.
        kernel.builtinSamplers.push_back(ComputeShaderBuiltinSampler{0x25, 3});
        variants[1].kernels.push_back(kernel);
        ComputeShaderCB cb;
        cb.name.Init("Globals");
        cb.byteSize = 32;
        cb.params.push_back(Param("_Scale", 0, 16, 0, 1, 4));
        variants[1].constantBuffers.push_back(cb);

        // The same bytes layout must satisfy both the plain stream reader and the checked one, so
        // each variant is read once by each.
        for (bool checked : {false, true})
        {
            for (const ComputeShaderVariant& variant : variants)
            {
                // A copy is stored, which leaves the row itself untouched as the expected value.
                ComputeShaderVariant written = variant;
                Stored stored = Store(written);
                ComputeShaderVariant read;
                if (checked)
                    CheckedReadValue(stored, read);
                else
                    StreamReadValue(stored, read);
                EXPECT_EQ(variant.targetLevel, read.targetLevel);
                EXPECT_EQ(variant.resourcesResolved, read.resourcesResolved);
                ASSERT_EQ(variant.kernels.size(), read.kernels.size());
                // The first variant ends here, because the checks below index element 0 of lists
                // that are empty in it. The sizes were asserted equal just above, so testing the
                // read side is enough.
                if (read.kernels.empty())
                    continue;
                const ComputeShaderKernel& back = read.kernels[0];
                EXPECT_STREQ("CSMain", back.name.GetName());
                EXPECT_EQ(std::string("code!"), std::string(back.code.begin(), back.code.end()));
                EXPECT_EQ(64u, back.threadGroupSize[0]);
                EXPECT_EQ(1u, back.threadGroupSize[2]);
                ASSERT_EQ(1u, back.textures.size());
                EXPECT_STREQ("_Source", back.textures[0].name.GetName());
                EXPECT_EQ(2, back.textures[0].texDimension);
                // The helper never set this field, so -1 shows that the default survives being
                // stored and read.
                EXPECT_EQ(-1, back.textures[0].samplerBindPoint);
                EXPECT_EQ(0x25u, back.builtinSamplers[0].sampler);
                ASSERT_EQ(1u, read.constantBuffers.size());
                EXPECT_EQ(16, read.constantBuffers[0].params[0].offset);
                EXPECT_EQ(4, read.constantBuffers[0].params[0].colCount);
            }
        }
    }

    TEST(ComputeShaderFormatTests, CodeAndTheResolvedFlagArePaddedToFourBytes)
    {
        // Offsets in the stored kernel: the name fills bytes 0 to 7, the five empty lists 8 to 27,
        // the code's count 28 to 31, the code 32 to 36, its padding 37 to 39, and the group size
        // 40 to 55 with its count first.
        ComputeShaderKernel kernel = Kernel("k");
        const Stored stored = Store(kernel);
        // name 4 + 1 + 3, five empty vectors 20, code 4 + 5 + 3, group size 4 + 12.
        ASSERT_EQ(56u, stored.bytes.size());
        EXPECT_EQ(5u, stored.bytes[28]);
        EXPECT_EQ('!', stored.bytes[36]);
        // Joining the three padding bytes with OR gives 0 only when each of them is 0.
        EXPECT_EQ(0, stored.bytes[37] | stored.bytes[38] | stored.bytes[39]);
        // This is the count of the group-size array. It lands on 40 only if the padding was
        // written; without it the count would start at 37.
        EXPECT_EQ(3u, stored.bytes[40]);

        ComputeShaderVariant variant;
        variant.resourcesResolved = true;
        const Stored flag = Store(variant);
        // Renderer, level and two empty list counts take 16 bytes, so the flag is byte 16 and
        // three bytes of padding bring the total to 20.
        ASSERT_EQ(20u, flag.bytes.size());
        EXPECT_EQ(1u, flag.bytes[16]);
    }

    // Builds the stored bytes by hand, since a count that disagrees with the data after it, or a
    // flag byte of 7, cannot come from storing an ordinary variant. The field order here must
    // follow the stored form exactly.
    struct RawVariant
    {
        dynamic_array<uint8_t> bytes{kMemTempAlloc};
        void Word(uint32_t value)
        {
            // Writes the low byte first, so 11 becomes 0B 00 00 00.
            for (int i = 0; i < 4; ++i)
                bytes.push_back(uint8_t(value >> (8 * i)));
        }
        // A variant of one kernel "k" without resources and with the given group-size words.
        RawVariant(std::initializer_list<uint32_t> groupSize, uint32_t codeLength, uint8_t resolved)
        {
            // The first four words are the renderer, the level, the number of kernels and the
            // length of the kernel's name. The name's single character is then padded to four
            // bytes.
            Word(11);
            Word(5);
            Word(1);
            Word(1);
            bytes.push_back('k');
            bytes.push_back(0);
            bytes.push_back(0);
            bytes.push_back(0);
            // One zero count for each of the kernel's five resource lists.
            for (int i = 0; i < 5; ++i)
                Word(0);
            // No code bytes follow the count, whatever its value. Only 0 therefore describes the
            // data truthfully; a larger count makes the reader run into the words after it.
            Word(codeLength);
            // The group size is stored as an array with its own count, which is why a caller can
            // give it more than three words.
            Word(uint32_t(groupSize.size()));
            for (uint32_t value : groupSize)
                Word(value);
            // A count of zero constant buffers, placed right after the group size, so a reader
            // that stops too early in the group size would take a leftover group word for this
            // count.
            Word(0);
            bytes.push_back(resolved);
            bytes.push_back(0);
            bytes.push_back(0);
            bytes.push_back(0);
        }
    };

    TEST(ComputeShaderFormatTests, AStoredGroupSizeOfFourKeepsThreeAndTheNextFieldsRead)
    {
        // The fourth word, 9, has no place in the three-element field but must still be consumed.
        // If it were left in the stream it would be read as the number of constant buffers, and
        // the flag would be read from the wrong position.
        RawVariant raw({8, 4, 2, 9}, 0, 7);
        Stored stored;
        stored.bytes = raw.bytes;
        ComputeShaderVariant read;
        StreamReadValue(stored, read);
        ASSERT_EQ(1u, read.kernels.size());
        EXPECT_EQ(8u, read.kernels[0].threadGroupSize[0]);
        EXPECT_EQ(4u, read.kernels[0].threadGroupSize[1]);
        EXPECT_EQ(2u, read.kernels[0].threadGroupSize[2]);
        EXPECT_TRUE(read.constantBuffers.empty());
        // A flag byte of 7 is true, and held as 1.
        uint8_t held;
        // The byte is copied out because a comparison through bool could not tell 1 from 7, and a
        // bool holding any other bit pattern is undefined behaviour.
        std::memcpy(&held, &read.resourcesResolved, 1);
        EXPECT_EQ(1u, held);
    }

    TEST(ComputeShaderFormatTests, CountsPastTheStoredBytesFailTheReadWithoutAllocating)
    {
        // The first count is negative when taken as a signed 32-bit number. The second looks
        // plausible, but only 24 bytes follow it: 16 of group size, 4 of constant-buffer count and
        // 4 of flag and padding.
        for (uint32_t codeLength : {0x80000000u, 1000u})
        {
            RawVariant raw({1, 1, 1}, codeLength, 1);
            MemoryCacheReader source(raw.bytes);
            // The reader is set up by hand here so that its failure state can be asked for after
            // the transfer.
            BinaryStreamRead reader(0, kMemDefault);
            reader.InitRead(source, 0, raw.bytes.size());
            ComputeShaderVariant read;
            TestLogCapture log;
            read.Transfer(reader);
            EXPECT_TRUE(reader.GetCachedReader().HasFailed()) << codeLength;
            // The kernel list was sized before the bad count was met, so the kernel exists and
            // only its code stays empty.
            ASSERT_EQ(1u, read.kernels.size());
            EXPECT_TRUE(read.kernels[0].code.empty());
        }
    }

    // ---------------------------------------------------------------- runtime
    struct ComputeShaderTests : ::testing::Test
    {
        ComputeShaderTests()
        {
            // The capability word is global, so it is kept for the destructor to put back. Bit
            // 0x4000 is the one Dispatch requires for compute support.
            savedCaps = GetGraphicsCaps().shaderCaps;
            GetGraphicsCaps().shaderCaps |= 0x4000u;
            // The device must be current before the shader is created, because creation already
            // awakes the shader and that works through the current device.
            SetGfxDevice(&device);
            ShaderPassContext::CreateGlobal();
            shader = CreateObjectFromCode<ComputeShader>();
            shader->SetName("Test");
            // Awoken at creation, it appended an empty variant for the device.
            shader->GetVariants().clear();
        }
        ~ComputeShaderTests() override
        {
            // The shader goes first, while the device it made its programs on is still current.
            // The device pointer is then cleared before the member it points to is destroyed.
            Object::DestroyObject(shader);
            ShaderPassContext::DestroyGlobal();
            SetGfxDevice(nullptr);
            GetGraphicsCaps().shaderCaps = savedCaps;
        }

        // One variant for the recording device with kernel "Main" and the buffer "Params"
        // (an int "_Count" at 0, a float array "_Weights" of 3 at 16, a float "_Gain" at 64).
        ComputeShaderKernel& Build()
        {
            // The returned kernel reference points into the variant's list, so tests add their
            // resources through it before Awake and before appending further variants or kernels.
            ComputeShaderVariant& variant = shader->GetVariants().emplace_back();
            // Code 4 is the one that matches the fixture's recording device; a variant with code
            // 16 is passed over in the test below.
            variant.targetRenderer = 4;
            ComputeShaderKernel& kernel = variant.kernels.emplace_back(Kernel("Main"));
            // The kernel refers to the constant buffer by name, so this must be the same name as
            // that of the layout filled in next.
            kernel.cbs.push_back(Resource("Params", 0));
            ComputeShaderCB& cb = variant.constantBuffers.emplace_back();
            cb.name.Init("Params");
            // Array elements take 16 bytes each: the three weights start at 16, 32 and 48 and end
            // at 64. The gain then occupies 64 to 67, and rounding up to whole 16-byte registers
            // gives 80.
            cb.byteSize = 80;
            cb.params.push_back(Param("_Count", 1, 0, 0, 1, 1));
            cb.params.push_back(Param("_Weights", 0, 16, 3, 1, 1));
            cb.params.push_back(Param("_Gain", 0, 64, 0, 1, 1));
            return kernel;
        }

        // Runtime records are built from the stored form here, so changes to the variants have to
        // be made before this call to take effect.
        void Awake() { shader->AwakeFromLoad(0); }
        // This is the global context's sheet, the one that Dispatch falls back on when it is given
        // no context.
        ShaderPropertySheet& Sheet() { return GetDefaultPassContext().m_Properties; }
        // The offset counts from the start of the whole block. For "Params" it equals the
        // parameter's own offset, because the first constant buffer starts at 0. The range is not
        // checked, so the block must hold offset plus sizeof(T) bytes.
        template<class T>
        T BlockValue(uint32_t offset)
        {
            T value;
            std::memcpy(&value, shader->GetConstantBlock() + offset, sizeof(T));
            return value;
        }

        RecordingGfxDevice device;
        ComputeShader* shader = nullptr;
        uint32_t savedCaps = 0;
    };

    TEST_F(ComputeShaderTests, WithoutAVariantForTheRendererNoKernelIsFound)
    {
        // The kernel has the right name but belongs to another renderer's variant. Awaking finds
        // nothing that fits and appends an empty variant, hence two variants, no kernels and a
        // failed lookup.
        ComputeShaderVariant& other = shader->GetVariants().emplace_back();
        other.targetRenderer = 16;
        other.kernels.push_back(Kernel("Main"));
        Awake();
        EXPECT_EQ(2u, shader->GetVariants().size());
        EXPECT_EQ(0, shader->GetKernelCount());
        TestLogCapture log;
        EXPECT_EQ(-1, shader->FindKernel(GetPropertyId("Main")));
        EXPECT_EQ((std::vector<std::string>{"Kernel 'Main' not found"}), log.Errors());
    }

    TEST_F(ComputeShaderTests, GLVariantsAreChosenByLevelWithinTheLevelGroup)
    {
        // This device lives only inside the test, so the fixture's device has to be made current
        // again before the end.
        RecordingGfxDevice gl(GfxDeviceRenderer::kOpenGLES3x);
        SetGfxDevice(&gl);
        const ContextLevelGLES savedLevel = GetGraphicsCaps().gles.level;
        GetGraphicsCaps().gles.level = ContextLevelGLES(4);
        struct Row
        {
            std::vector<int32_t> levels;
            int32_t chosen;
        };
        // With the context at level 4, the highest level not above it wins, whatever the order: 2,
        // 4, 3 gives 4, and both orders of 2 and 3 give 3. Levels 5, 6 and 13 do not fit, which -1
        // stands for.
        const Row rows[] = {{{2, 3}, 3}, {{3, 2}, 3}, {{2, 4, 3}, 4}, {{6, 13}, -1}, {{5}, -1}};
        for (const Row& row : rows)
        {
            shader->GetVariants().clear();
            for (int32_t level : row.levels)
            {
                ComputeShaderVariant& variant = shader->GetVariants().emplace_back();
                variant.targetRenderer = 11;
                variant.targetLevel = level;
            }
            // The level passed is 0, yet the choice follows level 4 from the graphics caps: asking
            // for the current renderer takes the level from there.
            const ComputeShaderVariant& chosen = shader->GetVariant(ComputeShader::kCurrentRenderer, 0);
            if (row.chosen < 0)
            {
                // When nothing fits, one variant is appended and returned, and it carries the
                // context's level.
                EXPECT_EQ(row.levels.size() + 1, shader->GetVariants().size());
                EXPECT_EQ(4, chosen.targetLevel);
            }
            else
                EXPECT_EQ(row.chosen, chosen.targetLevel);
        }
        // The checks above are EXPECTs, which do not leave the function on failure, so this
        // restore is still reached.
        GetGraphicsCaps().gles.level = savedLevel;
        SetGfxDevice(&device);
    }

    TEST_F(ComputeShaderTests, SheetValuesFeedUnsetParametersAtEveryDispatch)
    {
        Build();
        Awake();
        const int kernel = shader->FindKernel(GetPropertyId("Main"));
        ASSERT_EQ(0, kernel);
        // All three parameters start out pending, since none has been set explicitly yet.
        EXPECT_EQ(3u, shader->GetPendingValueCount());

        Sheet().SetFloat(GetPropertyId("_Gain"), 0, 1.5f);
        // The parameter is an integer, so the sheet's float is converted: 2.7 is stored as 2.
        Sheet().SetFloat(GetPropertyId("_Count"), 0, 2.7f);
        const float weights[3] = {0.25f, 0.5f, 0.75f};
        Sheet().SetArray(GetPropertyId("_Weights"), kShaderPropFloat, weights, 3);
        ASSERT_TRUE(shader->Dispatch(kernel, 1, 1, 1));
        EXPECT_EQ(1.5f, BlockValue<float>(64));
        EXPECT_EQ(2, BlockValue<int32_t>(0));
        // One float per 16-byte slot.
        EXPECT_EQ(0.25f, BlockValue<float>(16));
        EXPECT_EQ(0.5f, BlockValue<float>(32));
        EXPECT_EQ(0.75f, BlockValue<float>(48));
        // The bytes between two array elements stay zero. A tightly packed copy would have put the
        // second weight, 0.5, here.
        EXPECT_EQ(0.0f, BlockValue<float>(20));

        // A negative value separates truncation from rounding down: -2.7 becomes -2, where
        // rounding down would give -3.
        Sheet().SetFloat(GetPropertyId("_Count"), 0, -2.7f);
        const float gain = 9.0f;
        // An explicit value takes the parameter off the pending list, so the 3.0 put into the
        // sheet afterwards is ignored and the block keeps 9.0.
        shader->SetValue(GetPropertyId("_Gain"), &gain, 4);
        Sheet().SetFloat(GetPropertyId("_Gain"), 0, 3.0f);
        ASSERT_TRUE(shader->Dispatch(kernel, 1, 1, 1));
        EXPECT_EQ(-2, BlockValue<int32_t>(0));
        EXPECT_EQ(9.0f, BlockValue<float>(64));
        // "_Count" and "_Weights" are still pending after two dispatches, because values taken
        // from the sheet do not end the pending state. That is how the second dispatch picked up
        // the new count.
        EXPECT_EQ(2u, shader->GetPendingValueCount());
    }

    TEST_F(ComputeShaderTests, ResourcesAreValidatedBeforeTheDeviceGetsThem)
    {
        ComputeShaderKernel& kernel = Build();
        kernel.textures.push_back(Resource("_Volume", 0, 2));
        kernel.textures.push_back(Resource("_Any", 1, -1));
        kernel.outBuffers.push_back(Resource("_Result", 0));
        kernel.outBuffers.push_back(Resource("_Result_counterBuf", 1));
        Awake();
        const int index = shader->FindKernel(GetPropertyId("Main"));
        TestLogCapture log;
        // Nothing is set, neither here nor in the sheet, so the dispatch stops at the first
        // texture.
        EXPECT_FALSE(shader->Dispatch(index, 1, 1, 1));
        EXPECT_EQ("Compute shader (Test): Property (_Volume) at kernel index (0) is not set", log.Errors().back());

        // Dimension 3 conflicts with the 2 that "_Volume" declares, while "_Any" accepts it
        // because it declares -1.
        shader->SetTexture(index, GetPropertyId("_Volume"), 5, 3, 0);
        shader->SetTexture(index, GetPropertyId("_Any"), 6, 3, 0);
        EXPECT_FALSE(shader->Dispatch(index, 1, 1, 1));
        EXPECT_EQ("Compute shader (Test): Property (_Volume) at kernel index (0) has mismatching texture dimension (expected 2, got 3)", log.Errors().back());

        shader->SetTexture(index, GetPropertyId("_Volume"), 5, 2, 0);
        // With both textures valid the check moves on to the outputs, which shows that textures
        // are examined before them.
        EXPECT_FALSE(shader->Dispatch(index, 1, 1, 1));
        EXPECT_EQ("Compute shader (Test): Property (_Result) at kernel index (0) is not set", log.Errors().back());

        // The counter buffer may stay unbound; groups of 0 fail after the resources were bound.
        shader->SetBuffer(index, GetPropertyId("_Result"), 42);
        device.ClearCalls();
        EXPECT_FALSE(shader->Dispatch(index, 0, 1, 1));
        EXPECT_EQ("Thread group size must be above zero", log.Errors().back());
        // The resources reached the device although the dispatch failed, so the group counts are
        // checked after the binding.
        EXPECT_EQ(1, device.Count("UpdateComputeResources"));
        EXPECT_EQ(0, device.Count("DispatchComputeProgram"));
        EXPECT_TRUE(shader->Dispatch(index, 2, 1, 1));
        EXPECT_NE(device.Calls().end(), std::find(device.Calls().begin(), device.Calls().end(), "DispatchComputeProgram 2 1 1"));
        // The outputs are listed in kernel order: 42 is "_Result" and the 0 after it is the
        // unbound counter buffer.
        EXPECT_NE(device.Calls().end(), std::find(device.Calls().begin(), device.Calls().end(), "UpdateComputeResources textures 5 6 buffers outputs 42 0"));

        // The last argument states that the texture was not created for random writes, and such a
        // texture cannot be bound to an output.
        EXPECT_FALSE(shader->SetTexture(index, GetPropertyId("_Result"), 7, 2, 0, false, true));
        EXPECT_EQ("Attempting to bind Texture ID 7 as UAV, the texture wasn't created with the UAV usage flag set!", log.Errors().back());
        // The shader has one kernel, so index 0 is the only valid one.
        EXPECT_FALSE(shader->SetBuffer(3, GetPropertyId("_Result"), 1));
        EXPECT_EQ("Kernel index (3) out of range", log.Errors().back());
    }

    TEST_F(ComputeShaderTests, SheetResourcesFillWhatWasNotSet)
    {
        ComputeShaderKernel& kernel = Build();
        kernel.inBuffers.push_back(Resource("_Input", 0));
        kernel.textures.push_back(Resource("_Tex", 0, 2));
        Awake();
        // Neither resource is set on the shader itself; the ids 17 and 9 come from the sheet
        // during the dispatch.
        Sheet().SetBuffer(GetPropertyId("_Input"), 17, 0);
        Sheet().SetTextureById(GetPropertyId("_Tex"), 9, 2, 0);
        device.ClearCalls();
        ASSERT_TRUE(shader->Dispatch(0, 1, 1, 1));
        EXPECT_NE(device.Calls().end(), std::find(device.Calls().begin(), device.Calls().end(), "UpdateComputeResources textures 9 buffers 17 outputs"));
    }

    TEST_F(ComputeShaderTests, CapacitiesCutKernelsAndConstantBuffersWithOneMessageEach)
    {
        // The loops bring the kernel to 70 textures and the variant to 17 constant buffers,
        // counting "Params" as the first.
        ComputeShaderKernel& kernel = Build();
        for (int i = 0; i < 70; ++i)
            kernel.textures.push_back(Resource(("_T" + std::to_string(i)).c_str(), i));
        ComputeShaderVariant& variant = shader->GetVariants()[0];
        for (int i = 1; i < 17; ++i)
        {
            ComputeShaderCB& cb = variant.constantBuffers.emplace_back();
            cb.name.Init(("CB" + std::to_string(i)).c_str());
            cb.byteSize = 16;
            cb.params.push_back(Param(("_V" + std::to_string(i)).c_str(), 0, 0, 0, 1, 4));
        }
        TestLogCapture log;
        Awake();
        // One message for each exceeded limit, not one for each dropped entry, and the textures
        // are reported before the constant buffers.
        ASSERT_EQ(2u, log.Errors().size());
        EXPECT_EQ("There are more textures (70) than the maximum supported (64) in ComputeShader 'Test' kernel 'Main'.", log.Errors()[0]);
        EXPECT_EQ("There are more constant buffers (17) than the maximum supported (16) in ComputeShader 'Test' kernel 'Main'.", log.Errors()[1]);
        EXPECT_EQ(64, shader->GetKernel(0)->textureCount);
        // The 17th buffer's value goes nowhere: no block byte past the 16 buffers.
        const Vector4f value(1, 2, 3, 4);
        // "_V16" belongs to the buffer at index 16, which was cut. "_V15" belongs to the last one
        // kept, at 80 + 14 * 16 = 304 in the block, and the float 4 bytes further is the vector's
        // second component, 2.
        shader->SetValue(GetPropertyId("_V16"), &value, 16);
        shader->SetValue(GetPropertyId("_V15"), &value, 16);
        EXPECT_EQ(2.0f, BlockValue<float>(shader->GetConstantBufferOffset(15) + 4));
        // Each of the 64 kept textures needs a binding, or the dispatch would stop at an unset
        // property. The six that were cut need none.
        for (int i = 0; i < 64; ++i)
            shader->SetTexture(0, GetPropertyId(("_T" + std::to_string(i)).c_str()), TextureID(i + 1), 2, 0);
        device.ClearCalls();
        EXPECT_TRUE(shader->Dispatch(0, 1, 1, 1));
        // Sixteen buffers go to the device. 65535 has the low 16 bits set, one for each of them,
        // and 80 + 15 * 16 gives the 320 bytes.
        EXPECT_NE(device.Calls().end(), std::find(device.Calls().begin(), device.Calls().end(), "UpdateComputeConstantBuffers 16 65535 320"));
    }

    TEST_F(ComputeShaderTests, AnOversizedStoredConstantBufferIsRefusedAndItsValuesGoNowhere)
    {
        Build();
        ComputeShaderCB& huge = shader->GetVariants()[0].constantBuffers.emplace_back();
        huge.name.Init("Huge");
        // The size is still positive as a signed 32-bit value, so only the upper limit can refuse
        // it.
        huge.byteSize = 0x76000000;
        huge.params.push_back(Param("_Far", 0, 16, 0, 1, 1));
        TestLogCapture log;
        Awake();
        ASSERT_EQ(1u, log.Errors().size());
        EXPECT_EQ("Constant buffer 'Huge' (1979711488 bytes) is larger than the maximum supported (65536) in ComputeShader 'Test'.", log.Errors()[0]);
        EXPECT_EQ(80u, shader->GetConstantBlockSize()) << "only the first buffer's bytes";
        const float value = 5.0f;
        // Setting a value of the refused buffer writes nothing and does no harm to the first
        // buffer, whose gain is then set as usual.
        shader->SetValue(GetPropertyId("_Far"), &value, 4);
        shader->SetValue(GetPropertyId("_Gain"), &value, 4);
        EXPECT_EQ(5.0f, BlockValue<float>(64));
    }

    TEST_F(ComputeShaderTests, CountersOutsideTheSharedBufferAreRefusedNamingTheKernel)
    {
        ComputeShaderKernel& kernel = Build();
        // 1024 lies just past the end, 6 is not a multiple of 4, and 1020 is the last whole
        // counter, since 1020 + 4 = 1024.
        for (int32_t offset : {1024, 6, 1020})
        {
            ComputeShaderResource buffer = Resource(("_Append" + std::to_string(offset)).c_str(), 1);
            buffer.SetCounterInfo(0, offset);
            kernel.outBuffers.push_back(buffer);
        }
        TestLogCapture log;
        Awake();
        ASSERT_EQ(2u, log.Errors().size());
        EXPECT_EQ("ComputeShader 'Test' kernel 'Main': the counter of '_Append1024' at byte 1024 is outside the shared counter buffer; it is not bound", log.Errors()[0]);
        // A refused counter does not remove its output: the entry keeps its place in the list and
        // only its counter becomes kComputeNoCounter.
        EXPECT_EQ(kComputeNoCounter, shader->GetKernel(0)->outBuffers[0].counter);
        EXPECT_EQ(kComputeNoCounter, shader->GetKernel(0)->outBuffers[1].counter);
        EXPECT_EQ(MakeComputeCounterInfo(0, 1020), shader->GetKernel(0)->outBuffers[2].counter);
    }

    TEST_F(ComputeShaderTests, WithoutComputeSupportDispatchFails)
    {
        Build();
        Awake();
        // Support is withdrawn after the kernels were made, so the failure comes from the check in
        // Dispatch itself. The fixture's destructor restores the bit.
        GetGraphicsCaps().shaderCaps &= ~0x4000u;
        TestLogCapture log;
        EXPECT_FALSE(shader->Dispatch(0, 1, 1, 1));
        EXPECT_EQ("Platform does not support compute shaders", log.Errors().back());
    }

    // ---------------------------------------------------------------- compute buffers
    TEST(ComputeBufferTests, TypesGiveTheirTargetBits)
    {
        // Each row is a type and its expected target bits. Types combine: 17 is 16 and 1 together
        // and gives 0x10 with 0x20, which is 0x30. Type 2 adds 0x40 to the 0x10 that type 0 has,
        // while types 8 and 256 do not carry 0x10.
        const std::pair<uint32_t, uint32_t> rows[] = {{0, 0x10}, {1, 0x20}, {17, 0x30}, {256, 0x100}, {2, 0x50}, {16, 0x10}, {8, 0x200}};
        for (const auto& [type, target] : rows)
            EXPECT_EQ(target, ComputeBufferTargetBits(type)) << type;
    }

    TEST_F(ComputeShaderTests, BuffersTakeIdsAndPassCountersThroughTheDevice)
    {
        ComputeBuffer structured(4, 16, kComputeBufferStructured, 0);
        ComputeBuffer append(4, 4, kComputeBufferAppend, 0);
        EXPECT_NE(0, structured.GetID());
        EXPECT_NE(structured.GetID(), append.GetID());
        EXPECT_EQ(&append, ComputeBuffer::FindByID(append.GetID()));
        ASSERT_NE(nullptr, structured.GetGfxBuffer());
        // Four elements of 16 bytes each.
        EXPECT_EQ(64u, structured.GetGfxBuffer()->GetSize());
        device.ClearCalls();
        // A plain structured buffer has no counter, so the call ends before the device; the append
        // buffer's call goes through.
        structured.SetCounterValue(5);
        EXPECT_EQ(0, device.Count("SetComputeBufferCounterValue"));
        append.SetCounterValue(5);
        EXPECT_EQ(1, device.Count("SetComputeBufferCounterValue"));
        TestLogCapture log;
        // An offset of 6 is reported, but the copy is still handed to the device, as the call
        // count below confirms.
        ComputeBuffer::CopyCount(&append, &structured, 6);
        EXPECT_EQ("dstOffsetBytes must be a multiple of 4", log.Messages().back());
        EXPECT_EQ(1, device.Count("CopyComputeBufferCount"));
        const uint32_t values[4] = {1, 2, 3, 4};
        // Writes bytes 16 to 31 of the 64. Reading back from the same offset returns the values in
        // their own positions, so the third is 3.
        structured.SetData(device, values, sizeof(values), 16);
        uint32_t back[4] = {};
        device.GetComputeBufferData(structured.GetGfxBuffer(), back, sizeof(back), 16);
        EXPECT_EQ(3u, back[2]);
        const ComputeBufferID id = append.GetID();
        {
            // Destroying another buffer must take only its own id out of the lookup, leaving the
            // append buffer to be found.
            ComputeBuffer temporary(1, 4, 0, 0);
        }
        EXPECT_EQ(&append, ComputeBuffer::FindByID(id));
    }

    // ---------------------------------------------------------------- GPU skinning
    TEST(ComputeSkinningTests, KernelsFollowTheBoneKindAndChannels)
    {
        // Each row is bone kind, channels and kernel index. The kinds 255, 1, 2 and 4 start at 0,
        // 4, 8 and 12, and half the channel value, rounded down, is added: kind 2 with channels 5
        // gives 8 + 2 = 10.
        const int rows[][3] = {{1, 1, 4}, {1, 3, 5}, {2, 5, 10}, {4, 7, 15}, {255, 1, 0}, {255, 7, 3}};
        for (const auto& row : rows)
            EXPECT_EQ(row[2], SkinningKernelIndex(row[0], uint32_t(row[1]))) << row[0] << " " << row[1];
        EXPECT_EQ(0, BlendShapeKernelIndex(1));
        EXPECT_EQ(1, BlendShapeKernelIndex(3));
        // Channels 5 share kernel 0 with channels 1; the third bit selects a kernel of its own
        // only together with the second, as in 7.
        EXPECT_EQ(0, BlendShapeKernelIndex(5));
        EXPECT_EQ(2, BlendShapeKernelIndex(7));
    }

    TEST_F(ComputeShaderTests, SkinningDispatchesAGroupPerSixtyFourVertices)
    {
        ComputeShaderVariant& variant = shader->GetVariants().emplace_back();
        variant.targetRenderer = 4;
        // Skinning kernel indices run up to 15, so sixteen kernels cover them.
        for (int i = 0; i < 16; ++i)
        {
            ComputeShaderKernel& kernel = variant.kernels.emplace_back(Kernel(("k" + std::to_string(i)).c_str()));
            // The bind point is the list's size before the push, so the three inputs get 0, 1 and
            // 2 and the output follows at 3.
            for (const char* name : {"inMatrices", "inVertices", "inSkin"})
                kernel.inBuffers.push_back(Resource(name, int32_t(kernel.inBuffers.size())));
            kernel.outBuffers.push_back(Resource("outVertices", 3));
        }
        Awake();
        GfxBuffer* buffers[4];
        for (int i = 0; i < 4; ++i)
        {
            GfxBufferDesc desc;
            desc.size = 64;
            desc.target = 0x20;
            desc.id = GfxDevice::CreateComputeBufferID();
            buffers[i] = device.CreateBuffer(desc);
        }
        // The group count is the vertex count divided by 64, rounded up: 65 needs a second group,
        // while 64 and 1 need one.
        for (const auto& [vertices, groups] : {std::pair{65, 2}, std::pair{64, 1}, std::pair{1, 1}})
        {
            device.ClearCalls();
            TestLogCapture log;
            SkinWithComputeShader(*shader, device, buffers[0], buffers[1], buffers[2], buffers[3], vertices, 2, 1);
            EXPECT_TRUE(log.Errors().empty());
            const std::string dispatch = "DispatchComputeProgram " + std::to_string(groups) + " 1 1";
            EXPECT_NE(device.Calls().end(), std::find(device.Calls().begin(), device.Calls().end(), dispatch)) << vertices;
        }
        // Flags other than bits 1 and 2 must be 1.
        device.ClearCalls();
        // Clearing the bits worth 2 and 4 from 9 leaves 9, not 1, because the bit worth 8 is set
        // as well, so nothing is dispatched.
        SkinWithComputeShader(*shader, device, buffers[0], buffers[1], buffers[2], buffers[3], 64, 2, 9);
        EXPECT_EQ(0, device.Count("DispatchComputeProgram"));
        // The buffers were made directly on the device, so the test has to delete them itself.
        for (GfxBuffer* buffer : buffers)
            device.DeleteBuffer(buffer);
    }

    TEST_F(ComputeShaderTests, WithoutTheBuiltinShaderSkinningDoesNothingSilently)
    {
        device.ClearCalls();
        TestLogCapture log;
        device.SkinOnGPU(nullptr, nullptr, nullptr, nullptr, 64, 4, 1);
        device.ApplyBlendShapesOnGPU(nullptr, nullptr, 0, 64, 1, 0.5f);
        // Counts messages of any kind, not only errors.
        EXPECT_EQ(0u, log.Count());
        EXPECT_EQ(0, device.Count("DispatchComputeProgram"));
    }

    TEST_F(ComputeShaderTests, SkinBufferUpdatesUploadTheBonesAndDropAReference)
    {
        GfxBufferDesc desc;
        // Three matrices of 16 floats, 64 bytes each.
        desc.size = 3 * 64;
        desc.target = 0x20;
        desc.id = GfxDevice::CreateComputeBufferID();
        GfxBuffer* buffer = device.CreateBuffer(desc);
        Matrix4x4f bones[3];
        for (int i = 0; i < 3; ++i)
            bones[i].SetIdentity();
        bones[2].m_Data[12] = 5.0f;
        GfxSkinBoneData* data = TRELM_NEW(GfxSkinBoneData, kMemGfxDevice)();
        // One reference for each of the two updates below: the first leaves 1 and the second
        // releases the record.
        data->refCount = 2;
        // The record only points at this local array, so the matrices have to outlive both updates
        // and are not freed with the record.
        data->boneMatrices = bones;
        data->boneCount = 3;
        device.ClearCalls();
        device.UpdateSkinBuffer(buffer, data);
        EXPECT_EQ(1, data->refCount);
        EXPECT_NE(device.Calls().end(), std::find(device.Calls().begin(), device.Calls().end(), "SetComputeBufferData 192 0"));
        float read[16] = {};
        // Byte 128 is the start of the third matrix, the one whose element 12 was changed, so a
        // correct value shows that the upload reached the last bone.
        device.GetComputeBufferData(buffer, read, sizeof(read), 128);
        EXPECT_EQ(5.0f, read[12]);
        // The last reference frees the record (the leak check would see it otherwise).
        device.UpdateSkinBuffer(buffer, data);
        device.DeleteBuffer(buffer);
    }
}
