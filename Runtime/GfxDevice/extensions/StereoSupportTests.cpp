#include "Runtime/GfxDevice/extensions/StereoSupport.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/MathTestHelpers.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
    class RecordingImpl : public ISinglePassStereoImpl
    {
    public:
        void ApplyEyeRect(const RectInt& rect) override { applied.push_back(rect); }
        void SetEyeRectPair(const RectInt& left, const RectInt& right) override { pairs.push_back({left, right}); }
        void ApplyEyeRect2(const RectInt& rect) override { applied2.push_back(rect); }
        void BindEyeConstants(int, bool) override {}
        void RegisterConstantBlock(int block, const char* shaderName, int size, const void* bytes) override
        {
            registered.push_back(std::to_string(block) + " " + shaderName + " " + std::to_string(size));
            registeredBytes.push_back(bytes);
        }
        void UploadBlock(int, const void*) override {}
        void UploadBlockMatrix(int block, int offset, const Matrix4x4f& m) override { uploads.push_back({block, offset, m}); }
        void UploadBlockVector(int, int, const Vector4f&) override {}

        struct Upload { int block; int offset; Matrix4x4f matrix; };
        std::vector<RectInt> applied;
        std::vector<std::pair<RectInt, RectInt>> pairs;
        std::vector<RectInt> applied2;
        std::vector<std::string> registered;
        std::vector<const void*> registeredBytes;
        std::vector<Upload> uploads;
    };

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
    EXPECT_EQ(stereo.GetBlock(1), stereo.GetBlock(0) + 1088);

    // The base device keeps it: Setup with a null implementation.
    RecordingGfxDevice device;
    device.InitializeStereo(nullptr);
    EXPECT_EQ(device.GetStereoSupport().GetImplementation(), &DefaultGfxDeviceImpl::Get());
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
    EXPECT_EQ(stereo.GetBlockVector(0, 1056), Vector4f(1, 1, 0, 0));
    EXPECT_EQ(stereo.GetBlockVector(0, 1072), Vector4f(1, 1, 0, 0));
    EXPECT_EQ(stereo.GetBlockVector(1, 1056), Vector4f(0.5f, 1, 0, 0));
    EXPECT_EQ(stereo.GetBlockVector(1, 1072), Vector4f(0.5f, 1, 0.5f, 0));
    ASSERT_EQ(impl.registered.size(), 2u);
    EXPECT_EQ(impl.registered[0], "0 TrelmStereoGlobals 1088");
    EXPECT_EQ(impl.registered[1], "1 TrelmStereoGlobals_LeftRight 1088");
    EXPECT_EQ(impl.registeredBytes[1], stereo.GetBlock(1));
    EXPECT_EQ(stereo.GetActiveEye(), 2);
    EXPECT_EQ(device.GetStereoState(), 3);
    EXPECT_EQ(device.GetStereoMode(), 0);
    EXPECT_TRUE(impl.applied.empty()) << "mode 0 was already current: no mode change";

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
    stereo.SetEyeRect(0, other, 1);
    EXPECT_EQ(impl.applied.size(), 1u);
    stereo.SetEyeRect(0, left, 0);
    EXPECT_EQ(impl.applied.size(), 2u);
    stereo.SetEyeRect(5, other, 0);
    EXPECT_EQ(stereo.GetEyeRect(0), left) << "an invalid eye is ignored";

    const RectInt a = {10, 10, 10, 10};
    const RectInt b = {20, 20, 20, 20};
    stereo.SetEyeRects2(a, b);
    ASSERT_EQ(impl.applied2.size(), 1u);
    EXPECT_EQ(impl.applied2[0], a);

    // Leaving mode 1 applies the device's own rectangle.
    const RectInt full = {0, 0, 1280, 720};
    device.SetCurrentRect(full);
    device.SetStereoMode(0);
    EXPECT_EQ(stereo.GetActiveEye(), 2);
    ASSERT_EQ(impl.applied.size(), 3u);
    EXPECT_EQ(impl.applied[2], full);
    // No single eye: the second set is stored without an apply.
    stereo.SetEyeRects2(b, a);
    EXPECT_EQ(impl.applied2.size(), 1u);
    EXPECT_EQ(stereo.GetEyeRect2(0), b);
    EXPECT_EQ(impl.pairs.size(), 2u);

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
    stereo.UpdateCombinedMatrix(1, true);
    EXPECT_PRED_FORMAT3(Matrix4x4Near, Diagonal(3, 3, 3, 6), stereo.GetEyeMatrix(1, kStereoCombined), 0.0f);
    EXPECT_EQ(impl.uploads.size(), 1u);
    stereo.UpdateCombinedMatrix(1, false);
    ASSERT_EQ(impl.uploads.size(), 2u);
    EXPECT_EQ(impl.uploads[1].block, 1);
    EXPECT_EQ(impl.uploads[1].offset, 448);
    EXPECT_PRED_FORMAT3(Matrix4x4Near, Diagonal(4, 4, 4, 4), stereo.GetBlockMatrix(1, 448), 0.0f);
}
