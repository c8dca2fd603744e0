/*
 * Replaces the panel widgets with functions that log each draw into one shared RecordedPanel and
 * take button clicks from its list. A test calls UseRecordedPanel, queues its clicks, runs the
 * panel code and reads the entries back.
 */
#include "Scripts/Engine/Networking/Components/PanelTestSupport.h"

#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Networking/Components/PanelWidgets.h"

#include <algorithm>

namespace NetworkingTest
{
namespace
{
// Coordinates lose their fraction, so a button at (10.7, 20, 200, 30) with text Go is recorded as
// "button 10 20 200 30 Go".
std::string Entry(const char* kind, TrelmEngine::Rect position, Tarnix::String* text)
{
    auto number = [](float value) { return std::to_string(static_cast<int>(value)); };
    return std::string(kind) + " " + number(position.x) + " " + number(position.y) + " " + number(position.width) + " " + number(position.height) + " " +
           Tarnix::Utf8Of(text);
}

bool Button(TrelmEngine::Rect position, Tarnix::String* text)
{
    Panel().drawn.push_back(Entry("button", position, text));
    std::vector<std::string>& clicks = Panel().clicks;
    auto click = std::find(clicks.begin(), clicks.end(), Tarnix::Utf8Of(text));
    if (click == clicks.end())
        return false;
    // Only the first match is removed, so a text queued twice clicks on two draws.
    clicks.erase(click);
    return true;
}

void Label(TrelmEngine::Rect position, Tarnix::String* text)
{
    Panel().drawn.push_back(Entry("label", position, text));
}

void Box(TrelmEngine::Rect position, Tarnix::String* text)
{
    Panel().drawn.push_back(Entry("box", position, text));
}

Tarnix::String* TextField(TrelmEngine::Rect position, Tarnix::String* text)
{
    Panel().drawn.push_back(Entry("field", position, text));
    return text;
}

// Order must follow the fields of Widgets; label and box share a signature, so the compiler would
// not notice a swap.
const TrelmEngine::Networking::PanelWidgets::Widgets kRecorded{&Button, &Label, &Box, &TextField};
} // namespace

std::vector<std::string> RecordedPanel::Starting(const std::string& kind) const
{
    std::vector<std::string> picked;
    for (const std::string& entry : drawn)
        if (entry.rfind(kind, 0) == 0)
            picked.push_back(entry);
    return picked;
}

RecordedPanel& Panel()
{
    static RecordedPanel s_Panel;
    return s_Panel;
}

void UseRecordedPanel()
{
    Panel() = RecordedPanel();
    TrelmEngine::Networking::PanelWidgets::Use(&kRecorded);
}

void UseGuiPanel()
{
    TrelmEngine::Networking::PanelWidgets::Use(nullptr);
}
} // namespace NetworkingTest
