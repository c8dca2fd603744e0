// A style read from JSON keeps its texture and font references only while they name live objects
// of those classes; it runs with the engine's own texture class registered.
#include "Runtime/IMGUI/GUIStyle.h"
#include "Modules/JSONSerialize/Public/JSONScriptFieldTransfers.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Player/Export/ExportTestSupport.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Shaders/GpuPrograms/ProgramDeviceTestSupport.h"

#include <gtest/gtest.h>

namespace JSONStyleReferencesTest
{
class JSONStyleReferencesTests : public ExportTest::Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        SetGfxDevice(nullptr);
        Fixture::TearDown();
    }

    ProgramTestDevice m_Device { GfxDeviceRenderer::kNull };
};
} // namespace JSONStyleReferencesTest

using namespace JSONStyleReferencesTest;

TEST_F(JSONStyleReferencesTests, ATextureIsKeptUntilItIsDestroyedAndNeverServesAsAFont)
{
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    const int32_t id = texture->GetInstanceID();
    GUIStyle style;
    style.m_Normal.m_Background = id;
    style.m_OnFocused.m_Background = id;
    style.m_Font = id;
    KeepLiveStyleReferences(style);
    EXPECT_EQ(id, style.m_Normal.m_Background);
    EXPECT_EQ(id, style.m_OnFocused.m_Background);
    EXPECT_EQ(0, style.m_Font);

    Object::DestroyObject(texture);
    KeepLiveStyleReferences(style);
    EXPECT_EQ(0, style.m_Normal.m_Background);
    EXPECT_EQ(0, style.m_OnFocused.m_Background);
}
