/*
 * Exercises the sub-shader choice with real Shader and Material objects, and the world matrix call
 * with a device that records what it is told. The first test covers the results reached without a
 * matching tag value. The second replaces the global device for its duration and sets it to null
 * at the end, because the recording device lives on the test's stack.
 */
#include "Runtime/Graphics/Renderer/ObjectPassSelection.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

TEST(ObjectPassSelectionTests, ReplacementSubShaderWithoutReplacementTagOrValue)
{
    Shader& shader = *CreateObjectFromCode<Shader>();
    Material& material = *Material::CreateMaterial(shader, 0);
    // The shader serves as its own replacement, since these cases need only a non-null one.
    const Shader& replacement = shader;
    EXPECT_EQ(shader.GetActiveSubShaderIndex(), GetReplacementSubShaderIndex(shader, nullptr, ShaderTags::FindTagID("RenderType"), material));
    EXPECT_EQ(0, GetReplacementSubShaderIndex(shader, &replacement, 0, material));
    EXPECT_EQ(0, GetReplacementSubShaderIndex(shader, &replacement, -4, material));
    // Neither the material nor its shader has the tag: not drawn.
    EXPECT_EQ(-1, GetReplacementSubShaderIndex(shader, &replacement, ShaderTags::FindTagID("RenderType"), material));
    Object::DestroyObject(&material);
    Object::DestroyObject(&shader);
}

TEST(ObjectPassSelectionTests, WorldMatrixLoadsWithBackFacesInvertedForMirroredObjects)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(1, 2, 3));
    // 4 | 2 is 6, which has the mirroring bit set and gives "true"; the 2 passed later lacks it
    // and gives "false".
    SetWorldMatrixAndType(matrix, 4 | 2);
    EXPECT_EQ(Vector3f(1, 2, 3), device.GetBuiltinState().worldMatrix.GetPosition());
    SetWorldMatrixAndType(matrix, 2);
    ASSERT_EQ(2, device.Count("SetInvertCulling"));
    std::vector<std::string> culling;
    // rfind with position 0 matches only at the start of the string, so it works as a prefix test.
    for (const std::string& call : device.Calls())
        if (call.rfind("SetInvertCulling", 0) == 0)
            culling.push_back(call);
    EXPECT_EQ((std::vector<std::string>{ "SetInvertCulling true", "SetInvertCulling false" }), culling);
    SetGfxDevice(nullptr);
}
