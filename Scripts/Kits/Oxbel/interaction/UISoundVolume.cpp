/*
 * Shows the interface volume on a slider and writes the slider's changes back, with
 * UIProgressBar::current telling the callback which bar changed.
 */
#include "Scripts/Kits/Oxbel/interaction/UISoundVolume.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Reflection.h"
#include "Scripts/Kits/Oxbel/interaction/UISlider.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/widgets/UIRectBase.h"

namespace Oxbel
{
void UISoundVolume::Awake()
{
    auto* slider = GetComponent<UISlider>();
    if (!IsLive(slider))
        return;
    // Set before the callback is added, so showing the stored volume does not write it straight
    // back through OnChange.
    slider->SetValue(OxbelTools::GetInterfaceVolume());
    auto* callback = static_cast<EventDelegate::Callback*>(
        Tarnix::CreateDelegate(EventDelegate::Callback::StaticClass(), this, Tarnix::FindMethodByName(UISoundVolume::StaticClass(), "OnChange")));
    EventDelegate::Add(slider->onChange, callback);
}

void UISoundVolume::OnChange()
{
    // The value comes from the bar that is notifying; a call made outside a notification finds no
    // live bar and stores nothing.
    if (IsLive(UIProgressBar::current))
        OxbelTools::SetInterfaceVolume(UIProgressBar::current->GetValue());
}

void RegisterUISoundVolume(Tarnix::Image* game)
{
    using namespace Tarnix;
    using Self = UISoundVolume;
    ClassBuilder<Self>(game, "", "UISoundVolume")
        .Method("Awake", &Self::Awake, MethodAttributes::Private)
        .Method("OnChange", &Self::OnChange, MethodAttributes::Public);
}
} // namespace Oxbel
