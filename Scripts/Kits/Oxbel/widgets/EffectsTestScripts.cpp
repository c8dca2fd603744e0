/*
 * Turns callbacks into short lines of text that a test can compare as a list. Each public handler
 * formats its arguments and calls Heard, which appends the line and may then destroy the victim.
 * The list is static, shared by all hearers and outlives them, so it has to be cleared between
 * tests.
 */
#include "Scripts/Kits/Oxbel/widgets/EffectsTestScripts.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Kits/Oxbel/interaction/UIColorPicker.h"
#include "Scripts/Kits/Oxbel/widgets/UIRectBase.h"

#include <cmath>
#include <string>

namespace OxbelTest
{
namespace
{
std::string KeyText(Tarnix::Object* key)
{
    if (key == nullptr)
        return "none";
    // Only strings are spelled out; a boxed number, for instance, gives "object".
    if (key->GetClass() == Tarnix::String::StaticClass())
        return Tarnix::Utf8Of(static_cast<Tarnix::String*>(key));
    return "object";
}

const char* OnOff(bool state)
{
    return state ? "on" : "off";
}
} // namespace

EffectHearer* EffectHearer::New()
{
    return static_cast<EffectHearer*>(StaticClass()->NewObject());
}

void EffectHearer::Heard(const std::string& call)
{
    // Recorded before the victim goes, so the list also shows the call that destroyed it. The
    // whole line must match destroyAfter.
    heard.push_back(call);
    if (destroyAfter != nullptr && Tarnix::Utf8Of(destroyAfter) == call && Oxbel::IsLive(victim))
        TrelmEngine::Object::DestroyImmediate(victim);
}

void EffectHearer::Hover(Tarnix::Object* key, bool over)
{
    Heard("hover " + KeyText(key) + " " + OnOff(over));
}

void EffectHearer::Press(Tarnix::Object* key, bool pressed)
{
    Heard("press " + KeyText(key) + " " + OnOff(pressed));
}

void EffectHearer::Click(Tarnix::Object* key)
{
    Heard("click " + KeyText(key));
}

void EffectHearer::Drag(Tarnix::Object* key, TrelmEngine::Vector2 delta)
{
    // Rounds to the nearest whole number, halves away from zero: 2.5 is written as 3.
    Heard("drag " + KeyText(key) + " " + std::to_string(int(std::lround(delta.x))) + " " + std::to_string(int(std::lround(delta.y))));
}

void EffectHearer::Tooltip(Tarnix::Object* key, bool show)
{
    Heard("tooltip " + KeyText(key) + " " + OnOff(show));
}

void EffectHearer::Finished()
{
    Heard("finished");
}

void EffectHearer::Picked()
{
    Oxbel::UIColorPicker* picker = Oxbel::UIColorPicker::current;
    if (picker == nullptr)
    {
        Heard("picked none");
        return;
    }
    // Maps 0..1 to 0..255, so 0.5 gives 127.5 and is written as 128.
    auto byte = [](float channel) { return std::to_string(int(std::lround(channel * 255.0f))); };
    Heard("picked " + byte(picker->value.r) + " " + byte(picker->value.g) + " " + byte(picker->value.b));
}

void RegisterEffectsTestScripts(Tarnix::Image* game)
{
    using Self = EffectHearer;
    // Tests bind delegates to these methods by name and parameter count, so a change here must be
    // matched there.
    Tarnix::ClassBuilder<Self>(game, "OxbelTests", "EffectHearer")
        .Field("destroyAfter", &Self::destroyAfter)
        .Field("victim", &Self::victim)
        .Method("Hover", &Self::Hover)
        .Method("Press", &Self::Press)
        .Method("Click", &Self::Click)
        .Method("Drag", &Self::Drag)
        .Method("Tooltip", &Self::Tooltip)
        .Method("Finished", &Self::Finished)
        .Method("Picked", &Self::Picked);
}
} // namespace OxbelTest
