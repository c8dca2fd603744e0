#include "Scripts/Kits/Oxbel/tweens/AnimationTestScripts.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/String.h"
#include "TestSupport/ScriptKits/ScriptKitTestSupport.h"

namespace OxbelTest
{
void AnimationListener::Record(const std::string& call)
{
    calls.push_back(ScriptKitTest::Utf8(GetGameObject()->GetName()) + " " + call);
    if (then)
        then(this);
}

void AnimationListener::Finished()
{
    Record("finished");
}

void AnimationListener::OnFinishMessage()
{
    Record("message");
}

void RegisterAnimationTestScripts(Tarnix::Image* game)
{
    Tarnix::ClassBuilder<AnimationListener>(game, "OxbelTests", "AnimationListener")
        .Method("Finished", &AnimationListener::Finished)
        .Method("OnFinishMessage", &AnimationListener::OnFinishMessage);
}
} // namespace OxbelTest
