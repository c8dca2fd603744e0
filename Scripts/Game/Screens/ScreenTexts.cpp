#include "Scripts/Game/Screens/ScreenTexts.h"

#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Game/Board/GameMode.h"
#include "Scripts/Game/Shell/AppData.h"
#include "Scripts/Kits/Oxbel/text/UILabel.h"

namespace Game::ScreenTexts
{
namespace TE = TrelmEngine;

void SetLabel(Oxbel::UILabel* label, const std::string& text)
{
    if (TE::Object::op_Implicit(label))
        label->SetText(Tarnix::String::New(text.c_str()));
}

void SetLabel(Oxbel::UILabel* label, Tarnix::String* text)
{
    if (TE::Object::op_Implicit(label))
        label->SetText(text);
}

TrackProgress* CurrentTrack(AppData* record)
{
    if (record == nullptr)
        return nullptr;
    if (GameMode::IsMode0())
        return record->track0;
    if (GameMode::IsMode1())
        return record->track1;
    if (GameMode::IsMode2())
        return record->track2;
    return nullptr;
}

void Append(Tarnix::List<AppData*>* to, Tarnix::List<AppData*>* from)
{
    const int32_t count = from->Count();
    for (int32_t i = 0; i < count; ++i)
        to->Add((*from)[i]);
}
} // namespace Game::ScreenTexts
