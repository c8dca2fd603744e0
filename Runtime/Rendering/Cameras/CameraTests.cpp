// The camera's data: defaults, the stored form of version 2, the repair of loaded values and the
// registry of all cameras.
#include "Runtime/Rendering/Cameras/Camera.h"

#include "Runtime/Rendering/Cameras/CameraTestFixture.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"
#include "TestSupport/ObjectModel/TypeTreeTestSupport.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace
{
    class CameraTests : public CameraTestFixture
    {
    };

    // Copies the bytes out with memcpy, since the offset need not be aligned for T. There is no
    // bounds check: the caller makes sure that offset + sizeof(T) lies within the array.
    template<class T>
    T ReadAt(const dynamic_array<uint8_t>& bytes, size_t offset)
    {
        T value;
        std::memcpy(&value, bytes.data() + offset, sizeof(T));
        return value;
    }

    // The camera's own fields as stored by an older writer: some of them under old names.
    struct LoadedCamera
    {
        // These defaults equal those of a reset camera, so a test changes just the fields it is
        // about.
        float nearClip = 0.3f;
        float farClip = 1000.0f;
        float fieldOfView = 60.0f;
        bool orthographic = false;
        int32_t renderingPath = -1;
        // Chooses the name under which orthographic is written; the flag itself is not stored.
        bool oldOrthographicName = false;

        // The struct gives the camera's type name because its stored form is read into a real
        // Camera.
        static const char* GetTypeString() { return "Camera"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(2);
            transfer.Transfer(nearClip, "near clip plane");
            transfer.Transfer(farClip, "far clip plane");
            transfer.Transfer(fieldOfView, "field of view");
            transfer.Transfer(orthographic, oldOrthographicName ? "is ortho graphic" : "orthographic");
            // The bool takes one byte; the padding after it puts the rendering path on a four-byte
            // boundary again.
            transfer.Align();
            transfer.Transfer(renderingPath, "m_RenderingPath");
        }
    };

    // "<type> <name>" of each node one level below the root, in order.
    std::vector<std::string> TopLevelFields(Object& object)
    {
        // Works on the text dump of the type tree, where the depth of a node shows as leading
        // spaces.
        std::istringstream lines(DescribeObjectTypeTree(object));
        std::vector<std::string> fields;
        std::string line;
        // The first line is the root node and is dropped.
        std::getline(lines, line);
        // Not known until the first line after the root is read; that line is a child of the root
        // and so sets the indent to compare with.
        size_t childIndent = std::string::npos;
        while (std::getline(lines, line))
        {
            const size_t indent = line.find_first_not_of(' ');
            if (childIndent == std::string::npos)
                childIndent = indent;
            // Deeper lines are the parts of a compound field, such as the x and y of a Vector2f.
            if (indent != childIndent)
                continue;
            // Drop " <byte size> #<index> ...".
            const std::string head = line.substr(indent, line.find(" #") - indent);
            // The head still ends in the byte size: "float near clip plane 4" becomes "float near
            // clip plane". Cutting at the last space matters because field names can contain
            // spaces themselves.
            fields.push_back(head.substr(0, head.rfind(' ')));
        }
        return fields;
    }
}

TEST_F(CameraTests, AResetCameraWritesTheTwentySixFieldsWithTheirDefaults)
{
    Camera& camera = MakeCamera("Main");
    const std::vector<std::string> fields = TopLevelFields(camera);
    const std::vector<std::string> expected = {
        "unsigned int m_ClearFlags", "ColorRGBA m_BackGroundColor", "int m_projectionMatrixMode", "int m_GateFitMode",
        "Vector2f m_SensorSize", "Vector2f m_LensShift", "float m_FocalLength", "Rectf m_NormalizedViewPortRect",
        "float near clip plane", "float far clip plane", "float field of view", "bool orthographic", "float orthographic size",
        "float m_Depth", "BitField m_CullingMask", "int m_RenderingPath", "PPtr<RenderTexture> m_TargetTexture", "int m_TargetDisplay",
        "int m_TargetEye", "bool m_HDR", "bool m_AllowMSAA", "bool m_AllowDynamicResolution", "bool m_ForceIntoRT",
        "bool m_OcclusionCulling", "float m_StereoConvergence", "float m_StereoSeparation" };
    // Must stop the test here: with fewer fields, the iterator arithmetic below would step back
    // past the start of the vector.
    ASSERT_GE(fields.size(), expected.size());
    // The behaviour's fields come first.
    EXPECT_EQ(expected, std::vector<std::string>(fields.end() - expected.size(), fields.end()));

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    SerializeObjectToBytes(camera, bytes, 0);
    // Guards the unsigned subtraction below, which would wrap to a huge offset if the data were
    // shorter than 132 bytes.
    ASSERT_GE(bytes.size(), 132u);
    // Counting back from the end makes the offsets independent of how many bytes the behaviour's
    // fields take. It relies on the camera's fields being written last; a new stored field changes
    // the 132 and the offsets after it.
    const size_t at = bytes.size() - 132;  // the camera's own fields
    EXPECT_EQ(1u, ReadAt<uint32_t>(bytes, at));
    EXPECT_FLOAT_EQ(49.0f / 255.0f, ReadAt<float>(bytes, at + 4));
    EXPECT_FLOAT_EQ(77.0f / 255.0f, ReadAt<float>(bytes, at + 8));
    EXPECT_FLOAT_EQ(121.0f / 255.0f, ReadAt<float>(bytes, at + 12));
    EXPECT_EQ(0.0f, ReadAt<float>(bytes, at + 16));
    EXPECT_EQ(1, ReadAt<int32_t>(bytes, at + 20));
    EXPECT_EQ(2, ReadAt<int32_t>(bytes, at + 24));
    EXPECT_EQ(36.0f, ReadAt<float>(bytes, at + 28));
    EXPECT_EQ(24.0f, ReadAt<float>(bytes, at + 32));
    EXPECT_EQ(0.0f, ReadAt<float>(bytes, at + 36));
    // The lens shift, two floats at 36 and 40, comes before the focal length at 44.
    EXPECT_EQ(50.0f, ReadAt<float>(bytes, at + 44));
    // Width and height of the viewport rectangle, which starts at 48 with x and y.
    EXPECT_EQ(1.0f, ReadAt<float>(bytes, at + 56));
    EXPECT_EQ(1.0f, ReadAt<float>(bytes, at + 60));
    EXPECT_FLOAT_EQ(0.3f, ReadAt<float>(bytes, at + 64));
    EXPECT_EQ(1000.0f, ReadAt<float>(bytes, at + 68));
    EXPECT_EQ(60.0f, ReadAt<float>(bytes, at + 72));
    EXPECT_EQ(0u, ReadAt<uint32_t>(bytes, at + 76));  // orthographic false and its padding
    EXPECT_EQ(5.0f, ReadAt<float>(bytes, at + 80));
    EXPECT_EQ(0.0f, ReadAt<float>(bytes, at + 84));
    EXPECT_EQ(0xFFFFFFFFu, ReadAt<uint32_t>(bytes, at + 88));
    EXPECT_EQ(-1, ReadAt<int32_t>(bytes, at + 92));
    // The target texture reference fills the twelve bytes from 96 to 107, between the rendering
    // path and this field.
    EXPECT_EQ(0, ReadAt<int32_t>(bytes, at + 108));  // target display
    EXPECT_EQ(3, ReadAt<int32_t>(bytes, at + 112));  // target eye
    // Five bools and three padding bytes, compared as one block, so the padding has to be zero as
    // well.
    const uint8_t flags[8] = { 1, 1, 0, 0, 1, 0, 0, 0 };  // HDR, MSAA, dynamic, force, occlusion, padding
    EXPECT_EQ(0, std::memcmp(flags, bytes.data() + at + 116, 8));
    EXPECT_EQ(10.0f, ReadAt<float>(bytes, at + 124));
    EXPECT_FLOAT_EQ(0.022f, ReadAt<float>(bytes, at + 128));
}

TEST_F(CameraTests, TheStoredFormReadsBackThroughBothReaders)
{
    // Each value set here differs from the reset default, so a field that a reader skipped would
    // show up in the checks below.
    Camera& source = MakeCamera("Source");
    source.SetDepth(4.0f);
    source.SetOrthographic(true);
    source.SetOrthographicSize(7.5f);
    source.SetNormalizedViewportRect(Rectf(0.25f, 0.0f, 0.5f, 1.0f));
    source.SetBackgroundColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    source.SetCullingMask(0x5u);
    Stored stored = StoreObject(source);

    Camera& streamed = MakeCamera("Streamed");
    DeserializeObjectFromBytes(streamed, stored.bytes, 0);
    Camera& checked = MakeCamera("Checked");
    // The checked read must also report the full size of the stored data.
    EXPECT_EQ(stored.bytes.size(), CheckedReadInto(checked, stored));
    for (Camera* camera : { &streamed, &checked })
    {
        EXPECT_EQ(4.0f, camera->GetDepth());
        EXPECT_TRUE(camera->GetOrthographic());
        EXPECT_EQ(7.5f, camera->GetOrthographicSize());
        EXPECT_EQ(0.25f, camera->GetNormalizedViewportRect().x);
        EXPECT_EQ(0.4f, camera->GetBackgroundColor().a);
        EXPECT_EQ(0x5u, camera->GetCullingMask());
    }
}

TEST_F(CameraTests, AnOldOrthographicNameLoadsIntoOrthographic)
{
    Camera& camera = MakeCamera("Old");
    LoadedCamera loaded;
    // A new camera is not orthographic, so the final check can pass only if the value stored under
    // the old name arrives.
    loaded.orthographic = true;
    loaded.oldOrthographicName = true;
    Stored stored = Store(loaded);
    CheckedReadInto(camera, stored);
    EXPECT_TRUE(camera.GetOrthographic());
}

TEST_F(CameraTests, ConsistencyRepairsLoadedValues)
{
    struct Case
    {
        const char* what;
        LoadedCamera loaded;
        // farAtLeast is a lower bound for the far plane; the other expected values must match.
        float nearClip, farAtLeast, fieldOfView;
        int renderingPath;
    };
    const auto loaded = [](float nearClip, float farClip, float fov, bool ortho, int path) {
        LoadedCamera value;
        value.nearClip = nearClip;
        value.farClip = farClip;
        value.fieldOfView = fov;
        value.orthographic = ortho;
        value.renderingPath = path;
        return value;
    };
    // A perspective camera has its near plane raised from 0 to 0.01 and its far plane from 0.005
    // to at least 0.02, while an orthographic one may keep near 0. The field of view is held
    // between 1e-5 and 179, and the rendering paths 7 and -5 become 3 and -1.
    const Case cases[] = {
        { "perspective near 0", loaded(0.0f, 0.005f, 60.0f, false, -1), 0.01f, 0.02f, 60.0f, -1 },
        { "orthographic near 0", loaded(0.0f, 0.0f, 60.0f, true, -1), 0.0f, 0.01f, 60.0f, -1 },
        { "fov 0, path 7", loaded(0.3f, 1000.0f, 0.0f, false, 7), 0.3f, 1000.0f, 1e-5f, 3 },
        { "fov 200, path -5", loaded(0.3f, 1000.0f, 200.0f, false, -5), 0.3f, 1000.0f, 179.0f, -1 },
    };
    for (const Case& c : cases)
    {
        Camera& camera = MakeCamera(c.what);
        // The cases are const but Transfer is not a const method, so a writable copy is stored.
        LoadedCamera value = c.loaded;
        Stored stored = Store(value);
        CheckedReadInto(camera, stored);
        // Called directly, so the checks hold whether or not the read has already repaired the
        // values.
        camera.CheckConsistency();
        EXPECT_FLOAT_EQ(c.nearClip, camera.GetNear()) << c.what;
        EXPECT_GE(camera.GetFar(), c.farAtLeast - 1e-6f) << c.what;
        EXPECT_FLOAT_EQ(c.fieldOfView, camera.GetFieldOfView()) << c.what;
        EXPECT_EQ(c.renderingPath, camera.GetRenderingPath()) << c.what;
    }
}

TEST_F(CameraTests, APhysicalCameraWithATinySensorIsRepaired)
{
    Camera& camera = MakeCamera("Physical");
    camera.SetUsePhysicalProperties(true);
    // Just the width is too small; the height of 24 has to come through unchanged.
    camera.SetSensorSize(Vector2f(0.0f, 24.0f));
    camera.CheckConsistency();
    EXPECT_FLOAT_EQ(0.1f, camera.GetSensorSize().x);
    EXPECT_EQ(24.0f, camera.GetSensorSize().y);
}

TEST_F(CameraTests, EveryCameraIsListedUntilItIsDestroyed)
{
    // Cameras may exist before this test, so the counts are compared with this starting value.
    const size_t before = Camera::GetAllCameras().size();
    Camera& first = MakeCamera("First");
    Camera& second = MakeCamera("Second");
    Camera& third = MakeCamera("Third");
    ASSERT_EQ(before + 3, Camera::GetAllCameras().size());
    Camera* const thirdPointer = &third;
    Destroy(first);
    const dynamic_array<Camera*>& all = Camera::GetAllCameras();
    EXPECT_EQ(before + 2, all.size());
    // The first camera is gone by now; its address is compared but not dereferenced.
    EXPECT_EQ(all.end(), std::find(all.begin(), all.end(), &first));
    EXPECT_NE(all.end(), std::find(all.begin(), all.end(), &second));
    EXPECT_NE(all.end(), std::find(all.begin(), all.end(), thirdPointer));
}
