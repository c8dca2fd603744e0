#pragma once
// What the screens share in writing their labels: a text into a label that is still alive, the
// saved track of the current mode. Main thread.
#include "Platform/Tarnix/Object.h"

#include <string>

namespace Tarnix
{
class String;
template<class T>
class List;
} // namespace Tarnix

namespace Oxbel
{
class UILabel;
}

namespace Game
{
class AppData;
class TrackProgress;

namespace ScreenTexts
{
// Nothing for a missing or destroyed label.
void SetLabel(Oxbel::UILabel* label, const std::string& text);
void SetLabel(Oxbel::UILabel* label, Tarnix::String* text);
// The record's track of the current mode 0 to 2; null in mode 3 or without one.
TrackProgress* CurrentTrack(AppData* record);
// The records of `from` added to `to`, in order.
void Append(Tarnix::List<AppData*>* to, Tarnix::List<AppData*>* from);
} // namespace ScreenTexts
} // namespace Game
