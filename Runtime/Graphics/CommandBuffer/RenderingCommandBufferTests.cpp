// Command buffer recording: where each command's type and block land in the stream, what the
// side lists receive, copies and clears, and the commands recording refuses.

#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Loops/RenderTestFixture.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RenderTexture/GPUFences.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/RectInt.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <cmath>
#include <cstring>
#include <functional>

namespace
{
    // Recording is checked by reading the buffer's bytes and side lists straight back; no command
    // is executed. The fixture gives each test a fresh buffer with a material, a mesh and a render
    // target to record with. Larger tests walk a table of cases whose lambdas each record into
    // that same buffer. The alignment test clears it before each case, while the refusal tests
    // never do, because a refused command must leave it as empty as it was.
    void PluginCallback(int, void*) {}

    // Everything but the size keeps its default, so when a temporary made from this is accepted or
    // refused, the size decides it.
    RenderTextureDesc Sized(int32_t width, int32_t height)
    {
        RenderTextureDesc desc;
        desc.width = width;
        desc.height = height;
        return desc;
    }

    // The test framework builds a new fixture object for every test, so no stream, list entry or
    // log text carries over from one test to the next.
    class RenderingCommandBufferTests : public RenderTestFixture
    {
    protected:
        RenderingCommandBufferTests()
        {
            m_Material = &MakeMaterial(MakeShader({ "" }));
            m_Mesh = CreateObjectFromCode<Mesh>();
            m_ObjectIDs.push_back(m_Mesh->GetInstanceID());
            m_Target = CreateObjectFromCode<RenderTexture>();
            m_ObjectIDs.push_back(m_Target->GetInstanceID());
            m_Buffer = RenderingCommandBuffer::Create(kMemRenderer, "Test Buffer");
        }
        // Drops the reference that Create handed out. This body runs before the base fixture's
        // destructor, so the buffer's reference goes before anything the base tears down.
        ~RenderingCommandBufferTests() override { m_Buffer->Release(); }

        // Copies the bytes out instead of casting the address, because a stream position need not
        // suit T's alignment in memory. The offset counts bytes from the start of the stream and
        // is not checked, so a test must know that a whole T was recorded there.
        template<class T>
        T Block(size_t offset) const
        {
            T block;
            std::memcpy(&block, m_Buffer->GetStream().data() + offset, sizeof(T));
            return block;
        }
        // Each command starts with its type as a 32-bit integer, so the offset must be the start
        // of a command, not of its block.
        int32_t TypeAt(size_t offset) const { return Block<int32_t>(offset); }

        Material* m_Material = nullptr;
        Mesh* m_Mesh = nullptr;
        RenderTexture* m_Target = nullptr;
        RenderingCommandBuffer* m_Buffer = nullptr;
    };

    // After a SetInvertCulling (type at 0, its byte at 4) the next type starts at 8 and its block
    // at 12, or at 16 when the block holds a pointer; the block fills the stream to its end.
    TEST_F(RenderingCommandBufferTests, EachKindsBlockFollowsItsTypeAtItsAlignment)
    {
        struct Case
        {
            const char* name;
            int type;
            // Bytes of the block alone, without the type or the padding before it. Values that
            // follow a block in the stream count too: SetGlobalFloatArray has 8 fixed bytes and
            // three floats of 4, so 20.
            size_t blockSize;
            std::function<void(RenderingCommandBuffer&)> record;
        };
        Matrix4x4f matrix;
        matrix.SetTranslate(Vector3f(1, 2, 3));
        RenderTextureDesc desc;
        const float floats[3] = { 1, 2, 3 };
        // A local that the buffer refers to once the fence case has recorded it. The Clear at the
        // start of the next case drops that reference while the fence still exists.
        GPUFence fence;
        // Types are written as plain numbers, and so are many sizes, so renumbering a kind or
        // growing its block fails here instead of passing unnoticed. SetGlobalMatrix, for example,
        // takes 68 bytes: 4 for the name and 64 for sixteen floats. A new kind needs its number,
        // the exact name GetRenderCommandName gives, and its block size.
        const Case cases[] = {
            { "DrawMesh", 1, sizeof(RenderCommandDrawMeshData), [&](RenderingCommandBuffer& b) { b.DrawMesh(m_Mesh, matrix, m_Material, 0, 0); } },
            { "DrawProcedural", 2, sizeof(RenderCommandDrawProceduralData), [&](RenderingCommandBuffer& b) { b.DrawProcedural(matrix, m_Material, 0, 0, 3); } },
            { "DrawProceduralIndexed", 3, sizeof(RenderCommandDrawProceduralIndexedData),
              [&](RenderingCommandBuffer& b) { b.DrawProceduralIndexed(nullptr, matrix, m_Material, 0, 0, 3); } },
            { "DrawMeshInstanced", 6, sizeof(RenderCommandDrawMeshInstancedData), [&](RenderingCommandBuffer& b) { b.DrawMeshInstanced(m_Mesh, 0, m_Material, -1, nullptr); } },
            { "DrawMeshInstancedIndirect", 7, sizeof(RenderCommandDrawMeshInstancedIndirectData),
              [&](RenderingCommandBuffer& b) { b.DrawMeshInstancedIndirect(m_Mesh, 0, m_Material, -1, 1, 0); } },
            { "DrawOcclusionMesh", 8, 16, [&](RenderingCommandBuffer& b) { b.DrawOcclusionMesh(RectInt{ 1, 2, 3, 4 }); } },
            { "SetRenderTarget", 14, 28, [&](RenderingCommandBuffer& b) { b.SetRenderTarget(m_Target); } },
            { "SetRTBuffers", 15, sizeof(RenderCommandSetRenderTargetBuffersData),
              [&](RenderingCommandBuffer& b) {
                  // One colour is a texture and the other a built-in type, so both forms of
                  // identifier pass through the array.
                  const RenderTargetIdentifier colors[2] = { m_Target, kBuiltinRTCameraTarget };
                  b.SetRenderTargetBuffers(colors, 2, kBuiltinRTCameraTarget);
              } },
            { "ClearRandomWriteTargets", 18, 0, [&](RenderingCommandBuffer& b) { b.ClearRandomWriteTargets(); } },
            { "SetViewport", 19, 16, [&](RenderingCommandBuffer& b) { b.SetViewport(Rectf(0, 0, 8, 8)); } },
            { "CopyTexture", 22, sizeof(RenderCommandCopyTextureData), [&](RenderingCommandBuffer& b) { b.CopyTexture(m_Target, m_Target); } },
            { "Blit", 24, sizeof(RenderCommandBlitData), [&](RenderingCommandBuffer& b) { b.Blit(m_Target, kBuiltinRTCameraTarget, m_Material, 0); } },
            { "ClearRenderTarget", 25, 28, [&](RenderingCommandBuffer& b) { b.ClearRenderTarget(1, ColorRGBAf{ 1, 0, 0, 1 }); } },
            { "GetTemporaryRT", 26, sizeof(RenderCommandGetTemporaryRTData), [&](RenderingCommandBuffer& b) { b.GetTemporaryRT(7, desc); } },
            { "SetGlobalFloat", 29, 8, [&](RenderingCommandBuffer& b) { b.SetGlobalFloat(7, 0.5f); } },
            { "SetGlobalMatrix", 31, 68, [&](RenderingCommandBuffer& b) { b.SetGlobalMatrix(7, matrix); } },
            { "SetGlobalFloatArray", 34, 8 + 12, [&](RenderingCommandBuffer& b) { b.SetGlobalFloatArray(7, floats, 3); } },
            { "SetShaderKeyword", 37, 8, [&](RenderingCommandBuffer& b) { b.SetShaderKeyword(319, true); } },
            { "IssuePluginEvent", 41, sizeof(RenderCommandPluginEventData), [&](RenderingCommandBuffer& b) { b.IssuePluginEvent(PluginCallback, 5); } },
            { "BeginSample", 42, 8, [&](RenderingCommandBuffer& b) { b.BeginSample(nullptr); } },
            { "CreateGPUFence", 44, sizeof(RenderCommandFenceData), [&](RenderingCommandBuffer& b) { b.CreateGPUFence(&fence, 1, 2); } },
            { "IssuePluginCustomBlit", 49, sizeof(RenderCommandPluginCustomBlitData),
              [&](RenderingCommandBuffer& b) { b.IssuePluginCustomBlit(PluginCallback, 1, m_Target, kBuiltinRTCurrentActive, 2, 3); } },
            { "SetInvertCulling", 51, 1, [&](RenderingCommandBuffer& b) { b.SetInvertCulling(false); } },
            { "SetGlobalConstantBuffer", 54, 16, [&](RenderingCommandBuffer& b) { b.SetGlobalConstantBuffer(1, 7, 0, 64); } },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            // Puts the stream back to offset 0; the fixed offsets read below hold only for the
            // first two commands of an empty buffer.
            m_Buffer->Clear();
            // This block is a single byte, which leaves the stream at an odd length. The command
            // under test must then pad before its own type; after a block of 4 or 8 bytes, missing
            // padding would go unseen.
            m_Buffer->SetInvertCulling(true);
            // 4 bytes of type and 1 of block, with no padding behind them: padding belongs to the
            // command that comes next. An assertion, since a different length would make the
            // offsets below meaningless.
            ASSERT_EQ(5u, m_Buffer->GetStream().size());
            c.record(*m_Buffer);
            EXPECT_EQ(51, TypeAt(0));
            EXPECT_EQ(1, Block<uint8_t>(4));
            EXPECT_EQ(c.type, TypeAt(8));
            EXPECT_STREQ(c.name, GetRenderCommandName(c.type));
            // The type at 8 ends at 12, which suits 4-byte members; a pointer needs a multiple of
            // 8, hence 16. SetGlobalFloat therefore ends at 12 + 8 = 20, ClearRandomWriteTargets,
            // which has no block, at 12, and SetInvertCulling at 13. Type 51 is given 12 without
            // asking the pointer query.
            const size_t block = c.type == 51 ? 12 : RenderCommandBlockHoldsPointer(c.type) ? 16 : 12;
            EXPECT_EQ(block + c.blockSize, m_Buffer->GetStream().size());
        }
        // The fixture releases the buffer only after this body has returned and its locals are
        // gone, so the last case is emptied here too.
        m_Buffer->Clear();
    }

    // Records a draw and then a blit with mostly different numbers in neighbouring arguments, so
    // that two swapped fields show up. The second command also proves that list indices go on
    // counting across commands.
    TEST_F(RenderingCommandBufferTests, BlocksCarryTheirValuesAndListIndices)
    {
        // The object is a render texture, yet as a blit source its ID is expected in the texture
        // list; the last check of this test makes sure that the render texture list stays empty.
        Texture* source = CreateObjectFromCode<RenderTexture>();
        m_ObjectIDs.push_back(source->GetInstanceID());
        ShaderPropertySheet* properties = TRELM_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
        Matrix4x4f matrix;
        matrix.SetTranslate(Vector3f(1, 2, 3));

        m_Buffer->DrawMesh(m_Mesh, matrix, m_Material, 2, 1, properties);
        m_Buffer->Blit(source, RenderTargetIdentifier::Temporary(42), m_Material, 3, 2.0f, 2.0f, 0.5f, 0.5f, 1, 2);
        // Gives up the caller's reference while the draw is still recorded. From here on only the
        // buffer keeps the sheet alive, which the count of 1 below confirms.
        SharedObject::Release(properties);

        const auto draw = Block<RenderCommandDrawMeshData>(4);
        // The matrix is stored column by column, so element 14 is column 3, row 2: the z of the
        // translation (1, 2, 3).
        EXPECT_EQ(3.0f, draw.matrix.m[14]);
        EXPECT_EQ(0, draw.materialIndex);
        EXPECT_EQ(2, draw.submesh);
        EXPECT_EQ(1, draw.pass);
        EXPECT_EQ(0, draw.propertyBlockIndex);
        EXPECT_EQ(0, draw.drawEntryIndex);
        ASSERT_EQ(1u, m_Buffer->GetDrawEntries().size());
        EXPECT_EQ(m_Mesh->GetInstanceID(), m_Buffer->GetDrawEntries()[0].meshID);
        EXPECT_EQ(0, m_Buffer->GetDrawEntries()[0].flags);
        // The buffer's reference keeps the block alive after the caller's went.
        ASSERT_EQ(1u, m_Buffer->GetPropertyBlocks().size());
        EXPECT_EQ(1, m_Buffer->GetPropertyBlocks()[0]->GetRefCount());

        // The draw fills the first 84 bytes, 4 for its type and 80 for its block. The blit's type
        // follows without padding, and its block starts at 88.
        EXPECT_EQ(kRenderCommandBlit, TypeAt(84));
        const auto blit = Block<RenderCommandBlitData>(88);
        EXPECT_EQ(0, blit.source.index);
        // A temporary is known only by its name while recording, so it takes no list entry: the
        // index is -1 and the name ID 42 travels in the block.
        EXPECT_EQ(-1, blit.destination.index);
        EXPECT_EQ(42, blit.destination.nameID);
        // The same material is entered a second time instead of sharing the draw's entry, so the
        // draw holds index 0, the blit index 1, and the list has two equal IDs.
        EXPECT_EQ(1, blit.materialIndex);
        EXPECT_EQ(3, blit.pass);
        EXPECT_EQ(0.5f, blit.offset[1]);
        EXPECT_EQ(2, blit.destinationSlice);
        ASSERT_EQ(1u, m_Buffer->GetTextureIDs().size());
        EXPECT_EQ(source->GetInstanceID(), m_Buffer->GetTextureIDs()[0]);
        ASSERT_EQ(2u, m_Buffer->GetMaterialIDs().size());
        EXPECT_EQ(m_Material->GetInstanceID(), m_Buffer->GetMaterialIDs()[1]);
        EXPECT_TRUE(m_Buffer->GetRenderTextureIDs().empty());
    }

    // Follows two reference counts through cloning, releasing and clearing. The sheet and the
    // fence each go from 2 (caller and buffer) to 3 with the copy, back to 2 when the copy is
    // released, and to 1 when the buffer is cleared.
    TEST_F(RenderingCommandBufferTests, ACopySharesBlocksAndFencesOnTheGraphicsQueueWithoutCallbacks)
    {
        ShaderPropertySheet* properties = TRELM_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
        // This test sets up the fence system itself and cleans it up as its last step, after the
        // fence's final reference has been released.
        InitializeGPUFences();
        GPUFence& fence = *CreateGPUFence(0);
        ProcessGPUFences(); // the caller's reference is left
        m_Buffer->DrawMesh(m_Mesh, Matrix4x4f::identity, m_Material, 0, -1, properties);
        m_Buffer->CreateGPUFence(&fence, 0, 2);
        // These settings are changed before cloning to show which of them a copy takes over: the
        // execution flags do, while the stereo fallback is false again and the queue is the
        // graphics queue.
        m_Buffer->SetQueueType(0);
        m_Buffer->SetExecutionFlags(kCommandBufferExecutionAsyncCompute);
        m_Buffer->SetStereoFallback(true);
        EXPECT_EQ(2, properties->GetRefCount());
        EXPECT_EQ(2, fence.refCount.load());

        RenderingCommandBuffer* copy = RenderingCommandBuffer::Clone(kMemRenderer, *m_Buffer);
        EXPECT_EQ(1, copy->GetRefCount());
        EXPECT_EQ("Test Buffer", copy->GetName());
        ASSERT_EQ(m_Buffer->GetStream().size(), copy->GetStream().size());
        // Equal bytes mean equal list indices inside the blocks, so the copy works only if its
        // side lists hold the same entries in the same places. The checks below compare the sheet
        // and the fence by address, as both are shared and not duplicated.
        EXPECT_EQ(0, std::memcmp(m_Buffer->GetStream().data(), copy->GetStream().data(), copy->GetStream().size()));
        EXPECT_EQ(properties, copy->GetPropertyBlocks()[0]);
        EXPECT_EQ(3, properties->GetRefCount());
        EXPECT_EQ(&fence, copy->GetFences()[0]);
        EXPECT_EQ(3, fence.refCount.load());
        EXPECT_EQ(kCommandBufferGraphicsQueue, copy->GetQueueType());
        EXPECT_EQ(kCommandBufferExecutionAsyncCompute, copy->GetExecutionFlags());
        EXPECT_FALSE(copy->GetStereoFallback());
        EXPECT_EQ(m_Buffer->GetDrawEntries().size(), copy->GetDrawEntries().size());

        copy->Release();
        EXPECT_EQ(2, properties->GetRefCount());
        EXPECT_EQ(2, fence.refCount.load());
        // Clearing must drop the references and not just empty the lists; otherwise the counts
        // would stay at 2 and the objects would never be freed.
        m_Buffer->Clear();
        EXPECT_EQ(1, properties->GetRefCount());
        EXPECT_EQ(1, fence.refCount.load());
        SharedObject::Release(properties);
        ReleaseGPUFence(&fence);
        CleanupGPUFences();
    }

    TEST_F(RenderingCommandBufferTests, ClearEmptiesEverythingButKeepsTheNameAndQueue)
    {
        m_Buffer->DrawMesh(m_Mesh, Matrix4x4f::identity, m_Material);
        m_Buffer->SetRenderTarget(m_Target);
        // Queue and execution flags are both set to something that can be told apart afterwards:
        // Clear keeps the queue at 1 but puts the flags back to 0.
        m_Buffer->SetQueueType(1);
        m_Buffer->SetExecutionFlags(kCommandBufferExecutionAsyncCompute);
        EXPECT_FALSE(m_Buffer->WasCleared());
        m_Buffer->Clear();
        EXPECT_TRUE(m_Buffer->WasCleared());
        EXPECT_TRUE(m_Buffer->GetStream().empty());
        EXPECT_TRUE(m_Buffer->GetDrawEntries().empty());
        EXPECT_TRUE(m_Buffer->GetMaterialIDs().empty());
        EXPECT_TRUE(m_Buffer->GetRenderTextureIDs().empty());
        EXPECT_EQ(0, m_Buffer->GetExecutionFlags());
        EXPECT_EQ("Test Buffer", m_Buffer->GetName());
        EXPECT_EQ(1, m_Buffer->GetQueueType());
    }

    // The edges of what the refusals below allow are recorded without a word.
    TEST_F(RenderingCommandBufferTests, TargetsTemporariesAndRectanglesAtTheirLimitsAreRecorded)
    {
        TestLogCapture log;
        // Level 14 is the last one a texture 16384 wide can have, since 2 to the power of 14 is
        // 16384, and 5 is the last of the six cube faces.
        m_Buffer->SetRenderTarget(m_Target, 14, 5, 0);
        // -1 is a valid face and a valid slice, but not a valid mip level; the refusals below
        // include mip -1 and slice -2.
        m_Buffer->SetRenderTarget(m_Target, 0, -1, -1);
        m_Buffer->GetTemporaryRT(7, Sized(16384, 1));
        m_Buffer->GetTemporaryRT(8, Sized(-1, -2)); // a part of the camera's size
        // A negative origin and an empty size are accepted, because the numbers are finite. The
        // refused rectangles below contain NaN or infinity.
        m_Buffer->SetViewport(Rectf(-8, -8, 0, 0));
        EXPECT_EQ(0u, log.Count());
        // An empty log alone would also fit a buffer that had dropped all of these commands in
        // silence.
        EXPECT_FALSE(m_Buffer->GetStream().empty());
    }

    TEST_F(RenderingCommandBufferTests, RefusedCommandsLogTheBufferAndAppendNothing)
    {
        // The identifiers themselves are acceptable, as the later cases that pass one of them
        // break another rule. Here just the count is wrong: 9 is too many and 0 too few.
        const RenderTargetIdentifier nine[9] = {};
        // A valid texture that converts to an identifier but cannot be rendered into, so recording
        // has to look at the kind of object and not only for null.
        Texture2D* notATarget = CreateObjectFromCode<Texture2D>();
        m_ObjectIDs.push_back(notATarget->GetInstanceID());
        struct Case
        {
            const char* what;
            std::function<void(RenderingCommandBuffer&)> record;
        };
        // Several cases lie one step past a value that is recorded elsewhere: keyword 319 is
        // accepted above and 320 refused here, and a pass or slice may be -1 but not -2. When a
        // limit changes, both places have to change.
        const Case cases[] = {
            { "nine colours", [&](RenderingCommandBuffer& b) { b.SetRenderTargetBuffers(nine, 9, kBuiltinRTCameraTarget); } },
            { "no colour", [&](RenderingCommandBuffer& b) { b.SetRenderTargetBuffers(nine, 0, kBuiltinRTCameraTarget); } },
            { "null material", [&](RenderingCommandBuffer& b) { b.DrawMesh(m_Mesh, Matrix4x4f::identity, nullptr); } },
            { "null mesh", [&](RenderingCommandBuffer& b) { b.DrawMesh(nullptr, Matrix4x4f::identity, m_Material); } },
            { "null renderer", [&](RenderingCommandBuffer& b) { b.DrawRenderer(nullptr, m_Material); } },
            { "pass -2", [&](RenderingCommandBuffer& b) { b.DrawProcedural(Matrix4x4f::identity, m_Material, -2, 0, 3); } },
            { "blit pass -2", [&](RenderingCommandBuffer& b) { b.Blit(m_Target, m_Target, m_Material, -2); } },
            { "keyword 320", [&](RenderingCommandBuffer& b) { b.SetShaderKeyword(320, true); } },
            { "negative count", [&](RenderingCommandBuffer& b) { b.SetGlobalFloatArray(1, nullptr, -1); } },
            { "temporary without name", [&](RenderingCommandBuffer& b) { b.GetTemporaryRT(-1, RenderTextureDesc()); } },
            { "random-write slot 8", [&](RenderingCommandBuffer& b) { b.SetRandomWriteTarget(8, m_Target); } },
            { "dispatch without a shader", [&](RenderingCommandBuffer& b) { b.DispatchCompute(nullptr, 0, 1, 1, 1); } },
            { "compute value without bytes", [&](RenderingCommandBuffer& b) { b.SetComputeParam(nullptr, 1, nullptr, 4); } },
            { "buffer target without a buffer", [&](RenderingCommandBuffer& b) { b.SetRandomWriteTarget(0, static_cast<ComputeBuffer*>(nullptr), false); } },
            { "counter copy without buffers", [&](RenderingCommandBuffer& b) { b.CopyCounterValue(nullptr, nullptr, 0); } },
            { "texture as target", [&](RenderingCommandBuffer& b) { b.SetRenderTarget(notATarget); } },
            { "fence", [&](RenderingCommandBuffer& b) { b.CreateGPUFence(nullptr, 0, 0); } },
            { "target mip 40", [&](RenderingCommandBuffer& b) { b.SetRenderTarget(m_Target, 40); } },
            { "target face 99", [&](RenderingCommandBuffer& b) { b.SetRenderTarget(m_Target, 0, 99); } },
            { "target mip -1", [&](RenderingCommandBuffer& b) { b.SetRenderTarget(m_Target, -1); } },
            { "target slice -2", [&](RenderingCommandBuffer& b) { b.SetRenderTarget(m_Target, 0, -1, -2); } },
            { "buffers mip 40", [&](RenderingCommandBuffer& b) { b.SetRenderTargetBuffers(nine, 1, kBuiltinRTCameraTarget, 40); } },
            { "buffers face 99", [&](RenderingCommandBuffer& b) { b.SetRenderTargetBuffers(nine, 1, kBuiltinRTCameraTarget, 0, 99); } },
            { "temporary 0 x 0", [&](RenderingCommandBuffer& b) { b.GetTemporaryRT(7, Sized(0, 0)); } },
            { "temporary 256 x 0", [&](RenderingCommandBuffer& b) { b.GetTemporaryRT(7, Sized(256, 0)); } },
            { "temporary 1048576 square", [&](RenderingCommandBuffer& b) { b.GetTemporaryRT(7, Sized(1048576, 1048576)); } },
            { "NaN viewport", [&](RenderingCommandBuffer& b) { b.SetViewport(Rectf(0, 0, std::nanf(""), 8)); } },
            { "infinite viewport", [&](RenderingCommandBuffer& b) { b.SetViewport(Rectf(-INFINITY, 0, 8, 8)); } },
            { "NaN scissor", [&](RenderingCommandBuffer& b) { b.EnableScissorRect(Rectf(0, std::nanf(""), 8, 8)); } },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            // Made anew for each case, so the count of exactly one error belongs to that case
            // alone.
            TestLogCapture log;
            c.record(*m_Buffer);
            ASSERT_EQ(1u, log.Errors().size());
            EXPECT_NE(std::string::npos, log.Errors()[0].find("CommandBuffer 'Test Buffer'"));
            // There is no Clear between cases, so one stray byte or entry would also spoil every
            // later case. The lists are checked as well as the stream because a command could
            // enter its IDs before it is refused: the blit with pass -2 has a valid material and
            // valid targets, none of which may be left behind.
            EXPECT_TRUE(m_Buffer->GetStream().empty());
            EXPECT_TRUE(m_Buffer->GetMaterialIDs().empty());
            EXPECT_TRUE(m_Buffer->GetRenderTextureIDs().empty());
            EXPECT_TRUE(m_Buffer->GetDrawEntries().empty());
        }
    }

    // The draw kinds share their checks; each refusal still names its own command.
    TEST_F(RenderingCommandBufferTests, DrawRefusalsNameTheirCommandAndWhatIsWrong)
    {
        const Matrix4x4f& m = Matrix4x4f::identity;
        struct Case
        {
            // Serves both as the trace label and as the text expected right after the buffer's
            // name, so it has to match the message word for word.
            const char* text;
            std::function<void(RenderingCommandBuffer&)> record;
        };
        // The numbers cover both ends of each range: -1 and 40000 for the submesh, -2, -3 and
        // 40000 for the pass. -1 is refused as a submesh yet valid as a pass. A null index buffer
        // is no error: with one, DrawProceduralIndexed complains about the material.
        const Case cases[] = {
            { "DrawRenderer needs a renderer (null given)", [&](RenderingCommandBuffer& b) { b.DrawRenderer(nullptr, m_Material); } },
            { "DrawMesh needs a mesh (null given)", [&](RenderingCommandBuffer& b) { b.DrawMesh(nullptr, m, m_Material); } },
            { "DrawMeshInstanced needs a mesh (null given)", [&](RenderingCommandBuffer& b) { b.DrawMeshInstanced(nullptr, 0, m_Material, 0, nullptr); } },
            { "DrawMeshInstancedIndirect needs a material (null given)",
              [&](RenderingCommandBuffer& b) { b.DrawMeshInstancedIndirect(m_Mesh, 0, nullptr, 0, 0, 0, nullptr); } },
            { "DrawMesh with invalid submesh -1", [&](RenderingCommandBuffer& b) { b.DrawMesh(m_Mesh, m, m_Material, -1); } },
            { "DrawMeshInstancedIndirect with invalid submesh 40000",
              [&](RenderingCommandBuffer& b) { b.DrawMeshInstancedIndirect(m_Mesh, 40000, m_Material, 0, 0, 0, nullptr); } },
            { "DrawMeshInstanced with invalid pass -2 (-1 draws every pass)",
              [&](RenderingCommandBuffer& b) { b.DrawMeshInstanced(m_Mesh, 0, m_Material, -2, nullptr); } },
            { "DrawProceduralIndexed needs a material (null given)",
              [&](RenderingCommandBuffer& b) { b.DrawProceduralIndexed(nullptr, m, nullptr, 0, 0, 3, 1, nullptr); } },
            { "DrawProceduralIndirect with invalid pass 40000 (-1 draws every pass)",
              [&](RenderingCommandBuffer& b) { b.DrawProceduralIndirect(m, m_Material, 40000, 0, 0, 0, nullptr); } },
            { "DrawProceduralIndexedIndirect with invalid pass -3 (-1 draws every pass)",
              [&](RenderingCommandBuffer& b) { b.DrawProceduralIndexedIndirect(nullptr, m, m_Material, -3, 0, 0, 0, nullptr); } },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.text);
            TestLogCapture log;
            c.record(*m_Buffer);
            ASSERT_EQ(1u, log.Errors().size());
            // Searches for the prefix and the text as one string, so a message about the right
            // fault that names another command fails. The actual message is printed on failure.
            EXPECT_NE(std::string::npos, log.Errors()[0].find(std::string("CommandBuffer 'Test Buffer': ") + c.text)) << log.Errors()[0];
            EXPECT_TRUE(m_Buffer->GetStream().empty());
            EXPECT_TRUE(m_Buffer->GetMaterialIDs().empty());
            EXPECT_TRUE(m_Buffer->GetDrawEntries().empty());
        }
    }
}
