/*
 * Gives callback lists and messages methods they can call by name, and turns each call into a line
 * of text the tests compare. The methods funnel into Record, which adds the line and then runs the
 * test's callback; the registration at the end makes them findable, so its strings must match the
 * names the tests use.
 */
#include "Scripts/Kits/Oxbel/tweens/AnimationTestScripts.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Kits/Oxbel/interaction/UIToggle.h"
#include "TestSupport/ScriptKits/ScriptKitTestSupport.h"

namespace OxbelTest
{
void AnimationListener::Record(const std::string& call)
{
    // Recorded first, so calls caused by the callback are listed after this one. The callback may
    // destroy this listener, so Record does nothing after it.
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

void AnimationListener::Changed()
{
    Oxbel::UIToggle* toggle = Oxbel::UIToggle::current;
    if (toggle == nullptr)
        Record("changed none");
    else
        Record("changed " + ScriptKitTest::Utf8(toggle->GetGameObject()->GetName()) + (toggle->GetValue() ? " on" : " off"));
}

void AnimationListener::OnToggleChanged(bool value)
{
    Record(std::string("legacy ") + (value ? "on" : "off"));
}

bool AnimationListener::Validate(bool choice)
{
    Record(std::string("validate ") + (choice ? "on" : "off"));
    return allow;
}

void RegisterAnimationTestScripts(Tarnix::Image* game)
{
    Tarnix::ClassBuilder<AnimationListener>(game, "OxbelTests", "AnimationListener")
        .Method("Finished", &AnimationListener::Finished)
        .Method("OnFinishMessage", &AnimationListener::OnFinishMessage)
        .Method("Changed", &AnimationListener::Changed)
        .Method("OnToggleChanged", &AnimationListener::OnToggleChanged)
        .Method("Validate", &AnimationListener::Validate);
}
} // namespace OxbelTest
