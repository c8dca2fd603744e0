/*
 * Types a label's text out over time by handing the label a longer prefix of it as the clock
 * advances. Update does the work: after a reset it captures the label's processed text, then moves
 * currentOffset forward while nextChar is due, and either shows the prefix at once or queues the
 * new piece in the fade list. The finish callbacks run when offset and fades are both done, or
 * early through Finish. Callbacks and scroll updates may destroy the component, hence the repeated
 * IsLive(this) checks.
 */
#include "Scripts/Kits/Oxbel/text/TypewriterEffect.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Kits/Oxbel/core/OxbelListRegistration.h"
#include "Scripts/Kits/Oxbel/core/UnscaledClock.h"
#include "Scripts/Kits/Oxbel/interaction/UIScrollView.h"
#include "Scripts/Kits/Oxbel/text/MarkupText.h"
#include "Scripts/Kits/Oxbel/text/OxbelText.h"
#include "Scripts/Kits/Oxbel/text/UILabel.h"

#include <algorithm>
#include <string>

namespace Oxbel
{
using Tarnix::Collector;

namespace
{
// Stored seconds: below 0 and NaN wait nothing.
float Seconds(float value)
{
    return value > 0.0f ? value : 0.0f;
}

int32_t LengthOf(Tarnix::String* text)
{
    return text != nullptr ? text->GetLength() : 0;
}

// The range is clamped, so an offset past the end gives an empty or shortened piece. The text
// itself must not be null: GetChars is called even for an empty range.
std::u16string Units(Tarnix::String* text, int32_t from, int32_t to)
{
    from = std::clamp(from, 0, LengthOf(text));
    to = std::clamp(to, from, LengthOf(text));
    return std::u16string(text->GetChars() + from, size_t(to - from));
}

Tarnix::String* TypedText(const std::u16string& units)
{
    return Tarnix::String::NewUtf16(units.data(), int32_t(units.size()));
}

bool EndsSentence(char16_t c)
{
    return c == u'.' || c == u'!' || c == u'?';
}
} // namespace

void TypewriterEffect::Ctor()
{
    charsPerSecond = 20;
    reset = true;
    Collector::StoreReference(&onFinished, EventDelegate::EntryList::New());
    Collector::StoreReference(&fullText, Tarnix::String::Empty());
    Collector::StoreReference(&fade, FadeList::New());
}

// Finish ends a run still in progress and calls its callbacks, which may destroy this object, so
// liveness is checked before restarting. A nextChar of 0 makes the first character due at once,
// and the direct Update shows it without waiting for the next frame.
void TypewriterEffect::ResetToBeginning()
{
    Finish();
    if (!IsLive(this))
        return;
    reset = true;
    active = true;
    nextChar = 0.0f;
    currentOffset = 0;
    Update();
}

void TypewriterEffect::OnEnable()
{
    reset = true;
    active = true;
}

void TypewriterEffect::Reposition()
{
    if (IsLive(scrollView))
        scrollView->ApplyBarValues();
}

// With "hello" and an offset of 2 the label gets "he", or "he[00]llo" when the full dimensions are
// kept.
void TypewriterEffect::ShowRevealed()
{
    if (!IsLive(label))
        return;
    std::u16string shown = Units(fullText, 0, currentOffset);
    if (keepFullDimensions)
        shown += kHideMarker + Units(fullText, currentOffset, LengthOf(fullText));
    label->SetText(TypedText(shown));
}

// Callbacks can read the running effect from current. The earlier value is put back afterwards
// because a callback may finish another effect, nesting these calls.
void TypewriterEffect::RunFinished()
{
    TypewriterEffect* previous = current;
    Collector::StoreReference(&current, this);
    EventDelegate::Execute(onFinished);
    Collector::StoreReference(&current, previous);
}

// Clearing active first makes a nested Finish from a callback return at once. While reset is still
// pending, fullText has not been taken from the label for this run, so the label's text is left
// alone.
void TypewriterEffect::Finish()
{
    if (!active)
        return;
    active = false;
    if (!reset)
    {
        currentOffset = LengthOf(fullText);
        fade->Clear();
        if (IsLive(label))
            label->SetText(fullText);
    }
    if (keepFullDimensions)
        Reposition();
    if (IsLive(this))
        RunFinished();
}

void TypewriterEffect::Update()
{
    if (!active)
        return;
    if (reset)
    {
        currentOffset = 0;
        reset = false;
        Collector::StoreReference(&label, GetGameObject()->GetComponent<UILabel>());
        Tarnix::String* processed = IsLive(label) ? label->GetProcessedText() : nullptr;
        Collector::StoreReference(&fullText, processed != nullptr ? processed : Tarnix::String::Empty());
        fade->Clear();
        if (keepFullDimensions)
            Reposition();
        if (!IsLive(this))
            return;
    }
    // An empty text leaves the effect active and does not run the callbacks from here; Finish
    // still does.
    const int32_t n = LengthOf(fullText);
    if (n == 0)
        return;
    const float now = UnscaledClock::GetTime();
    const float fadeTime = Seconds(fadeInTime);
    // Catches up after a slow frame. At 20 characters per second a first character at 10.00 makes
    // the next due at 10.05; a frame at 10.12 then reveals those due at 10.05 and 10.10 and leaves
    // nextChar at 10.15.
    while (currentOffset < n && nextChar <= now)
    {
        const int32_t last = currentOffset;
        // Written back to the field, and at least 1, so the division below never meets zero.
        charsPerSecond = std::max(1, charsPerSecond);
        // Each call that reads a tag moves currentOffset past it, while last stays at the first
        // tag's start, so the piece holds the tags and the character after them.
        if (IsLive(label) && label->supportEncoding)
            while (OxbelText::ReadMarkupTag(fullText, currentOffset))
            {
            }
        // Tags at the very end leave no character to reveal: the offset becomes n + 1, and the end
        // test below accepts that.
        if (++currentOffset > n)
            break;
        float delay = 1.0f / float(charsPerSecond);
        const char16_t* text = fullText->GetChars();
        const char16_t c = last < n ? text[last] : u'\n';
        if (c == u'\n')
            delay += Seconds(delayOnNewLine);
        else if ((last + 1 == n || text[last + 1] <= u' ') && EndsSentence(c))
            delay += Seconds(delayOnPeriod);
        // Counting from the due time rather than from now keeps the average speed independent of
        // the frame rate; 0 marks the first character.
        nextChar = (nextChar == 0.0f ? now : nextChar) + delay;
        if (fadeTime != 0.0f)
        {
            const TypewriterFade entry{last, TypedText(Units(fullText, last, currentOffset)), 0.0f};
            fade->Add(entry);
        }
        else
        {
            ShowRevealed();
            if (!keepFullDimensions)
                Reposition();
            if (!IsLive(this))
                return;
        }
    }
    // With fading on, the end waits until the last entry has turned opaque and left the list.
    if (currentOffset >= n && fade->size == 0)
    {
        if (IsLive(label))
            label->SetText(fullText);
        // Off before the list runs: a callback may start the effect again.
        active = false;
        RunFinished();
        return;
    }
    if (fade->size == 0)
        return;
    const float step = UnscaledClock::GetDeltaTime() / fadeTime;
    // The index stays put after a removal, because the next entry has moved into that slot.
    for (int32_t i = 0; i < fade->size;)
    {
        TypewriterFade& entry = fade->buffer->Data()[i];
        entry.alpha += step > 0.0f ? step : 0.0f;
        if (entry.alpha >= 1.0f)
            fade->RemoveAt(i);
        else
            ++i;
    }
    // The last fade ended in this frame; if the text is also complete, the next Update finishes
    // the run.
    if (fade->size == 0)
    {
        ShowRevealed();
        return;
    }
    // Text before the oldest entry is opaque already. Each entry follows with its own alpha tag,
    // so the newest characters are the faintest.
    std::u16string shown = Units(fullText, 0, fade->buffer->Data()[0].index);
    for (int32_t i = 0; i < fade->size; ++i)
    {
        const TypewriterFade& entry = fade->buffer->Data()[i];
        shown += u'[';
        shown += Markup::EncodeAlpha(entry.alpha);
        shown += u']';
        shown += Units(entry.text, 0, LengthOf(entry.text));
    }
    if (keepFullDimensions)
        shown += kHideMarker + Units(fullText, currentOffset, n);
    if (IsLive(label))
        label->SetText(TypedText(shown));
}

void RegisterTypewriterEffect(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = TypewriterEffect;
    constexpr uint16_t kRunTime = FieldAttributes::Private | FieldAttributes::NotSerialized;
    Class* effect = ClassBuilder<Self>(game, "", "TypewriterEffect").Get();
    // The entry type nests in the effect's class, so that class is created first, and its members
    // are added through Extend once the entry and list types exist.
    ClassBuilder<TypewriterFade>(effect, "FadeEntry", TypeAttributes::NestedPrivate | TypeAttributes::SequentialLayout | TypeAttributes::Sealed)
        .Field("index", &TypewriterFade::index)
        .Field("text", &TypewriterFade::text)
        .Field("alpha", &TypewriterFade::alpha);
    TypewriterEffect::FadeList::StaticClass();
    ClassBuilder<Self>::Extend(effect)
        .StaticField("current", &Self::current)
        .Field("charsPerSecond", &Self::charsPerSecond)
        .Field("fadeInTime", &Self::fadeInTime)
        .Field("delayOnPeriod", &Self::delayOnPeriod)
        .Field("delayOnNewLine", &Self::delayOnNewLine)
        .Field("scrollView", &Self::scrollView)
        .Field("keepFullDimensions", &Self::keepFullDimensions)
        .Field("onFinished", &Self::onFinished)
        .Field("mLabel", &Self::label, kRunTime)
        .Field("mFullText", &Self::fullText, kRunTime)
        .Field("mCurrentOffset", &Self::currentOffset, kRunTime)
        .Field("mNextChar", &Self::nextChar, kRunTime)
        .Field("mReset", &Self::reset, kRunTime)
        .Field("mActive", &Self::active, kRunTime)
        .Field("mFade", &Self::fade, kRunTime)
        .Constructor<&Self::Ctor>()
        .Method("get_isActive", &Self::GetIsActive, RH::kAccessor)
        .Method("ResetToBeginning", &Self::ResetToBeginning)
        .Method("Finish", &Self::Finish)
        .Method("OnEnable", &Self::OnEnable, MethodAttributes::Private)
        .Method("OnDisable", &Self::OnDisable, MethodAttributes::Private)
        .Method("Update", &Self::Update, MethodAttributes::Private);
}
} // namespace Oxbel

// Explicit instantiation, so the code of StaticClass for this list type is generated in this unit.
template Tarnix::Class* Oxbel::OxbelList<Oxbel::TypewriterFade>::StaticClass();
