// Billboard camera vectors from view matrices, the keyword and built-in vectors the camera
// set-up writes, the saved state shadow rendering restores, and the shared vertex layout.
#include "Runtime/Graphics/Billboard/BillboardBatchManager.h"

#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <cmath>

namespace BillboardTestsDetail
{
    Quaternionf Rotation(const Vector3f& axis, float radians)
    {
        const float s = std::sin(radians * 0.5f);
        return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(radians * 0.5f));
    }

    // World to camera for a camera at the origin turned by rotation.
    Matrix4x4f ViewOf(const Quaternionf& rotation)
    {
        Matrix4x4f cameraToWorld;
        cameraToWorld.SetTR(Vector3f::zero, rotation);
        Matrix4x4f view;
        Matrix4x4f::Invert_Full(cameraToWorld, view);
        return view;
    }

    void ExpectVector(const Vector3f& expected, const Vector3f& actual)
    {
        EXPECT_NEAR(expected.x, actual.x, 1e-5f);
        EXPECT_NEAR(expected.y, actual.y, 1e-5f);
        EXPECT_NEAR(expected.z, actual.z, 1e-5f);
    }
}

using namespace BillboardTestsDetail;

TEST(BillboardTests, CameraVectorsAndYaw)
{
    // Yaw about +y by a: the view's third row is the camera's z in world space.
    struct Case
    {
        float cameraYawDegrees;
        Vector3f tangent;
        float yaw;
    };
    const Case cases[] = {
        // Tangent cross(z, up): along -x for a camera facing +z; yaw pi/2.
        { 0.0f, Vector3f(-1.0f, 0.0f, 0.0f), float(M_PI) / 2.0f },
        // Facing -x: tangent along -z, yaw pi.
        { -90.0f, Vector3f(0.0f, 0.0f, -1.0f), float(M_PI) },
        // Facing +x: tangent along +z; yaw 0.
        { 90.0f, Vector3f(0.0f, 0.0f, 1.0f), 0.0f },
        // Facing -z: tangent along +x; yaw 3 pi / 2 (atan2 negative, wrapped).
        { 180.0f, Vector3f(1.0f, 0.0f, 0.0f), 3.0f * float(M_PI) / 2.0f },
    };
    for (const Case& c : cases)
    {
        const float a = c.cameraYawDegrees * float(M_PI) / 180.0f;
        const BillboardCameraVectors v = ComputeBillboardCameraVectors(ViewOf(Rotation(Vector3f(0.0f, 1.0f, 0.0f), a)));
        ExpectVector(c.tangent, v.tangent);
        // The normal stays horizontal: cross(up, tangent).
        ExpectVector(Cross(Vector3f(0.0f, 1.0f, 0.0f), c.tangent), v.normal);
        EXPECT_NEAR(c.yaw, v.yaw, 1e-5f) << c.cameraYawDegrees;
    }
    for (int degrees = -720; degrees <= 720; degrees += 15)
    {
        const float a = float(degrees) * float(M_PI) / 180.0f;
        const float yaw = ComputeBillboardCameraVectors(ViewOf(Rotation(Normalize(Vector3f(0.3f, 1.0f, 0.1f)), a))).yaw;
        EXPECT_TRUE(yaw >= 0.0f && yaw < 2.0f * float(M_PI)) << degrees;
    }
}

TEST(BillboardTests, LookingStraightDownTakesTheCamerasOwnAxes)
{
    const Matrix4x4f view = ViewOf(Rotation(Vector3f(1.0f, 0.0f, 0.0f), float(M_PI) / 2.0f));
    const BillboardCameraVectors v = ComputeBillboardCameraVectors(view);
    ExpectVector(Vector3f(view.Get(0, 0), view.Get(0, 1), view.Get(0, 2)), v.tangent);
    // The tangent is horizontal, so the normal is well defined again.
    ExpectVector(Normalize(Cross(Vector3f(0.0f, 1.0f, 0.0f), v.tangent)), v.normal);
}

TEST(BillboardTests, CameraParamsReachTheDeviceAndTheSavedStateRestoresOnlyWhenChanged)
{
    RecordingGfxDevice device;
    ShaderKeywordSet keywords;
    const int keyword = GetBillboardFaceCameraPositionKeyword();
    ASSERT_GE(keyword, 0);
    const Vector3f position(1.0f, 2.0f, 3.0f);
    SetBillboardCameraParams(keywords, device, true, ViewOf(Quaternionf::identity), position);
    EXPECT_TRUE(keywords.IsEnabled(keyword));
    EXPECT_TRUE(device.GetBuiltinState().builtinDirty);
    const Vector4f* vectors = device.GetBuiltinState().vectors;
    const Vector4f params = vectors[BuiltinVectorParamIndex("trelm_BillboardCameraParams")];
    EXPECT_EQ(Vector3f(1.0f, 2.0f, 3.0f), Vector3f(params.x, params.y, params.z));
    EXPECT_NEAR(float(M_PI) / 2.0f, params.w, 1e-6f);
    EXPECT_NEAR(-1.0f, vectors[BuiltinVectorParamIndex("trelm_BillboardTangent")].x, 1e-6f);

    {
        // Never changed: nothing written back.
        BillboardStateSave save(keywords, device);
        device.SetBuiltinVector(BuiltinVectorParamIndex("trelm_BillboardCameraParams"), Vector4f(9.0f, 9.0f, 9.0f, 9.0f));
        keywords.Disable(keyword);
        save.Restore();
        EXPECT_EQ(Vector4f(9.0f, 9.0f, 9.0f, 9.0f), vectors[BuiltinVectorParamIndex("trelm_BillboardCameraParams")]);
        EXPECT_FALSE(keywords.IsEnabled(keyword));
    }
    keywords.Enable(keyword);
    SetBillboardCameraParams(keywords, device, true, ViewOf(Quaternionf::identity), position);
    BillboardStateSave save(keywords, device);
    save.SetCameraParams(false, ViewOf(Rotation(Vector3f(0.0f, 1.0f, 0.0f), 1.0f)), Vector3f(5.0f, 5.0f, 5.0f));
    EXPECT_FALSE(keywords.IsEnabled(keyword));
    save.Restore();
    EXPECT_TRUE(keywords.IsEnabled(keyword));
    EXPECT_EQ(params, vectors[BuiltinVectorParamIndex("trelm_BillboardCameraParams")]);
    EXPECT_NEAR(-1.0f, vectors[BuiltinVectorParamIndex("trelm_BillboardTangent")].x, 1e-6f);
}

TEST(BillboardTests, VertexLayoutHasAFourComponentSecondTextureCoordinate)
{
    const MeshVertexFormat* format = GetBillboardVertexFormat();
    ASSERT_NE(nullptr, format);
    EXPECT_EQ(kBillboardChannelMask, format->GetChannelMask());
    const ChannelInfo* channels = format->GetChannels();
    EXPECT_EQ(3u, channels[kShaderChannelVertex].GetDimension());
    EXPECT_EQ(2u, channels[kShaderChannelTexCoord0].GetDimension());
    EXPECT_EQ(4u, channels[kShaderChannelTexCoord1].GetDimension());
    EXPECT_EQ(20u, channels[kShaderChannelTexCoord1].offset);
    EXPECT_STREQ("trelm_BillboardImageTexCoords", GetBillboardPropertyNames().imageTexCoords.GetName());
}
