/*
 * Keeps, for each font, the set of texts that use it, and tells those texts when the font's
 * texture is rebuilt. Texts are plain objects here: their font and their rebuild operation are
 * found by method name at run time. The map and the handler are static, and the handler is
 * attached to the font event just while the map holds a font.
 */
#include "Scripts/Engine/UI/FontTextureTracker.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Invocation.h"
#include "Platform/Tarnix/Reflection.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/TextRendering/Font.h"
#include "Scripts/Engine/UI/CanvasBehaviour.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"
#include "Scripts/Engine/UI/SharedListPool.h"

namespace CanvasUI
{
namespace TE = TrelmEngine;
using Tarnix::Collector;

namespace
{
using ObjectPool = SharedListPool<Tarnix::Object*>;

// The text's own operation of that name; a text without it raises MissingMethodException.
Tarnix::Object* CallOnText(Tarnix::Object* text, const char* name)
{
    const Tarnix::Method* method = Tarnix::FindMethodByName(text->GetClass(), name);
    if (method == nullptr)
        Tarnix::RaiseNew(Tarnix::MissingMethodException::StaticClass(), name);
    return Tarnix::Invoke(method, text, nullptr, nullptr);
}
} // namespace

FontTextureTracker::FontMap* FontTextureTracker::Fonts()
{
    if (s_Fonts == nullptr)
        Collector::StoreReference(&s_Fonts, FontMap::New());
    return s_Fonts;
}

TE::Font* FontTextureTracker::FontOf(Tarnix::Object* text)
{
    auto* font = static_cast<TE::Font*>(CallOnText(text, kTextFontGetter));
    // A destroyed font is treated like no font at all.
    return IsAlive(font) ? font : nullptr;
}

FontTextureTracker::TextSet* FontTextureTracker::TextsOf(TE::Font* font)
{
    TextSet* set = nullptr;
    return font != nullptr && Fonts()->TryGetValue(font, set) ? set : nullptr;
}

void FontTextureTracker::Listen(bool on)
{
    using Handler = TE::Font::RebuiltEventHandler;
    // Created once and kept, so the delegate that is removed is the one that was added. The lookup
    // by name and parameter count depends on the method being registered as "RebuildTextsOfFont".
    if (s_Handler == nullptr)
        Collector::StoreReference(&s_Handler, static_cast<Tarnix::Object*>(Tarnix::Delegate::Create(
                                                  Handler::StaticClass(), nullptr, StaticClass()->FindOwnMethod("RebuildTextsOfFont", 1))));
    if (on)
        TE::Font::AddFontTextureRebuilt(static_cast<Handler*>(s_Handler));
    else
        TE::Font::RemoveFontTextureRebuilt(static_cast<Handler*>(s_Handler));
}

void FontTextureTracker::RegisterText(Tarnix::Object* text)
{
    TE::Font* font = FontOf(text);
    if (font == nullptr)
        return;
    if (TextSet* set = TextsOf(font))
    {
        // Registering a text twice leaves one entry, so one unregister is enough.
        set->AddUnique(text);
        return;
    }
    // Checked before the new set goes in, so the handler is attached for the first font and not
    // again for a second.
    if (Fonts()->Count() == 0)
        Listen(true);
    TextSet* set = TextSet::New();
    set->Add(text);
    Fonts()->Add(font, set);
}

void FontTextureTracker::UnregisterText(Tarnix::Object* text)
{
    // The font is asked for now, not remembered, so a text has to unregister before it switches
    // fonts; afterwards the lookup would go to the new font's set.
    TE::Font* font = FontOf(text);
    TextSet* set = TextsOf(font);
    if (set == nullptr)
        return;
    set->Remove(text);
    if (set->Count() > 0)
        return;
    Fonts()->Remove(font);
    if (Fonts()->Count() == 0)
        Listen(false);
}

void FontTextureTracker::RebuildTextsOfFont(TE::Font* font)
{
    TextSet* set = TextsOf(font);
    if (set == nullptr)
        return;
    // Works on a copy, because a text may register or unregister during its rebuild and change the
    // set.
    Tarnix::List<Tarnix::Object*>* texts = ObjectPool::Get();
    for (int32_t i = 0; i < set->Count(); ++i)
        texts->Add(set->GetItem(i));
    try
    {
        for (int32_t i = 0; i < texts->Count(); ++i)
            CallOnText((*texts)[i], kTextFontRebuilt);
    }
    catch (...)
    {
        // The pooled list goes back on this path too. The error then reaches the caller, and the
        // texts after the failing one are not told.
        ObjectPool::Release(texts);
        throw;
    }
    ObjectPool::Release(texts);
}

void RegisterFontTextureTracker(Tarnix::Image* image)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using T = FontTextureTracker;
    ClassBuilder<T>(image, kNamespace, "FontTextureTracker", RH::kStaticClass)
        .Method("RegisterText", &T::RegisterText)
        .Method("UnregisterText", &T::UnregisterText)
        .Method("RebuildTextsOfFont", &T::RebuildTextsOfFont);
}
} // namespace CanvasUI
