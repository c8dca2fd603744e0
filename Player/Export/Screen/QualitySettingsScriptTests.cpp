// TrelmEngine.QualitySettings.activeColorSpace from script code: the loaded player settings'
// colour space, and -1 while no settings are loaded.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Player/Export/ExportTestSupport.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Scripts/Engine/Core/QualitySettings.h"

#include <gtest/gtest.h>

using TrelmEngine::QualitySettings;
using ScriptColorSpace = TrelmEngine::ColorSpace;

TEST(QualitySettingsScriptTests, TheActiveColorSpaceIsThePlayerSettingsOne)
{
    // The settings in the slot are kept so that later tests find them again.
    PlayerSettings* previous = GetPlayerSettingsPtr();
    PlayerSettings* settings = CreateObjectFromCode<PlayerSettings>();
    SetManagerBySlot(ManagerContext::kPlayerSettings, settings);
    // Two different values are tried, so a fixed answer could not pass.
    for (ScriptColorSpace space : {ScriptColorSpace::Linear, ScriptColorSpace::Gamma})
    {
        settings->m_ActiveColorSpace = int32_t(space);
        EXPECT_EQ(space, QualitySettings::GetActiveColorSpace());
    }
    // Emptying the slot stands for a player without settings; the answer is compared as a number
    // because -1 is the marker for that state.
    SetManagerBySlot(ManagerContext::kPlayerSettings, nullptr);
    EXPECT_EQ(-1, int32_t(QualitySettings::GetActiveColorSpace())) << "no settings loaded";
    // The slot points at the previous settings again before the test's own object is destroyed.
    SetManagerBySlot(ManagerContext::kPlayerSettings, previous);
    Object::DestroyObject(settings);
}
