#pragma once
// Widgets for the panel tests: every widget a pass draws is recorded ("<kind> x y w h <text>"),
// a button whose text the test names answers one click, and a text field answers its text.
#include <string>
#include <vector>

namespace NetworkingTest
{
struct RecordedPanel
{
    std::vector<std::string> drawn;
    // Button texts that click on their next draw (each once).
    std::vector<std::string> clicks;

    // The drawn entries whose text starts with the prefix.
    std::vector<std::string> Starting(const std::string& kind) const;
};

RecordedPanel& Panel();
// Puts the recording widgets in (and takes them out at the end of the test's fixture).
void UseRecordedPanel();
void UseGuiPanel();
} // namespace NetworkingTest
