// Command buffer execution on the recording device: identifier resolution, temporaries, the
// state restore, queue messages, malformed streams, pass checks and the non-draw commands.

#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBufferState.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Loops/RenderTestFixture.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <cstring>
#include <functional>

namespace
{
    // Gives each test a command buffer named "Exec", a material with a single pass, and graphics
    // caps set to known values. A test records commands into m_Buffer, plays them with Run, and
    // then checks the calls the device recorded, the log, or the state left behind. The caps, the
    // active render texture and the texture pool are shared by the process, so the destructor has
    // to put them back or one test would leak into the next.
    class RenderingCommandBufferExecutionTests : public RenderTestFixture
    {
    protected:
        // The caps are copied in the initializer list, before the body changes them, so the
        // destructor can put back the values from before this fixture.
        RenderingCommandBufferExecutionTests() : m_SavedCaps(GetGraphicsCaps())
        {
            GraphicsCaps& caps = GetGraphicsCaps();
            caps.maxRenderTextureSize = 4096;
            for (uint32_t format : { kFormatRGBA8_UNorm, kFormatD24_UNorm_S8_UInt })
                caps.formatCaps[format] = 0xffffu & ~(kFormatUsageMSAA2 | kFormatUsageMSAA4 | kFormatUsageMSAA8 | kFormatUsageMSAA16);
            caps.defaultFormat = kFormatRGBA8_UNorm;
            m_Material = &MakeMaterial(MakeShader({ "" }));
            m_Buffer = RenderingCommandBuffer::Create(kMemRenderer, "Exec");
        }
        // Runs before the base fixture's destructor, so inherited members are still alive here.
        // The active target is cleared before the pool is cleaned up, so no pooled texture is
        // still active when Cleanup runs. The caps go back last, after the calls that work with
        // textures.
        ~RenderingCommandBufferExecutionTests() override
        {
            m_Buffer->Release();
            RenderTexture::SetActive(nullptr);
            GetRenderBufferManager().GetTextures().Cleanup();
            GetGraphicsCaps() = m_SavedCaps;
        }

        // Puts the instance ID into m_ObjectIDs, as MakeMesh does. A test that destroys its own
        // texture creates it directly instead, so that the ID does not end up in that list.
        RenderTexture& MakeTarget(int size = 16, int format = kFormatRGBA8_UNorm)
        {
            RenderTexture& target = *CreateObjectFromCode<RenderTexture>();
            m_ObjectIDs.push_back(target.GetInstanceID());
            target.SetWidth(size);
            target.SetHeight(size);
            target.SetColorFormat(format);
            return target;
        }
        // The mesh gets no vertices or indices, so it suits tests that look at the checks made
        // around a draw rather than at geometry.
        Mesh& MakeMesh()
        {
            Mesh& mesh = *CreateObjectFromCode<Mesh>();
            m_ObjectIDs.push_back(mesh.GetInstanceID());
            return mesh;
        }
        // Without an external list the temporaries are back in the pool when this returns. With
        // one, they stay in that list, and the caller has to give them back with
        // ReleaseTemporaryRTList.
        void Run(int queue = kCommandBufferGraphicsQueue, TemporaryRTList* external = nullptr)
        {
            m_Buffer->Execute(GetDefaultPassContext(), m_Queue, false, external, queue, nullptr);
        }
        // Compares the complete recorded string, argument included: "SwitchToQueue 0" does not
        // count "SwitchToQueue 3".
        int Calls(const std::string& call) const
        {
            int count = 0;
            for (const std::string& made : m_Device.Calls())
                count += made == call ? 1 : 0;
            return count;
        }
        // Counts messages that contain the part, not occurrences: a message holding it twice still
        // adds one.
        static int Count(const std::vector<std::string>& messages, const std::string& part)
        {
            int count = 0;
            for (const std::string& message : messages)
                count += message.find(part) != std::string::npos ? 1 : 0;
            return count;
        }

        GraphicsCaps m_SavedCaps;
        Material* m_Material = nullptr;
        RenderingCommandBuffer* m_Buffer = nullptr;
    };

    TEST_F(RenderingCommandBufferExecutionTests, AnEmptyBufferTouchesNoDeviceState)
    {
        // Cleared just once, so the final check covers both runs. The second run shows that an
        // empty buffer does not even cause the queue switches that a filled one makes on queue 0.
        m_Device.ClearCalls();
        Run();
        m_Buffer->SetQueueType(0);
        Run(0);
        EXPECT_TRUE(m_Device.Calls().empty());
    }

    TEST_F(RenderingCommandBufferExecutionTests, IdentifiersResolveBuiltinsListEntriesAndTemporaries)
    {
        RenderTexture& listed = MakeTarget();
        RenderTexture& temporary = MakeTarget();
        TemporaryRTList temporaries(kMemTempAlloc);
        temporaries.push_back({ GetPropertyId("_First"), &temporary, temporary.GetInstanceID() });
        temporaries.push_back({ GetPropertyId("_First"), &listed, listed.GetInstanceID() });
        // The state is set up by hand instead of through Execute, so that lookups can be called
        // one at a time. It must be paired with Destroy below.
        RenderingCommandBufferState* state = RenderingCommandBufferState::Setup(*m_Buffer, m_Queue, &temporaries, nullptr);
        TestLogCapture log;
        // The texture argument is both input and output. Starting with a real texture makes a null
        // written by the lookup distinguishable from a variable left alone.
        Texture* texture = &listed;
        // Type 2 without a camera target is the back buffer: resolved, null.
        EXPECT_TRUE(state->GetAndCheckRT(kBuiltinRTCameraTarget, -1, "test", texture));
        EXPECT_EQ(nullptr, texture);
        // Type 0 with name -1 keeps the list entry.
        texture = &listed;
        EXPECT_TRUE(state->GetAndCheckRT(kBuiltinRTPropertyName, -1, "test", texture));
        EXPECT_EQ(&listed, texture);
        // With a name it needs a temporary of that name: the first pair.
        EXPECT_TRUE(state->GetAndCheckRT(kBuiltinRTPropertyName, GetPropertyId("_First"), "test", texture));
        EXPECT_EQ(&temporary, texture);
        EXPECT_EQ(&temporaries[0], state->FindTempRTPair(GetPropertyId("_First")));
        // Checked before the two failing lookups, so it proves that the successful ones log
        // nothing.
        EXPECT_TRUE(log.Messages().empty());
        // The context string ends up in parentheses at the end of the warning; during execution
        // the command's name takes that place, as in "(SetRenderTarget)".
        EXPECT_FALSE(state->GetAndCheckRT(kBuiltinRTPropertyName, GetPropertyId("_Missing"), "ctx", texture));
        EXPECT_FALSE(state->GetAndCheckRT(kBuiltinRTDepth, -1, "ctx", texture));
        ASSERT_EQ(2u, log.Messages().size());
        EXPECT_EQ("CommandBuffer: temporary render texture _Missing not found while executing Exec (ctx)", log.Messages()[0]);
        EXPECT_EQ("CommandBuffer: built-in render texture type 3 not found while executing Exec (ctx)", log.Messages()[1]);
        // Destroyed before the size check, because destroying the state is the moment at which the
        // caller's list could be emptied.
        RenderingCommandBufferState::Destroy(state);
        // An external list stays the caller's.
        EXPECT_EQ(2u, temporaries.size());
    }

    TEST_F(RenderingCommandBufferExecutionTests, TemporariesGoBackToThePoolAfterEachExecution)
    {
        RenderTextureDesc desc;
        desc.width = desc.height = 8;
        const int32_t name = GetPropertyId("_Temp");
        m_Buffer->GetTemporaryRT(name, desc);
        // Both temporaries have the same description, but the first is still held when the second
        // is requested. One texture cannot serve both names, which is why the pool is expected to
        // create two.
        m_Buffer->GetTemporaryRT(GetPropertyId("_Other"), desc);
        m_Buffer->ReleaseTemporaryRT(name);
        // The second release finds no pair of that name left and must not raise an error. "_Other"
        // is not released by any command, so its return to the pool depends on the end of the
        // execution.
        m_Buffer->ReleaseTemporaryRT(name);
        TestLogCapture log;
        RenderBufferManager::Textures& pool = GetRenderBufferManager().GetTextures();
        // The count runs for the process: what this test makes is the difference.
        const int created = pool.GetCreatedCount();
        Run();
        EXPECT_EQ(0, pool.GetInUseCount());
        EXPECT_EQ(created + 2, pool.GetCreatedCount());
        Run();
        EXPECT_EQ(0, pool.GetInUseCount());
        EXPECT_EQ(created + 2, pool.GetCreatedCount()) << "the second execution takes the first one's textures back";
        EXPECT_TRUE(log.Errors().empty());
        // The global texture property keeps naming the last temporary.
        EXPECT_GE(GetDefaultPassContext().m_Properties.FindEntry(name, kShaderPropTexture), 0);
    }

    TEST_F(RenderingCommandBufferExecutionTests, TwoTemporariesOfOneNameAppendTwoPairs)
    {
        RenderTextureDesc desc;
        desc.width = desc.height = 8;
        const int32_t name = GetPropertyId("_Twice");
        m_Buffer->GetTemporaryRT(name, desc);
        // Changing the description after recording must not affect the first command: the widths
        // checked below are 8 and then 4, so each command keeps the values it was recorded with.
        desc.width = 4;
        m_Buffer->GetTemporaryRT(name, desc);
        TemporaryRTList temporaries(kMemTempAlloc);
        Run(kCommandBufferGraphicsQueue, &temporaries);
        ASSERT_EQ(2u, temporaries.size());
        EXPECT_EQ(8, temporaries[0].texture->GetDataWidth());
        EXPECT_EQ(4, temporaries[1].texture->GetDataWidth());
        // Both textures are still in use after the run because the external list holds them; the
        // count falls to 0 only once the list is released.
        EXPECT_EQ(2, GetRenderBufferManager().GetTextures().GetInUseCount());
        ReleaseTemporaryRTList(temporaries);
        EXPECT_EQ(0, GetRenderBufferManager().GetTextures().GetInUseCount());
    }

    TEST_F(RenderingCommandBufferExecutionTests, TheRestoreReactivatesTheTargetsActiveBefore)
    {
        RenderTexture& before = MakeTarget();
        RenderTexture& inside = MakeTarget();
        RenderTexture::SetActive(&before);
        // Taken after SetActive, so it is the surface the restore has to bring back. The assert
        // rules out a false pass in which the target was not active to begin with.
        RenderSurfaceBase* const active = m_Device.GetActiveRenderColorSurface(0);
        ASSERT_EQ(before.GetColorSurface(), active);
        // A copy, not a reference, since the run changes the device's matrix and then restores it.
        const Matrix4x4f view = m_Device.GetViewMatrix();
        Matrix4x4f moved;
        moved.SetTranslate(Vector3f(5, 0, 0));
        m_Buffer->SetRenderTarget(&inside);
        // Only a view matrix is given; the projection pointer is null.
        m_Buffer->SetViewProjectionMatrices(&moved, nullptr);
        m_Buffer->SetGlobalDepthBias(2.0f, 3.0f);
        m_Buffer->EnableScissorRect(Rectf(1, 1, 4, 4));
        Run();
        EXPECT_EQ(active, m_Device.GetActiveRenderColorSurface(0));
        // Compared byte for byte, so the view must come back exactly, not just within rounding
        // error.
        EXPECT_EQ(0, std::memcmp(view.m_Data, m_Device.GetViewMatrix().m_Data, sizeof(view.m_Data)));
        // The starting value of -1 differs from the expected 0, so the zeros must have been
        // written by GetGlobalDepthBias.
        float bias = -1.0f, slope = -1.0f;
        m_Device.GetGlobalDepthBias(bias, slope);
        EXPECT_EQ(0.0f, bias);
        EXPECT_EQ(0.0f, slope);
        EXPECT_FALSE(m_Device.IsScissorEnabled());
        // The pass context outlives the execution, so its mark that a command buffer is running
        // has to be cleared again.
        EXPECT_FALSE(GetDefaultPassContext().m_CommandBufferExecution);
    }

    // A target named by a temporary the buffer never made: the command is skipped with the
    // warning that names it, and the target stays the one active before.
    TEST_F(RenderingCommandBufferExecutionTests, ATargetOfAnUndefinedTemporaryIsSkippedWithAWarningNamingTheCommand)
    {
        RenderTexture& before = MakeTarget();
        RenderTexture::SetActive(&before);
        RenderSurfaceBase* const active = m_Device.GetActiveRenderColorSurface(0);
        m_Buffer->SetRenderTarget(RenderTargetIdentifier::Temporary(GetPropertyId("_Undefined")));
        // Recorded after the command that fails, to show that execution carries on: the clear adds
        // no message, so the log holds exactly one.
        m_Buffer->ClearRenderTarget(1, ColorRGBAf{ 1, 0, 0, 1 });
        TestLogCapture log;
        Run();
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ("CommandBuffer: temporary render texture _Undefined not found while executing Exec (SetRenderTarget)", log.Messages()[0]);
        EXPECT_EQ(active, m_Device.GetActiveRenderColorSurface(0));
    }

    TEST_F(RenderingCommandBufferExecutionTests, OnlyAnAsyncQueueReportsCommandsUnfitForIt)
    {
        RenderTexture& source = MakeTarget();
        m_Buffer->Blit(&source, kBuiltinRTCameraTarget);
        m_Buffer->SetGlobalFloat(GetPropertyId("_Value"), 1.0f);
        // The same command again, but now after SetGlobalFloat. The warning is given per unfit
        // command, and only this second one can name SetGlobalFloat as its predecessor.
        m_Buffer->Blit(&source, kBuiltinRTCameraTarget);
        {
            // This capture ends with the block, so the messages of the graphics run are not mixed
            // with those of the queue 0 run.
            TestLogCapture log;
            Run(kCommandBufferGraphicsQueue);
            EXPECT_EQ(0, Count(log.Errors(), "async compute"));
        }
        TestLogCapture log;
        m_Device.ClearCalls();
        Run(0);
        // The buffer's queue type was not set, so the whole buffer is reported once. That is
        // separate from the command reports: two Blits give two messages, while SetGlobalFloat
        // gives none.
        EXPECT_EQ(1, Count(log.Errors(), "CommandBuffer 'Exec' is being executed on an async compute queue but does not have the CommandBufferExecutionFlag AsyncCompute."));
        EXPECT_EQ(2, Count(log.Errors(), "Command buffer Exec contains at least one command (command type: Blit) that is not suitable"));
        EXPECT_EQ(0, Count(log.Errors(), "(command type: SetGlobalFloat)"));
        EXPECT_EQ(1, Count(log.Errors(), "(previous command: SetGlobalFloat)"));
        EXPECT_EQ(1, Calls("SwitchToQueue 0"));
        EXPECT_EQ(1, Calls("SwitchToQueue 3"));
    }

    TEST_F(RenderingCommandBufferExecutionTests, AnUnknownCommandStopsTheStreamAndTheRestoreStillRuns)
    {
        RenderTexture& before = MakeTarget();
        RenderTexture& inside = MakeTarget();
        RenderTexture::SetActive(&before);
        struct Case
        {
            const char* what;
            std::function<void(RenderingCommandBuffer&)> record;
            // Byte offset of the command type to overwrite. 0 is the first block; 32 is the second
            // block in the case that records SetRenderTarget first, whose own block fills bytes 0
            // to 31.
            size_t patchAt;
            const char* message;
        };
        const Case cases[] = {
            { "first", [](RenderingCommandBuffer& b) { b.SetGlobalFloat(1, 2.0f); }, 0, "Unknown RenderingCommandBuffer command: 55 (previous command: none) in Exec" },
            { "after a target", [&](RenderingCommandBuffer& b) { b.SetRenderTarget(&inside); b.SetGlobalFloat(1, 2.0f); }, 32,
              "Unknown RenderingCommandBuffer command: 55 (previous command: SetRenderTarget) in Exec" },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            m_Buffer->Clear();
            c.record(*m_Buffer);
            // Commands 0 to 8 are draws and 9 to 54 are state commands, so 55 is the first number
            // past the known range. If a command is added, this value and the expected messages
            // have to move with it.
            const int32_t unknown = 55;
            // Patches the recorded stream in place, since the recording methods cannot produce an
            // unknown type. memcpy avoids relying on the block's alignment.
            std::memcpy(const_cast<uint8_t*>(m_Buffer->GetStream().data()) + c.patchAt, &unknown, sizeof(unknown));
            TestLogCapture log;
            m_Device.ClearCalls();
            Run();
            ASSERT_EQ(1u, log.Errors().size());
            EXPECT_EQ(c.message, log.Errors()[0]);
            // Matters most in the second case: SetRenderTarget has already switched to the inside
            // target when the stream stops, so only the restore can bring the earlier one back.
            EXPECT_EQ(before.GetColorSurface(), m_Device.GetActiveRenderColorSurface(0));
        }
        // A truncated variable block is malformed the same way.
        m_Buffer->Clear();
        const float values[2] = { 1, 2 };
        m_Buffer->SetGlobalFloatArray(1, values, 2);
        const int32_t tooMany = 1000;
        // Byte 8 of the block holds the element count. It was recorded as 2, which is 8 bytes of
        // values; 1000 would need 4000 bytes, more than the stream holds. The block size check
        // fails, and the command is reported under its own type, 34, although that type is a known
        // one.
        std::memcpy(const_cast<uint8_t*>(m_Buffer->GetStream().data()) + 8, &tooMany, sizeof(tooMany));
        TestLogCapture log;
        Run();
        ASSERT_EQ(1u, log.Errors().size());
        EXPECT_EQ("Unknown RenderingCommandBuffer command: 34 (previous command: none) in Exec", log.Errors()[0]);
    }

    TEST_F(RenderingCommandBufferExecutionTests, AnInvalidPassIsReportedPerDrawKind)
    {
        Mesh& mesh = MakeMesh();
        struct Case
        {
            const char* message;
            std::function<void(RenderingCommandBuffer&)> record;
        };
        // The material has one pass, so only index 0 is valid. Each case uses a different wrong
        // index, 1 to 5, so a message cannot be mistaken for that of another draw kind. The null
        // index buffers add no error of their own.
        const Case cases[] = {
            { "RenderingCommandBuffer: invalid pass index 1 in DrawMesh", [&](RenderingCommandBuffer& b) { b.DrawMesh(&mesh, Matrix4x4f::identity, m_Material, 0, 1); } },
            { "RenderingCommandBuffer: invalid pass index 2 in DrawProcedural", [&](RenderingCommandBuffer& b) { b.DrawProcedural(Matrix4x4f::identity, m_Material, 2, 0, 3); } },
            { "RenderingCommandBuffer: invalid pass index 3 in DrawProceduralIndexed",
              [&](RenderingCommandBuffer& b) { b.DrawProceduralIndexed(nullptr, Matrix4x4f::identity, m_Material, 3, 0, 3); } },
            { "RenderingCommandBuffer: invalid pass index 4 in DrawProceduralIndirect",
              [&](RenderingCommandBuffer& b) { b.DrawProceduralIndirect(Matrix4x4f::identity, m_Material, 4, 0, 1, 0); } },
            { "RenderingCommandBuffer: invalid pass index 5 in DrawProceduralIndexedIndirect",
              [&](RenderingCommandBuffer& b) { b.DrawProceduralIndexedIndirect(nullptr, Matrix4x4f::identity, m_Material, 5, 0, 1, 0); } },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.message);
            m_Buffer->Clear();
            c.record(*m_Buffer);
            TestLogCapture log;
            m_Device.ClearCalls();
            Run();
            ASSERT_EQ(1u, log.Errors().size());
            EXPECT_EQ(c.message, log.Errors()[0]);
            // The rejected draw must not reach the device as a draw without geometry.
            EXPECT_EQ(0, m_Device.Count("DrawNullGeometry"));
        }
    }

    TEST_F(RenderingCommandBufferExecutionTests, AnInstancedDrawNeedsAMaterialThatEnablesInstancing)
    {
        Mesh& mesh = MakeMesh();
        m_Material->SetName("Plain");
        for (bool instancing : { false, true })
        {
            SCOPED_TRACE(instancing);
            m_Material->SetEnableInstancing(instancing);
            m_Buffer->Clear();
            m_Buffer->DrawMeshInstanced(&mesh, 0, m_Material, -1, nullptr);
            // The indirect draw is reported with the same text as the direct one, including the
            // name DrawMeshInstanced, so without instancing the log holds two equal messages.
            m_Buffer->DrawMeshInstancedIndirect(&mesh, 0, m_Material, -1, 1, 0);
            TestLogCapture log;
            Run();
            if (instancing)
                EXPECT_TRUE(log.Errors().empty());
            else
                EXPECT_EQ((std::vector<std::string>(2, "CommandBuffer: material 'Plain' cannot be used with DrawMeshInstanced because it doesn't enable instancing.")),
                          log.Errors());
        }
    }

    // A compute shader of one kernel "Main" for the recording device, with the constant buffer
    // "Params" holding a float "_Gain" at 0, and a buffer "_Data" at bind point 0.
    TEST_F(RenderingCommandBufferExecutionTests, ComputeCommandsSetTheShadersValuesBuffersAndDispatch)
    {
        // Saved because this test needs an extra shader capability bit. If an ASSERT leaves the
        // test early, the last line is skipped, but the fixture's destructor still puts back the
        // complete caps.
        const uint32_t savedShaderCaps = GetGraphicsCaps().shaderCaps;
        GetGraphicsCaps().shaderCaps |= 0x4000u;
        ComputeShader& shader = *CreateObjectFromCode<ComputeShader>();
        m_ObjectIDs.push_back(shader.GetInstanceID());
        // Leaves exactly one variant, the one built here. The variant, kernel and constant buffer
        // are then held by reference, so nothing more may be appended to their containers while
        // those references are used, because growth could move the elements.
        shader.GetVariants().clear();
        ComputeShaderVariant& variant = shader.GetVariants().emplace_back();
        variant.targetRenderer = 4;
        ComputeShaderKernel& kernel = variant.kernels.emplace_back();
        kernel.name.Init("Main");
        for (char c : std::string("code!"))
            kernel.code.push_back(uint8_t(c));
        kernel.threadGroupSize[0] = 64;
        kernel.threadGroupSize[1] = kernel.threadGroupSize[2] = 1;
        ComputeShaderResource params;
        params.name.Init("Params");
        // The kernel refers to its constant buffer by name, and the variant describes the buffer
        // under that same name, "Params". The two names must stay equal.
        kernel.cbs.push_back(params);
        ComputeShaderCB& cb = variant.constantBuffers.emplace_back();
        cb.name.Init("Params");
        cb.byteSize = 16;
        ComputeShaderParam gain;
        gain.name.Init("_Gain");
        gain.type = 0;
        gain.rowCount = gain.colCount = 1;
        cb.params.push_back(gain);
        // Called once the variant is complete. The assert that follows makes sure "Main" is kernel
        // 0, the index DispatchCompute uses below.
        shader.AwakeFromLoad(0);
        ASSERT_EQ(0, shader.FindKernel(GetPropertyId("Main")));

        ComputeBuffer counted(4, 4, kComputeBufferCounter, 0);
        const float value = 2.5f;
        m_Buffer->SetComputeParam(&shader, GetPropertyId("_Gain"), &value, sizeof(value));
        m_Buffer->DispatchCompute(&shader, 0, 2, 1, 1);
        m_Buffer->SetRandomWriteTarget(1, &counted, false);
        m_Buffer->CopyCounterValue(&counted, &counted, 0);
        // Cleared after the compute buffer is created and the commands are recorded, so the counts
        // below come from the execution alone.
        m_Device.ClearCalls();
        TestLogCapture log;
        Run();
        EXPECT_TRUE(log.Errors().empty());
        float stored = 0.0f;
        // "_Gain" lies at the start of the constant block, so the first four bytes are its value.
        std::memcpy(&stored, shader.GetConstantBlock(), sizeof(stored));
        EXPECT_EQ(2.5f, stored);
        EXPECT_EQ(1, m_Device.Count("DispatchComputeProgram"));
        EXPECT_EQ(1, m_Device.Count("SetComputeBufferCounterValue"));
        EXPECT_EQ(1, m_Device.Count("CopyComputeBufferCount"));
        GetGraphicsCaps().shaderCaps = savedShaderCaps;
    }

    TEST_F(RenderingCommandBufferExecutionTests, AProceduralDrawRunsEachPassOfItsMaterial)
    {
        Material& twoPasses = MakeMaterial(MakeShader({ "", "" }));
        m_Buffer->DrawProcedural(Matrix4x4f::identity, &twoPasses, -1, kPrimitiveTriangles, 3);
        m_Buffer->DrawProcedural(Matrix4x4f::identity, &twoPasses, 1, kPrimitiveTriangles, 3);
        // The counter is not reset, so the test compares the difference. Pass -1 draws both passes
        // and pass 1 draws one, which makes 2 + 1 = 3.
        const uint64_t before = m_Device.GetFrameStats().drawCalls;
        TestLogCapture log;
        Run();
        EXPECT_TRUE(log.Errors().empty());
        EXPECT_EQ(before + 3, m_Device.GetFrameStats().drawCalls);
    }

    TEST_F(RenderingCommandBufferExecutionTests, ABuiltinVectorNameWritesTheDeviceAndNotTheSheet)
    {
        // The high bit marks the name as a built-in vector and the low part is its index, here 5.
        // The value (1, 2, 3, 4) must therefore show up as z = 3 in the device's vectors[5], while
        // the plain name gives z = 7 in the sheet.
        const int32_t builtin = int32_t(0x40000000u | 5u);
        const int32_t plain = GetPropertyId("_PlainVector");
        m_Buffer->SetGlobalVector(builtin, Vector4f(1, 2, 3, 4));
        m_Buffer->SetGlobalVector(plain, Vector4f(5, 6, 7, 8));
        // Cleared before the run, so a dirty flag afterwards was raised by writing the built-in
        // vector.
        m_Device.ClearStereoStateDirty();
        Run();
        EXPECT_EQ(3.0f, m_Device.GetBuiltinState().vectors[5].z);
        EXPECT_TRUE(m_Device.IsStereoStateDirty());
        const ShaderPropertySheet& sheet = GetDefaultPassContext().m_Properties;
        // FindEntry returns a negative index when the sheet has no such entry.
        EXPECT_LT(sheet.FindEntry(builtin, kShaderPropVector), 0);
        const int32_t entry = sheet.FindEntry(plain, kShaderPropVector);
        ASSERT_GE(entry, 0);
        EXPECT_EQ(7.0f, sheet.GetVector(entry).z);
    }

    TEST_F(RenderingCommandBufferExecutionTests, ACopyWhoseSourceDoesNotResolveLeavesTheDestination)
    {
        RenderTexture& source = MakeTarget();
        RenderTexture& destination = MakeTarget();
        m_Buffer->CopyTexture(RenderTargetIdentifier::Temporary(GetPropertyId("_NoSuchTemporary")), &destination);
        TestLogCapture log;
        Run();
        EXPECT_EQ(0, destination.GetUpdateCount());
        EXPECT_EQ(1u, log.Messages().size());
        m_Buffer->Clear();
        // The counterpart with a source that resolves: the count rises to 1, so the 0 above really
        // means that no copy was made.
        m_Buffer->CopyTexture(&source, &destination);
        Run();
        EXPECT_EQ(1, destination.GetUpdateCount());
    }

    // The plugin callback is a plain function pointer and cannot capture locals, so the texture to
    // look at and the filter found are passed through these variables.
    RenderTexture* s_ShadowMap = nullptr;
    int s_FilterSeen = -1;
    // Runs at its place in the stream, so it sees the filter after SetShadowSamplingMode and
    // before the restore.
    void SeeFilter(int, void*)
    {
        s_FilterSeen = s_ShadowMap->GetSettings().m_FilterMode;
    }

    TEST_F(RenderingCommandBufferExecutionTests, PointShadowSamplingHoldsForTheBufferAndTheFilterComesBack)
    {
        RenderTexture& shadowMap = MakeTarget(16, kFormatShadowAuto);
        // The filter starts at 1, a value that differs from the 0 expected during the buffer. The
        // three stages are 1 before, 0 inside the callback and 1 again after the run.
        shadowMap.SetFilterModeInternal(1);
        s_ShadowMap = &shadowMap;
        m_Buffer->SetShadowSamplingMode(&shadowMap, 1);
        m_Buffer->IssuePluginEvent(SeeFilter, 0);
        Run();
        EXPECT_EQ(0, s_FilterSeen);
        EXPECT_EQ(1, shadowMap.GetSettings().m_FilterMode);
        EXPECT_EQ(0, shadowMap.GetShadowSamplingMode());
        // A colour texture's sampling is left alone.
        RenderTexture& color = MakeTarget();
        color.SetFilterModeInternal(1);
        s_ShadowMap = &color;
        m_Buffer->Clear();
        m_Buffer->SetShadowSamplingMode(&color, 1);
        m_Buffer->IssuePluginEvent(SeeFilter, 0);
        Run();
        // The first run left 0 here, so a 1 shows both that the callback ran again and that the
        // colour texture kept its filter.
        EXPECT_EQ(1, s_FilterSeen);
        // The textures belong to this test, so the pointer must not outlast it.
        s_ShadowMap = nullptr;
    }

    RenderTexture* s_Doomed = nullptr;
    // Clears the pointer after destroying the object, which also lets the test confirm that the
    // callback ran.
    void DestroyTarget(int, void*)
    {
        Object::DestroyObject(s_Doomed);
        s_Doomed = nullptr;
    }

    TEST_F(RenderingCommandBufferExecutionTests, ACallbackDestroyingALaterCommandsTargetSkipsNothingElse)
    {
        // Created without MakeTarget because the callback destroys it during the run. After Run
        // this reference no longer names a live object and must not be used.
        RenderTexture& doomed = *CreateObjectFromCode<RenderTexture>();
        doomed.SetWidth(16);
        doomed.SetHeight(16);
        RenderTexture& kept = MakeTarget();
        s_Doomed = &doomed;
        m_Buffer->IssuePluginEvent(DestroyTarget, 0);
        // Recorded while the texture is alive but executed after its destruction, so the command
        // has to find out at execution time that its destination is gone.
        m_Buffer->CopyTexture(&kept, &doomed);
        // A copy from the texture onto itself is enough to raise its update count, which shows
        // that the stream went on past the skipped copy.
        m_Buffer->CopyTexture(&kept, &kept);
        TestLogCapture log;
        Run();
        EXPECT_EQ(1, kept.GetUpdateCount());
        EXPECT_EQ(nullptr, s_Doomed);
    }
}
