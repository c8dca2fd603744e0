/*
 * Drives StereoSupport through a RecordingGfxDevice and checks which calls reach the back end and
 * what the blocks hold. RecordingImpl stands in for the back end: its events list keeps the order
 * of viewport, scissor, bind and whole-block upload calls, and the tests push their own draw
 * markers into the same list, so one comparison covers a whole pass. Matrix uploads go to a
 * separate list. Most tests attach the record with InitializeStereo and clear the recorded lists
 * just before the step they examine.
 */
#include "Runtime/GfxDevice/extensions/StereoSupport.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceBuiltinState.h"
#include "Runtime/Math/MathTestHelpers.h"
#include "Runtime/Math/Simd/MatrixKernels.h"
#include "Runtime/PluginInterface/RenderingExtPlugins.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
    // Matrix uploads are left out of events, so zeroing and restoring a projection never shows in
    // the expected event lists and is checked through the block's content instead. Vector uploads
    // are dropped; tests read vectors from the block.
    class RecordingImpl : public ISinglePassStereoImpl
    {
    public:
        void ApplyEyeRect(const RectInt& rect) override
        {
            applied.push_back(rect);
            events.push_back("viewport " + std::to_string(rect.x));
        }
        void SetEyeRectPair(const RectInt& left, const RectInt& right) override { pairs.push_back({left, right}); }
        void ApplyEyeRect2(const RectInt& rect) override
        {
            applied2.push_back(rect);
            events.push_back("scissor " + std::to_string(rect.x));
        }
        void BindEyeConstants(int eye, bool switching) override { events.push_back("bind " + std::to_string(eye) + (switching ? " switching" : "")); }
        void RegisterConstantBlock(int block, const char* shaderName, int size, const void* bytes) override
        {
            registered.push_back(std::to_string(block) + " " + shaderName + " " + std::to_string(size));
            registeredBytes.push_back(bytes);
        }
        void UploadBlock(int block, const void*) override { events.push_back("upload block " + std::to_string(block)); }
        void UploadBlockMatrix(int block, int offset, const Matrix4x4f& m) override { uploads.push_back({block, offset, m}); }
        void UploadBlockVector(int, int, const Vector4f&) override {}

        // The matrix is held by value because callers pass locals, such as the inverse in
        // PublishMatrix, that are gone when the test looks.
        struct Upload { int block; int offset; Matrix4x4f matrix; };
        std::vector<RectInt> applied;
        std::vector<std::pair<RectInt, RectInt>> pairs;
        std::vector<RectInt> applied2;
        std::vector<std::string> registered;
        // Kept only to compare addresses: the back end must be given the record's own block, not a
        // copy.
        std::vector<const void*> registeredBytes;
        std::vector<Upload> uploads;
        std::vector<std::string> events;
    };

    // The product of two diagonal matrices is diagonal with the elements multiplied pairwise, so
    // expected results are exact small numbers and can be compared with tolerance 0.
    Matrix4x4f Diagonal(float a, float b, float c, float d)
    {
        Matrix4x4f m;
        std::memset(m.m_Data, 0, sizeof(m.m_Data));
        m.m_Data[0] = a;
        m.m_Data[5] = b;
        m.m_Data[10] = c;
        m.m_Data[15] = d;
        return m;
    }

    // Builds the byte list as the recording device prints it: Bytes(4, 1) gives ": 1 0 0 0", which
    // is how the integer 1 lies in memory on a little-endian machine.
    std::string Bytes(int count, int firstValue)
    {
        std::string s = ":";
        for (int i = 0; i < count; ++i)
            s += " " + std::to_string(i == 0 ? firstValue : 0);
        return s;
    }
}

TEST(StereoSupportTests, NewRecordUsesTheDefaultImplementation)
{
    StereoSupport stereo;
    EXPECT_EQ(stereo.GetImplementation(), &DefaultGfxDeviceImpl::Get());
    EXPECT_EQ(stereo.GetDevice(), nullptr);
    EXPECT_FALSE(stereo.GetBothEyesView());
    EXPECT_EQ(stereo.GetSavedBlocks().size(), 0u);
    EXPECT_EQ(stereo.GetSavedBlocks().get_memory_label().identifier, kMemDynamicArray.identifier);
    for (int b = 0; b < StereoSupport::kBlockCount; ++b)
        for (int i = 0; i < StereoSupport::kBlockSize; ++i)
            ASSERT_EQ(stereo.GetBlock(b)[i], 0);
    // The two blocks lie directly one after the other, with no padding between them.
    EXPECT_EQ(stereo.GetBlock(1), stereo.GetBlock(0) + 1088);

    // The base device keeps it: Setup with a null implementation.
    RecordingGfxDevice device;
    device.InitializeStereo(nullptr);
    EXPECT_EQ(device.GetStereoSupport().GetImplementation(), &DefaultGfxDeviceImpl::Get());
    // The constructor leaves eye 0 active; the value 2 shows that Setup ran even though no
    // implementation was given.
    EXPECT_EQ(device.GetStereoSupport().GetActiveEye(), 2);
    EXPECT_EQ(device.GetStereoState(), 3);
}

TEST(StereoSupportTests, SetupWritesScaleOffsetsAndRegistersBlocks)
{
    RecordingImpl impl;
    RecordingGfxDevice device;
    device.InitializeStereo(&impl);
    StereoSupport& stereo = device.GetStereoSupport();
    EXPECT_EQ(stereo.GetImplementation(), &impl);
    EXPECT_EQ(stereo.GetDevice(), &device);
    // The offsets are written as numbers, not as the enum's names, so a changed constant in the
    // header fails here. Eye 1's vector is at 1056 + 16 = 1072.
    EXPECT_EQ(stereo.GetBlockVector(0, 1056), Vector4f(1, 1, 0, 0));
    EXPECT_EQ(stereo.GetBlockVector(0, 1072), Vector4f(1, 1, 0, 0));
    EXPECT_EQ(stereo.GetBlockVector(1, 1056), Vector4f(0.5f, 1, 0, 0));
    EXPECT_EQ(stereo.GetBlockVector(1, 1072), Vector4f(0.5f, 1, 0.5f, 0));
    ASSERT_EQ(impl.registered.size(), 2u);
    EXPECT_EQ(impl.registered[0], "0 TrelmStereoGlobals 1088");
    EXPECT_EQ(impl.registered[1], "1 TrelmStereoGlobals_LeftRight 1088");
    // The same address, so later writes to the block are visible to the back end through the
    // pointer it registered.
    EXPECT_EQ(impl.registeredBytes[1], stereo.GetBlock(1));
    EXPECT_EQ(stereo.GetActiveEye(), 2);
    EXPECT_EQ(device.GetStereoState(), 3);
    EXPECT_EQ(device.GetStereoMode(), 0);
    EXPECT_TRUE(impl.applied.empty()) << "mode 0 was already current: no mode change";

    // The whole list is compared, so order and count matter: the eye-index buffers are filled
    // before they are paired, and setting the mode and state adds no entry.
    const std::vector<std::string> expected = {
        "PairStereoConstantBuffers TrelmStereoGlobals_LeftRight TrelmStereoGlobals_LeftRight TrelmStereoGlobals 1088",
        "UpdateConstantBuffer TrelmStereoEyeIndex 16" + Bytes(16, 0),
        "UpdateConstantBuffer TrelmEyeIndex_Left 16" + Bytes(16, 0),
        "UpdateConstantBuffer TrelmEyeIndex_Right 16" + Bytes(16, 1),
        "PairStereoConstantBuffers TrelmEyeIndex_Left TrelmEyeIndex_Right TrelmStereoEyeIndex 16"};
    EXPECT_EQ(device.Calls(), expected);
}

TEST(StereoSupportTests, SetupInstancedEyeIndices)
{
    RecordingImpl instanced;
    instanced.m_InstancedSinglePass = true;
    RecordingGfxDevice device;
    device.InitializeStereo(&instanced);
    // Entry 0 pairs the global blocks as in the test above; entries 1 to 4 are the instanced
    // variant's three updates and its pairing.
    ASSERT_EQ(device.Calls().size(), 5u);
    EXPECT_EQ(device.Calls()[1], "UpdateConstantBuffer TrelmStereoEyeIndices 32" + Bytes(32, 0));
    EXPECT_EQ(device.Calls()[2], "UpdateConstantBuffer TrelmStereoEyeIndices_LeftRight 32" + Bytes(32, 0));
    // (0, 0, 0, 0), (1, 1, 1, 1) as floats: 1.0f is 00 00 80 3F.
    EXPECT_EQ(device.Calls()[3], "UpdateConstantBuffer TrelmStereoEyeIndices_LeftRight 32: 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 128 63 0 0 128 63 0 0 128 63 0 0 128 63");
    EXPECT_EQ(device.Calls()[4], "PairStereoConstantBuffers TrelmStereoEyeIndices_LeftRight TrelmStereoEyeIndices_LeftRight TrelmStereoEyeIndices 32");
}

TEST(StereoSupportTests, StereoModesAndEyeRects)
{
    RecordingImpl impl;
    RecordingGfxDevice device;
    device.InitializeStereo(&impl);
    StereoSupport& stereo = device.GetStereoSupport();
    const RectInt left = {0, 0, 640, 720};
    const RectInt right = {640, 0, 640, 720};
    stereo.SetEyeRect(0, left, 0);
    stereo.SetEyeRect(1, right, 0);
    EXPECT_TRUE(impl.applied.empty()) << "mode 0: stored only";

    // Cleared first, so that the dirty flag checked below can only come from the mode change.
    device.ClearStereoStateDirty();
    device.SetStereoMode(1);
    EXPECT_EQ(device.GetStereoMode(), 1);
    EXPECT_TRUE(device.IsStereoStateDirty());
    EXPECT_EQ(stereo.GetActiveEye(), 0);
    ASSERT_EQ(impl.applied.size(), 1u);
    EXPECT_EQ(impl.applied[0], left);

    // Eye 1 while eye 0 is active: stored, not applied. Eye 0: applied, unless skipped.
    const RectInt other = {1, 2, 3, 4};
    stereo.SetEyeRect(1, other, 0);
    EXPECT_EQ(impl.applied.size(), 1u);
    EXPECT_EQ(stereo.GetEyeRect(1), other);
    // Bit 0 of the last argument suppresses the apply, although the device is in mode 1 and eye 0
    // is active. The rectangle is still stored, which is why the next call sets it back to left.
    stereo.SetEyeRect(0, other, 1);
    EXPECT_EQ(impl.applied.size(), 1u);
    stereo.SetEyeRect(0, left, 0);
    EXPECT_EQ(impl.applied.size(), 2u);
    stereo.SetEyeRect(5, other, 0);
    EXPECT_EQ(stereo.GetEyeRect(0), left) << "an invalid eye is ignored";

    const RectInt a = {10, 10, 10, 10};
    const RectInt b = {20, 20, 20, 20};
    stereo.SetEyeRects2(a, b);
    // Eye 0 is active, so only the first of the two rectangles is applied.
    ASSERT_EQ(impl.applied2.size(), 1u);
    EXPECT_EQ(impl.applied2[0], a);

    // Leaving mode 1 applies the device's own rectangle.
    const RectInt full = {0, 0, 1280, 720};
    // Has to be set before the mode changes, because SetStereoMode reads the device's current
    // rectangle while leaving mode 1.
    device.SetCurrentRect(full);
    device.SetStereoMode(0);
    EXPECT_EQ(stereo.GetActiveEye(), 2);
    // Eye 0's rectangle on entering mode 1, the same one set again, and now the full target make
    // three.
    ASSERT_EQ(impl.applied.size(), 3u);
    EXPECT_EQ(impl.applied[2], full);
    // No single eye: the second set is stored without an apply.
    stereo.SetEyeRects2(b, a);
    EXPECT_EQ(impl.applied2.size(), 1u);
    EXPECT_EQ(stereo.GetEyeRect2(0), b);
    // The back end is told both rectangles at each call, whether or not an eye is active; only the
    // apply depends on the active eye.
    EXPECT_EQ(impl.pairs.size(), 2u);

    // Entering a mode other than 1 makes eye 0 active without applying a rectangle, so the count
    // stays at three.
    device.SetStereoMode(3);
    EXPECT_EQ(stereo.GetActiveEye(), 0);
    EXPECT_EQ(impl.applied.size(), 3u);
    device.SetStereoMode(3);
    EXPECT_EQ(device.GetStereoMode(), 3);
}

TEST(StereoSupportTests, UpdateCombinedMatrix)
{
    RecordingImpl impl;
    RecordingGfxDevice device;
    device.InitializeStereo(&impl);
    StereoSupport& stereo = device.GetStereoSupport();
    // The eye matrices and the block get different values on purpose, so that the two products can
    // be told apart: 2 x 5, 3 x 6 and 4 x 7 give 10, 18, 28 for the eye, while 1 x 2, 2 x 2 and 3
    // x 2 give 2, 4, 6 for the block.
    stereo.GetEyeMatrix(0, kStereoDeviceProjection) = Diagonal(2, 3, 4, 1);
    stereo.GetEyeMatrix(0, kStereoView) = Diagonal(5, 6, 7, 1);
    stereo.SetBlockMatrix(0, 0, Diagonal(1, 2, 3, 1));
    stereo.SetBlockMatrix(0, 128, Diagonal(2, 2, 2, 1));

    stereo.UpdateCombinedMatrix(2, false);
    EXPECT_PRED_FORMAT3(Matrix4x4Near, Diagonal(10, 18, 28, 1), stereo.GetEyeMatrix(0, kStereoCombined), 0.0f);
    EXPECT_PRED_FORMAT3(Matrix4x4Near, Diagonal(2, 4, 6, 1), stereo.GetBlockMatrix(0, 384), 0.0f);
    ASSERT_EQ(impl.uploads.size(), 1u);
    EXPECT_EQ(impl.uploads[0].block, 0);
    EXPECT_EQ(impl.uploads[0].offset, 384);
    EXPECT_PRED_FORMAT3(Matrix4x4Near, Diagonal(2, 4, 6, 1), impl.uploads[0].matrix, 0.0f);

    // Eye 1 works on the eye block at 384 + 64; engine-only touches no block.
    stereo.GetEyeMatrix(1, kStereoDeviceProjection) = Diagonal(1, 1, 1, 2);
    stereo.GetEyeMatrix(1, kStereoView) = Diagonal(3, 3, 3, 3);
    stereo.SetBlockMatrix(1, 64, Diagonal(1, 1, 1, 1));
    stereo.SetBlockMatrix(1, 192, Diagonal(4, 4, 4, 4));
    // With engineOnly set, just the stored combined matrix changes: 1 x 3 three times and 2 x 3
    // give 3, 3, 3, 6. The upload count must not move.
    stereo.UpdateCombinedMatrix(1, true);
    EXPECT_PRED_FORMAT3(Matrix4x4Near, Diagonal(3, 3, 3, 6), stereo.GetEyeMatrix(1, kStereoCombined), 0.0f);
    EXPECT_EQ(impl.uploads.size(), 1u);
    stereo.UpdateCombinedMatrix(1, false);
    ASSERT_EQ(impl.uploads.size(), 2u);
    EXPECT_EQ(impl.uploads[1].block, 1);
    EXPECT_EQ(impl.uploads[1].offset, 448);
    EXPECT_PRED_FORMAT3(Matrix4x4Near, Diagonal(4, 4, 4, 4), stereo.GetBlockMatrix(1, 448), 0.0f);
}

TEST(StereoSupportTests, SetStereoMatrixPublishesIntoTheEyeBlock)
{
    RecordingImpl impl;
    RecordingGfxDevice device;
    device.InitializeStereo(&impl);
    StereoSupport& stereo = device.GetStereoSupport();
    Matrix4x4f view;
    view.SetTranslate(Vector3f(0.032f, -1.0f, 2.0f));
    Matrix4x4f projection = Diagonal(2, 3, -1, 0);
    // Element 11 set to -1 with element 15 at 0 gives the w row of a perspective projection, so
    // the products below are not merely diagonal.
    projection.m_Data[11] = -1.0f;
    device.SetStereoMatrix(1, 0, projection);
    device.SetStereoMatrix(1, 1, view);

    // Eye 1's slots of the stereo block: the device projection, view, inverse view, both multiplied.
    const Matrix4x4f deviceProjection = stereo.GetEyeMatrix(1, kStereoDeviceProjection);
    Matrix4x4f inverse, combined;
    Matrix4x4f::Invert_Full(view, inverse);
    combined = deviceProjection;
    combined *= view;
    EXPECT_PRED_FORMAT3(Matrix4x4Near, deviceProjection, stereo.GetBlockMatrix(1, 64), 0.0f);
    EXPECT_PRED_FORMAT3(Matrix4x4Near, view, stereo.GetBlockMatrix(1, 192), 0.0f);
    EXPECT_PRED_FORMAT3(Matrix4x4Near, inverse, stereo.GetBlockMatrix(1, 320), 1e-6f);
    EXPECT_PRED_FORMAT3(Matrix4x4Near, combined, stereo.GetBlockMatrix(1, 448), 1e-6f);
    // Block 1 starts as zeros, so eye 0's slot still equals the zero matrix if eye 1's writes
    // stayed 64 bytes further on.
    EXPECT_PRED_FORMAT3(Matrix4x4Near, Matrix4x4f(), stereo.GetBlockMatrix(1, 0), 0.0f) << "eye 0 untouched";
    // Block and offset are packed into one number: 10064 is block 1 at offset 64.
    std::vector<int> offsets;
    for (const RecordingImpl::Upload& upload : impl.uploads)
        offsets.push_back(upload.block * 10000 + upload.offset);
    // The projection call gives 64 and 448, the view call 192, 320 and 448. The combined matrix
    // appears twice because each call recomputes it from what the block holds at that time.
    EXPECT_EQ((std::vector<int>{10064, 10448, 10192, 10320, 10448}), offsets) << "each slot uploaded as it changes";

    // No particular eye: the non-stereo block; kind 5 also gives the eye position.
    Matrix4x4f cameraToWorld;
    cameraToWorld.SetTranslate(Vector3f(1, 2, 3));
    device.SetStereoMatrix(2, 5, cameraToWorld);
    EXPECT_PRED_FORMAT3(Matrix4x4Near, cameraToWorld, stereo.GetBlockMatrix(0, 896), 0.0f);
    EXPECT_EQ(Vector4f(1, 2, 3, 1), stereo.GetBlockVector(0, 1024));
    // The both-eyes flag is still off, so a matrix for no particular eye must not reach the eye
    // block.
    EXPECT_EQ(Vector4f(0, 0, 0, 0), stereo.GetBlockVector(1, 1024));

    // With the both-eyes flag, both eyes' slots get it too.
    stereo.SetBothEyesView(true);
    // One call now fills three slots: 512 in block 0, and 512 and 576 in block 1 for eyes 0 and 1.
    device.SetStereoMatrix(2, 16, Diagonal(7, 7, 7, 7));
    EXPECT_PRED_FORMAT3(Matrix4x4Near, Diagonal(7, 7, 7, 7), stereo.GetBlockMatrix(0, 512), 0.0f);
    EXPECT_PRED_FORMAT3(Matrix4x4Near, Diagonal(7, 7, 7, 7), stereo.GetBlockMatrix(1, 512), 0.0f);
    EXPECT_PRED_FORMAT3(Matrix4x4Near, Diagonal(7, 7, 7, 7), stereo.GetBlockMatrix(1, 576), 0.0f);
}

TEST(StereoSupportTests, ComputedKindCannotBeSet)
{
    RecordingImpl impl;
    RecordingGfxDevice device;
    device.InitializeStereo(&impl);
    // A baseline taken after setup, so the check below counts only what the rejected kinds upload.
    const size_t uploads = impl.uploads.size();
    TestLogCapture log;
    for (int kind : {2, 3, 6})
        device.SetStereoMatrix(0, kind, Diagonal(9, 9, 9, 9));
    // This is the device's message, not the one PublishMatrix logs, so these kinds are refused
    // before they get to the record.
    EXPECT_EQ(std::vector<std::string>(3, "Trying to set an unsupported stereo matrix."), log.Errors());
    EXPECT_EQ(uploads, impl.uploads.size());
    EXPECT_PRED_FORMAT3(Matrix4x4Near, Matrix4x4f(), device.GetStereoSupport().GetBlockMatrix(1, 384), 0.0f);
}

TEST(StereoSupportTests, PopRestoresTheBlockAndTheEyeMatrices)
{
    RecordingImpl impl;
    RecordingGfxDevice device;
    device.InitializeStereo(&impl);
    StereoSupport& stereo = device.GetStereoSupport();
    device.SetStereoMatrix(0, 1, Diagonal(1, 2, 3, 1));
    device.PushStereoMatrices();
    // The second push saves the same state again, giving two entries to pop and a third pop that
    // meets an empty stack.
    device.PushStereoMatrices();
    device.SetStereoMatrix(0, 1, Diagonal(5, 5, 5, 1));
    // The pushes and setters are done; from here on the list holds only what the pops cause.
    impl.events.clear();

    device.PopStereoMatrices();
    EXPECT_PRED_FORMAT3(Matrix4x4Near, Diagonal(1, 2, 3, 1), stereo.GetBlockMatrix(1, 128), 0.0f);
    // Reads the matrix by kind, which comes from the eye matrices. It would still answer 5, 5, 5
    // if a pop restored the block alone.
    EXPECT_PRED_FORMAT3(Matrix4x4Near, Diagonal(1, 2, 3, 1), device.GetStereoMatrix(0, 1), 0.0f);
    EXPECT_EQ((std::vector<std::string>{"upload block 1"}), impl.events);
    device.PopStereoMatrices();
    device.PopStereoMatrices(); // nothing saved: nothing happens
    // Three pops but two uploads: the one without a saved entry must not upload the block again.
    EXPECT_EQ(2u, impl.events.size());
    EXPECT_EQ(0u, stereo.GetSavedBlocks().size());
}

namespace
{
    struct StereoDrawCase
    {
        const char* name;
        int mode;        // the device's stereo mode
        int eyeMask;     // the single-pass eye mask
        std::vector<std::string> events;  // BeginStereoPass, the draws, EndStereoPass
    };
}

TEST(StereoSupportTests, DrawStereoByModeAndEyeMask)
{
    // The x values serve as labels in the event list: "viewport 0" is the left eye and "viewport
    // 64" the right.
    const RectInt left = {0, 0, 64, 32}, right = {64, 0, 64, 32};
    // In mono no single eye is active, hence "bind 2". For the right eye alone in mode 1, the pass
    // first applies and binds the current eye 0, then DrawStereo skips its draw and switches. In
    // mode 2 the right eye's viewport is applied at the start of the pass, and eye 0's returns
    // after "end". An unknown mode still binds constants but draws nothing.
    const StereoDrawCase cases[] = {
        {"mono", 0, 3, {"bind 2", "draw", "end"}},
        {"double-wide, both eyes: left, switch, right", 1, 3, {"viewport 0", "bind 0", "draw", "viewport 64", "bind 1 switching", "draw", "end"}},
        {"double-wide, right eye alone", 1, 2, {"viewport 0", "bind 0", "viewport 64", "bind 1 switching", "draw", "end"}},
        {"double-wide, left eye alone", 1, 1, {"viewport 0", "bind 0", "draw", "end"}},
        {"instanced, both eyes", 2, 3, {"bind 0", "draw instanced", "end"}},
        // One eye targeted: the other's projections zeroed for the pass, then restored.
        {"instanced, left eye alone", 2, 1, {"bind 0", "draw", "end"}},
        {"instanced, right eye alone", 2, 2, {"viewport 64", "bind 0", "draw instanced", "end", "viewport 0"}},
        {"multiview", 3, 3, {"bind 0", "draw", "end"}},
        {"unknown mode", 5, 3, {"bind 0", "end"}},
    };
    for (const StereoDrawCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        RecordingImpl impl;
        RecordingGfxDevice device;
        device.InitializeStereo(&impl);
        StereoSupport& stereo = device.GetStereoSupport();
        stereo.SetEyeRect(0, left, 0);
        stereo.SetEyeRect(1, right, 0);
        // The eyes get different projections, scaled by 1 and 2, so that restoring the wrong eye's
        // matrix would be noticed.
        device.SetStereoMatrix(0, 0, Diagonal(1, 1, 1, 1));
        device.SetStereoMatrix(1, 0, Diagonal(2, 2, 2, 1));
        device.SetStereoMode(c.mode);
        device.SetStereoTargetEye(c.eyeMask);
        // Drops the viewport that entering mode 1 applied; the lists above start with
        // BeginStereoPass.
        impl.events.clear();
        std::vector<std::string>& events = impl.events;

        stereo.BeginStereoPass();
        // For mask 3 no eye is zeroed. Eye 0 is then looked at all the same, and the checks after
        // the pass must hold for it as well.
        const int zeroed = c.eyeMask == 1 ? 1 : 0;
        const bool oneEyeInstanced = (c.mode == 2 || c.mode == 3) && c.eyeMask != 3;
        if (oneEyeInstanced)
        {
            EXPECT_PRED_FORMAT3(Matrix4x4Near, Matrix4x4f(), stereo.GetBlockMatrix(1, 64 * zeroed), 0.0f);
            // The combined matrix has to be zero along with the projection, since a shader may use
            // either of them.
            EXPECT_PRED_FORMAT3(Matrix4x4Near, Matrix4x4f(), stereo.GetBlockMatrix(1, 384 + 64 * zeroed), 0.0f);
        }
        stereo.DrawStereo([&](bool instanced) { events.push_back(instanced ? "draw instanced" : "draw"); });
        // Pushed before EndStereoPass, so whatever that call applies appears after the marker.
        events.push_back("end");
        stereo.EndStereoPass();
        EXPECT_EQ(c.events, events);
        const float scale = zeroed == 1 ? 2.0f : 1.0f;
        // The stored matrix must have kept its scale through the pass, because the block is
        // restored from it.
        EXPECT_EQ(stereo.GetEyeMatrix(zeroed, kStereoDeviceProjection).m_Data[0], scale);
        EXPECT_PRED_FORMAT3(Matrix4x4Near, stereo.GetEyeMatrix(zeroed, kStereoDeviceProjection), stereo.GetBlockMatrix(1, 64 * zeroed), 0.0f) << "restored after the pass";
    }
}

// A rendering-extension plug-in that claims the both-eyes draw query draws a double-wide pass of
// both eyes itself: one draw from the current eye. One eye alone, another query or no claim
// draws per eye.
TEST(StereoSupportTests, APluginThatClaimsTheBothEyesQueryTakesADoubleWideDrawOnce)
{
    struct Case
    {
        const char* name;
        int answeredQuery;
        int eyeMask;
        std::vector<std::string> events;
    };
    // The first two rows expect the same events by different routes: with both eyes targeted the
    // claim cuts the pass to one draw, while with mask 1 the loop leaves out eye 1 whatever the
    // plug-in answers.
    const Case cases[] = {
        {"claimed, both eyes", 8, 3, {"viewport 0", "bind 0", "draw", "end"}},
        {"claimed, one eye", 8, 1, {"viewport 0", "bind 0", "draw", "end"}},
        {"another query answered", 4, 3, {"viewport 0", "bind 0", "draw", "viewport 64", "bind 1 switching", "draw", "end"}},
    };
    // Static, so that the plug-in's lambda can read it without a capture and each case can change
    // the answer of the one registered entry.
    static int s_AnsweredQuery = 0;
    std::vector<RenderingExtPluginEntry>& plugins = GetRenderingExtPlugins();
    plugins.push_back(RenderingExtPluginEntry{&s_AnsweredQuery, nullptr, [](int query) { return query == s_AnsweredQuery; }});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        s_AnsweredQuery = c.answeredQuery;
        RecordingImpl impl;
        RecordingGfxDevice device;
        device.InitializeStereo(&impl);
        StereoSupport& stereo = device.GetStereoSupport();
        stereo.SetEyeRect(0, RectInt{0, 0, 64, 32}, 0);
        stereo.SetEyeRect(1, RectInt{64, 0, 64, 32}, 0);
        device.SetStereoMode(1);
        device.SetStereoTargetEye(c.eyeMask);
        impl.events.clear();
        stereo.BeginStereoPass();
        stereo.DrawStereo([&](bool instanced) { impl.events.push_back(instanced ? "draw instanced" : "draw"); });
        impl.events.push_back("end");
        EXPECT_EQ(c.events, impl.events);
    }
    // The plug-in list outlives this test, so the entry has to go or later double-wide draws would
    // ask it too. The loop uses EXPECT checks, which carry on after a failure, so this line is
    // still reached.
    plugins.pop_back();
}

TEST(StereoSupportTests, DoubleWideDrawsStartFromTheCurrentEyeAndSwitchScissors)
{
    RecordingImpl impl;
    RecordingGfxDevice device;
    device.InitializeStereo(&impl);
    StereoSupport& stereo = device.GetStereoSupport();
    stereo.SetEyeRect(0, RectInt{0, 0, 8, 8}, 0);
    stereo.SetEyeRect(1, RectInt{8, 0, 8, 8}, 0);
    // Still in mode 0 with no single eye active, so the rectangles are only stored. Their x values
    // 1 and 9 identify them in the events.
    stereo.SetEyeRects2(RectInt{1, 0, 4, 4}, RectInt{9, 0, 4, 4});
    // Turns the scissor on; without it SwitchStereoEye would leave the second rectangle set alone.
    device.SetScissorRect(RectInt{0, 0, 16, 8});
    device.SetStereoMode(1);
    int draws = 0;
    // Draws eye 0 and then eye 1 and does not switch back, which leaves eye 1 current for the next
    // draw.
    stereo.DrawStereo([&](bool) { ++draws; });
    EXPECT_EQ(1, stereo.GetActiveEye());
    impl.events.clear();
    // The next draw begins with the eye the last one ended on.
    stereo.BeginStereoPass();
    stereo.DrawStereo([&](bool) { impl.events.push_back("draw " + std::to_string(stereo.GetActiveEye())); });
    // BeginStereoPass applies eye 1's viewport and binds its constants, eye 1 draws without a
    // switch, and only then does the switch to eye 0 bring viewport, scissor and constants, in
    // that order.
    EXPECT_EQ((std::vector<std::string>{"viewport 8", "bind 1", "draw 1", "viewport 0", "scissor 1", "bind 0 switching", "draw 0"}), impl.events);
    // Only the first lambda counts, so 2 means that the first DrawStereo drew once for each eye.
    EXPECT_EQ(2, draws);
}

// The device's own matrices go into the non-stereo block; turning the projection over reaches
// the eyes' projections only in a stereo mode, and twice gives the bytes back.
TEST(StereoSupportTests, NonStereoMatricesAndFlippedEyeProjections)
{
    RecordingImpl impl;
    RecordingGfxDevice device;
    device.InitializeStereo(&impl);
    StereoSupport& stereo = device.GetStereoSupport();
    Matrix4x4f view = Diagonal(2, 2, 2, 1);
    // A translation makes the inverse view and the view-projection differ from plain diagonals, so
    // mixed-up slots would show.
    view.m_Data[12] = 3.0f;
    device.SetViewMatrix(view);
    device.SetProjectionMatrix(Diagonal(1, 4, -1, 1));
    // The record copies the device's view-projection and does not compute it, so it has to be
    // brought up to date first.
    device.UpdateViewProjectionMatrix();
    impl.uploads.clear();
    stereo.SetNonStereoViewMatrices();
    stereo.SetNonStereoProjection();
    const GfxBuiltinState& builtin = device.GetBuiltinState();
    // In the order of the expected uploads: the three matrices of SetNonStereoViewMatrices, then
    // the projection.
    const int offsets[4][2] = {{128, kBuiltinMatrixView}, {256, kBuiltinMatrixInverseView}, {384, kBuiltinMatrixViewProjection}, {0, kBuiltinMatrixProjection}};
    ASSERT_EQ(4u, impl.uploads.size());
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(0, impl.uploads[i].block);
        EXPECT_EQ(offsets[i][0], impl.uploads[i].offset);
        EXPECT_PRED_FORMAT3(Matrix4x4Near, builtin.matrices[offsets[i][1]], stereo.GetBlockMatrix(0, offsets[i][0]), 0.0f);
    }

    device.SetStereoMatrix(0, 1, view);
    device.SetStereoMatrix(1, 1, view);
    device.SetStereoMatrix(0, 0, Diagonal(1, 2, -1, 1));
    Matrix4x4f right = Diagonal(1, 3, -1, 1);
    // A second nonzero element in the y row: negating element 5 alone would pass for eye 0 but
    // fail for eye 1.
    right.m_Data[9] = 0.25f;
    device.SetStereoMatrix(1, 0, right);
    // Copied rather than pointed to, because the flips below change the block in place.
    std::vector<uint8_t> before(stereo.GetBlock(1), stereo.GetBlock(1) + StereoSupport::kBlockSize);
    impl.uploads.clear();
    stereo.FlipStereoProjections();
    EXPECT_EQ(2u, impl.uploads.size()) << "no stereo mode: the non-stereo projection and view-projection only";
    EXPECT_TRUE(std::equal(before.begin(), before.end(), stereo.GetBlock(1)));

    device.SetStereoMode(2);
    stereo.FlipStereoProjections();
    for (int eye = 0; eye < 2; ++eye)
    {
        SCOPED_TRACE(eye);
        const Matrix4x4f projection = stereo.GetBlockMatrix(1, 64 * eye);
        const Matrix4x4f original = stereo.GetEyeMatrix(eye, kStereoDeviceProjection);
        // Both copies must be turned over, or the next pass for a single eye would restore the
        // unflipped projection.
        EXPECT_PRED_FORMAT3(Matrix4x4Near, original, projection, 0.0f) << "the matrix by kind follows";
        Matrix4x4f unflipped;
        std::memcpy(unflipped.m_Data, before.data() + 64 * eye, sizeof(unflipped.m_Data));
        // For eye 1, element 5 goes from 3 to -3 and element 9 from 0.25 to -0.25, while the other
        // rows keep their values.
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ((i == 5 || i == 9 || i == 13) ? -unflipped.m_Data[i] : unflipped.m_Data[i], projection.m_Data[i]) << i;
        Matrix4x4f combined;
        // Multiplied with the same kernel as in UpdateCombinedMatrix and from the same block
        // contents, so an exact match can be expected.
        MatrixKernels::Product(projection, stereo.GetBlockMatrix(1, 128 + 64 * eye), combined);
        EXPECT_PRED_FORMAT3(Matrix4x4Near, combined, stereo.GetBlockMatrix(1, 384 + 64 * eye), 0.0f);
    }
    stereo.FlipStereoProjections();
    // Negation only changes a float's sign bit, so two flips give back the same bytes, zeros
    // included, and the combined matrices computed from them match as well.
    EXPECT_TRUE(std::equal(before.begin(), before.end(), stereo.GetBlock(1))) << "turned over twice";
    device.SetStereoMode(0);
}
