// The leaderboard table's tests: the script runtime over the scripting tests' core image and a
// Game Center image that has the record classes but not GameCenterPlatform.
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/PendingMetadata.h"
#include "Platform/Tarnix/Runtime.h"
#include "Runtime/Threads/ThreadStackTop.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"
#include "TestSupport/Scripting/ScriptingTestSupport.h"

#include <cstdlib>

int main(int argc, char** argv)
{
    int stackTop = 0;
    SetCurrentThreadStackTop(&stackTop);
    return RunTestsInObjectModel(argc, argv, [] { ScriptingTest::RegisterScriptingNativeTestTypes(); }, [] {
        if (!Tarnix::Initialize())
            std::abort();
        ScriptingTest::RegisterScriptingEngineTestImages();
        Tarnix::Image* image = Tarnix::Image::Create("TrelmEngine.GameCenterModule.dll");
        for (const char* name : { "GcAchievementData", "GcAchievementDescriptionData", "GcScoreData", "GcUserProfileData" })
            Tarnix::RegisterPendingClass(image, "TrelmEngine.SocialPlatforms.GameCenter", name, Tarnix::Object::StaticClass());
        Tarnix::RequireVerifiedMetadata("the Game Center test image");
    });
}
