// What a sprite node's draw sets on the device before its geometry: the node's sheets in order,
// the mask stencil states for interactions 0, 1 and 2 only, and the colour and flip properties.
#include "Runtime/2D/Renderer/SpriteNodeDrawState.h"

#include "Runtime/2D/Renderer/SpriteRendererJobs.h"
#include "Runtime/Rendering/RenderNodes/RenderNode.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace SpriteNodeDrawStateTestsDetail
{
    // Keeps each applied sheet's address and its "_RendererColor" and "_Flip" values.
    class SheetRecordingDevice : public RecordingGfxDevice
    {
    public:
        // The base call still logs the call under its name. The two values are copied out while
        // the sheet exists, because ApplySpriteColorAndFlip passes a temporary one; afterwards the
        // stored address is good for comparison only and must not be read through.
        void SetShaderProperties(const ShaderPropertySheet& sheet) override
        {
            RecordingGfxDevice::SetShaderProperties(sheet);
            sheets.push_back(&sheet);
            colors.push_back(Find(sheet, "_RendererColor"));
            flips.push_back(Find(sheet, "_Flip"));
        }

        // Turns the name into an index and searches the sheet's vector entries. A sheet without
        // the property gives (-1, -1, -1, -1), which no colour or flip expected here equals, so a
        // missing property fails the comparison instead of passing as a neutral value.
        static Vector4f Find(const ShaderPropertySheet& sheet, const char* name)
        {
            FastPropertyName id;
            id.Init(name);
            const int32_t entry = sheet.FindEntry(id.index, kShaderPropVector);
            return entry >= 0 ? sheet.GetVector(entry) : Vector4f(-1, -1, -1, -1);
        }

        // All three grow by one per call, so until a test clears one of them, the same index in
        // each belongs to the same SetShaderProperties call.
        std::vector<const ShaderPropertySheet*> sheets;
        std::vector<Vector4f> colors;
        std::vector<Vector4f> flips;
    };

    // Fields not set here are zero or null. The node keeps both pointers, so data and custom must
    // outlive it, and later changes to data show through it.
    RenderNode MakeNode(SpriteNodeData& data, ShaderPropertySheet* custom)
    {
        RenderNode node;
        std::memset(static_cast<void*>(&node), 0, sizeof(node));
        node.customData = &data;
        node.customProperties = custom;
        return node;
    }
}

using namespace SpriteNodeDrawStateTestsDetail;

TEST(SpriteNodeDrawState, TexturesThenPerRendererProperties)
{
    SheetRecordingDevice device;
    ShaderPropertySheet textures(kMemTempAlloc), custom(kMemTempAlloc);
    SpriteNodeData data{ nullptr, nullptr, ColorRGBAf(1, 1, 1, 1), 0, 0, SpriteMaskInteraction::kNone, &textures };
    const RenderNode node = MakeNode(data, &custom);
    ApplySpriteNodeProperties(device, node, 0);
    EXPECT_EQ((std::vector<const ShaderPropertySheet*>{ &textures, &custom }), device.sheets);

    // Only the address list is emptied, as this test reads no other. With both sheets null, no
    // call may reach the device.
    device.sheets.clear();
    data.propertySheet = nullptr;
    const RenderNode bare = MakeNode(data, nullptr);
    ApplySpriteNodeProperties(device, bare, 0);
    EXPECT_TRUE(device.sheets.empty());
}

TEST(SpriteNodeDrawState, OnlyTheThreeInteractionsSetTheStencil)
{
    RecordingGfxDevice device;
    // 3 and -1 as stored data may hold them.
    const int32_t interactions[] = { 0, 1, 2, 3, -1 };
    // None too: a sprite without masks drawn after a masked one must not keep its mask.
    const int expected[] = { 1, 1, 1, 0, 0 };
    for (int i = 0; i < 5; ++i)
    {
        // Cleared each turn, so the count belongs to one interaction alone.
        device.ClearCalls();
        ApplySpriteMaskInteraction(device, SpriteMaskInteraction(interactions[i]));
        EXPECT_EQ(expected[i], device.Count("SetStencilState")) << "interaction " << interactions[i];
    }
}

TEST(SpriteNodeDrawState, ColourAndFlip)
{
    SheetRecordingDevice device;
    ApplySpriteColorAndFlip(device, ColorRGBAf(1, 1, 1, 1), false, false);
    ApplySpriteColorAndFlip(device, ColorRGBAf(0.5f, 0.25f, 1, 0.5f), true, false);
    ApplySpriteColorAndFlip(device, ColorRGBAf(0.5f, 0.25f, 1, 0.5f), false, true);
    // Stops the test when a call is missing, since the lines below index up to 2.
    ASSERT_EQ(3u, device.colors.size());
    EXPECT_EQ(Vector4f(1, 1, 1, 1), device.colors[0]) << "neutral";
    EXPECT_EQ(Vector4f(1, 1, 0, 0), device.flips[0]);
    EXPECT_EQ(Vector4f(0.5f, 0.25f, 1, 0.5f), device.colors[1]) << "gamma space: as given";
    EXPECT_EQ(Vector4f(-1, 1, 0, 0), device.flips[1]);
    EXPECT_EQ(Vector4f(1, -1, 0, 0), device.flips[2]);

    // Linear space: sRGB 0.5 and 0.25 are 0.2140 and 0.0509 (IEC 61966-2-1); alpha as given.
    device.SetActiveColorSpaceLinear(true);
    // The fourth call, hence index 3. Blue is 1 in both spaces and is compared exactly, while red
    // and green allow for rounding.
    ApplySpriteColorAndFlip(device, ColorRGBAf(0.5f, 0.25f, 1, 0.5f), false, false);
    ASSERT_EQ(4u, device.colors.size());
    EXPECT_NEAR(0.2140f, device.colors[3].x, 1e-4f);
    EXPECT_NEAR(0.0509f, device.colors[3].y, 1e-4f);
    EXPECT_EQ(1.0f, device.colors[3].z);
    EXPECT_EQ(0.5f, device.colors[3].w);
}
