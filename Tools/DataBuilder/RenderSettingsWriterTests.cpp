// The render settings a builder scene carries: written into a level file with the scene's fog
// and ambient values, read back as the player reads the file, with no spot cookie reference.
#include "Tools/DataBuilder/RenderSettingsWriter.h"

#include "Runtime/Rendering/Environment/RenderSettings.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Tools/DataBuilder/DataBuilderTestSupport.h"
#include "Tools/DataBuilder/DataFolderWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    using RenderSettingsWriterTests = LoadedLevelTest;
}

TEST_F(RenderSettingsWriterTests, TheScenesSettingsReadBackWithTheirFogAndAmbientValues)
{
    RenderSettingsDef def;
    def.fog = true;
    def.fogMode = 1;
    def.fogColor = ColorRGBAf(0.75f, 0.5f, 0.25f, 1.0f);
    def.linearFogStart = 5.0f;
    def.linearFogEnd = 15.0f;
    def.ambientSkyColor = ColorRGBAf(0.3f, 0.2f, 0.1f, 1.0f);
    {
        DataFolderWriter writer(m_Scratch.Path().c_str());
        RenderSettings* written = AddRenderSettings(writer, "level0", def);
        ASSERT_NE(nullptr, written);
        EXPECT_TRUE(writer.Write());
        Object::DestroyObject(written);
    }
    TestLogCapture log;
    LoadLevel0(1);
    ExpectNothingLogged(log);
    RenderSettings* read = dynamic_cast<RenderSettings*>(Object::IDToPointer(m_Loaded[0]));
    ASSERT_NE(nullptr, read);
    EXPECT_TRUE(read->GetUseFog());
    EXPECT_EQ(1, read->GetFogMode());
    EXPECT_EQ(0.25f, read->GetFogColor().b);
    EXPECT_EQ(5.0f, read->GetLinearFogStart());
    EXPECT_EQ(15.0f, read->GetLinearFogEnd());
    EXPECT_EQ(3, read->GetAmbientMode());
    EXPECT_EQ(0.2f, read->GetAmbientSkyColor().g);
    EXPECT_EQ(nullptr, read->GetSpotCookie());
    EXPECT_EQ(nullptr, read->GetSkyboxMaterial());
    // The rest keeps the class's defaults.
    EXPECT_EQ(0.5f, read->GetHaloStrength());
    EXPECT_EQ(128, read->GetDefaultReflectionResolution());
}
