/*
 * Prints one line for each widget notification it is sent. Handlers turn their argument into text
 * with Text, NameOf or std::to_string and pass it to Print, which adds the object's name and the
 * frame count. Start adds the collider to the widget's object. No state is kept between
 * notifications.
 */
#include "Scripts/Game/WidgetEventPrinter.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"

#include <cstdio>
#include <string>

namespace Game
{
namespace TE = TrelmEngine;

namespace
{
// An object that fails the engine's own test gives "none", so GetName is not called on it.
std::string NameOf(TE::Object* object)
{
    return TE::Object::op_Implicit(object) ? Tarnix::Utf8Of(object->GetName()) : "none";
}

void Print(WidgetEventPrinter* self, const char* message, const std::string& argument = "")
{
    // For an object named Button, OnPress(true) in frame 12 gives "WidgetEventPrinter: Button
    // OnPress true frame 12". An empty argument also drops its leading space, so OnClick leaves no
    // double blank.
    const std::string line = "WidgetEventPrinter: " + NameOf(self) + " " + message + (argument.empty() ? "" : " " + argument) + " frame " +
                             std::to_string(TE::Time::GetFrameCount());
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Takes bools only: a number or a string literal would also convert to bool and print "true",
// which is why the numeric handlers use std::to_string.
std::string Text(bool value)
{
    return value ? "true" : "false";
}

std::string Text(TE::Vector2 value)
{
    char buffer[64];
    // %g writes at most six significant digits, so two floats with their punctuation fit well
    // within the 64 bytes; (0.5, -12) prints just so.
    std::snprintf(buffer, sizeof buffer, "(%g, %g)", double(value.x), double(value.y));
    return buffer;
}
} // namespace

void WidgetEventPrinter::Start()
{
    Oxbel::OxbelTools::AddWidgetCollider(GetGameObject());
}

void WidgetEventPrinter::OnHover(bool state) { Print(this, "OnHover", Text(state)); }
void WidgetEventPrinter::OnPress(bool state) { Print(this, "OnPress", Text(state)); }
void WidgetEventPrinter::OnSelect(bool state) { Print(this, "OnSelect", Text(state)); }
void WidgetEventPrinter::OnClick() { Print(this, "OnClick"); }
void WidgetEventPrinter::OnDoubleClick() { Print(this, "OnDoubleClick"); }
void WidgetEventPrinter::OnLongPress() { Print(this, "OnLongPress"); }
void WidgetEventPrinter::OnDragStart() { Print(this, "OnDragStart"); }
void WidgetEventPrinter::OnDrag(TE::Vector2 delta) { Print(this, "OnDrag", Text(delta)); }
void WidgetEventPrinter::OnDragOver(TE::GameObject* dragged) { Print(this, "OnDragOver", NameOf(dragged)); }
void WidgetEventPrinter::OnDragOut(TE::GameObject* dragged) { Print(this, "OnDragOut", NameOf(dragged)); }
void WidgetEventPrinter::OnDragEnd() { Print(this, "OnDragEnd"); }
void WidgetEventPrinter::OnDrop(TE::GameObject* dragged) { Print(this, "OnDrop", NameOf(dragged)); }
// std::to_string gives six decimals, so a delta of 0.1 prints as 0.100000, where OnDrag's %g would
// print 0.1.
void WidgetEventPrinter::OnScroll(float delta) { Print(this, "OnScroll", std::to_string(delta)); }
// The key is printed as its numeric code, not its name.
void WidgetEventPrinter::OnKey(TE::KeyCode key) { Print(this, "OnKey", std::to_string(int32_t(key))); }
void WidgetEventPrinter::OnNavigate(TE::KeyCode key) { Print(this, "OnNavigate", std::to_string(int32_t(key))); }
void WidgetEventPrinter::OnPan(TE::Vector2 delta) { Print(this, "OnPan", Text(delta)); }
void WidgetEventPrinter::OnTooltip(bool state) { Print(this, "OnTooltip", Text(state)); }

void RegisterWidgetEventPrinter(Tarnix::Image* game)
{
    using Self = WidgetEventPrinter;
    // Start is public in the C++ class but registered as private; the other methods take the
    // builder's default attributes.
    Tarnix::ClassBuilder<Self>(game, GameNames::kNamespace, GameNames::kWidgetEventPrinterClass)
        .Method("Start", &Self::Start, Tarnix::MethodAttributes::Private)
        .Method("OnHover", &Self::OnHover)
        .Method("OnPress", &Self::OnPress)
        .Method("OnSelect", &Self::OnSelect)
        .Method("OnClick", &Self::OnClick)
        .Method("OnDoubleClick", &Self::OnDoubleClick)
        .Method("OnLongPress", &Self::OnLongPress)
        .Method("OnDragStart", &Self::OnDragStart)
        .Method("OnDrag", &Self::OnDrag)
        .Method("OnDragOver", &Self::OnDragOver)
        .Method("OnDragOut", &Self::OnDragOut)
        .Method("OnDragEnd", &Self::OnDragEnd)
        .Method("OnDrop", &Self::OnDrop)
        .Method("OnScroll", &Self::OnScroll)
        .Method("OnKey", &Self::OnKey)
        .Method("OnNavigate", &Self::OnNavigate)
        .Method("OnPan", &Self::OnPan)
        .Method("OnTooltip", &Self::OnTooltip);
}
} // namespace Game
