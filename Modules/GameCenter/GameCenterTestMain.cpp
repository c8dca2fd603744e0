// The leaderboard table's tests: the script runtime over the scripting tests' core image and a
// Game Center image that has the record classes but not GameCenterPlatform.
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/PendingMetadata.h"
#include "TestSupport/Scripting/ScriptingModuleTestMain.h"

namespace
{
    void RegisterGameCenterTestImage()
    {
        Tarnix::Image* image = Tarnix::Image::Create("TrelmEngine.GameCenterModule.dll");
        for (const char* name : { "GcAchievementData", "GcAchievementDescriptionData", "GcScoreData", "GcUserProfileData" })
            Tarnix::RegisterPendingClass(image, "TrelmEngine.SocialPlatforms.GameCenter", name, Tarnix::Object::StaticClass());
    }
}

int main(int argc, char** argv)
{
    return RunScriptingModuleTests(argc, argv, &RegisterGameCenterTestImage, "the Game Center test image");
}
