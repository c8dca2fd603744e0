/*
 * Looks up a key in Localization and puts the result on the widget beside it. Start and, once
 * started, OnEnable and the language change lead to Relocalize, which settles the key and hands
 * the looked-up value to SetValue. SetValue then picks the target by the widget's type, a label
 * first and a sprite otherwise; other widgets are left alone.
 */
#include "Scripts/Kits/Oxbel/localisation/UILocalize.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Kits/Oxbel/interaction/UIButtonColor.h"
#include "Scripts/Kits/Oxbel/interaction/UIInput.h"
#include "Scripts/Kits/Oxbel/localisation/Localization.h"
#include "Scripts/Kits/Oxbel/text/UILabel.h"
#include "Scripts/Kits/Oxbel/widgets/UISprite.h"
#include "Scripts/Kits/Oxbel/widgets/UIWidget.h"

namespace Oxbel
{
namespace
{
// Null and zero length count alike as nothing to look up or show.
bool NoKey(Tarnix::String* text)
{
    return text == nullptr || text->GetLength() == 0;
}
} // namespace

void UILocalize::SetValue(Tarnix::String* value)
{
    if (NoKey(value))
        return;
    UIWidget* widget = GetGameObject()->GetComponent<UIWidget>();
    if (auto* label = TE::SoftCast<UILabel>(widget); IsLive(label))
    {
        // Only the label the input itself names is redirected to the default text; another label
        // below the same input gets its text directly.
        UIInput* input = label->GetComponentInParent<UIInput>();
        if (IsLive(input) && input->label == label)
            input->SetDefaultText(value);
        else
            label->SetText(value);
        return;
    }
    if (auto* sprite = TE::SoftCast<UISprite>(widget); IsLive(sprite))
    {
        UIButton* button = sprite->GetComponentInParent<UIButton>();
        if (IsLive(button) && button->tweenTarget == sprite->GetGameObject())
            button->SetNormalSprite(value);
        // Liveness is tested again after each call on the button or sprite, before the sprite is
        // used further.
        if (!IsLive(sprite))
            return;
        // The name goes first, so that MakePixelPerfect works on the newly named sprite.
        sprite->SetSpriteName(value);
        if (IsLive(sprite))
            sprite->MakePixelPerfect();
    }
}

void UILocalize::Relocalize()
{
    // The label's text is taken as key once and kept. After SetValue the label shows a
    // translation, so reading the key from it again at the next language change would look up the
    // wrong text.
    if (NoKey(key))
        if (auto* label = GetGameObject()->GetComponent<UILabel>(); IsLive(label))
            Tarnix::Collector::StoreReference(&key, label->GetText());
    if (NoKey(key))
        return;
    SetValue(Localization::Get(key));
}

void UILocalize::OnEnable()
{
    if (started)
        Relocalize();
}

void UILocalize::Start()
{
    // Set before the lookup; until then OnEnable does nothing, so an enable ahead of Start does
    // not localise twice.
    started = true;
    Relocalize();
}

void RegisterUILocalize(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    ClassBuilder<UILocalize>(game, "", "UILocalize")
        .Field("key", &UILocalize::key)
        .Field("started", &UILocalize::started, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Method("set_value", &UILocalize::SetValue, RH::kAccessor)
        .Method("Relocalize", &UILocalize::Relocalize)
        .Method("OnEnable", &UILocalize::OnEnable, MethodAttributes::Private)
        .Method("Start", &UILocalize::Start, MethodAttributes::Private)
        .Method("OnLanguageChanged", &UILocalize::OnLanguageChanged, MethodAttributes::Private);
}
} // namespace Oxbel
