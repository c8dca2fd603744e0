/*
 * Advances a sprite through a list of atlas names by elapsed time. RebuildSpriteList finds the
 * UISprite on the same object and gathers the matching names; Update gathers time in delta, turns
 * it into whole frames and moves frameIndex; ShowFrame hands the name at that index to the sprite.
 * The list is a snapshot, so it has to be rebuilt when the atlas's names change. Fewer than two
 * names leave Update idle.
 */
#include "Scripts/Kits/Oxbel/widgets/UISpriteAnimation.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Application.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Kits/Oxbel/assets/IOxbelAtlas.h"
#include "Scripts/Kits/Oxbel/assets/UISpriteData.h"
#include "Scripts/Kits/Oxbel/core/InvariantCase.h"
#include "Scripts/Kits/Oxbel/core/UnscaledClock.h"
#include "Scripts/Kits/Oxbel/widgets/UISprite.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace Oxbel
{
using Tarnix::Collector;

namespace
{
// Null reads as empty. The view points into the string's own characters and owns nothing, so it
// must not outlive the string.
std::u16string_view View(Tarnix::String* text)
{
    return text != nullptr ? std::u16string_view(text->GetChars(), size_t(text->GetLength())) : std::u16string_view();
}
} // namespace

void UISpriteAnimation::Ctor()
{
    framesPerSecond = 30;
    loop = true;
    snap = true;
    active = true;
    Collector::StoreReference(&spriteNames, Tarnix::List<Tarnix::String*>::New());
}

int32_t UISpriteAnimation::GetFrames()
{
    return spriteNames != nullptr ? spriteNames->Count() : 0;
}

void UISpriteAnimation::SetNamePrefix(Tarnix::String* value)
{
    // The views alone would treat null and empty as equal; comparing nullness as well lets a
    // change between the two be stored.
    if (View(namePrefix) == View(value) && (namePrefix == nullptr) == (value == nullptr))
        return;
    Collector::StoreReference(&namePrefix, value);
    RebuildSpriteList();
}

void UISpriteAnimation::RebuildSpriteList()
{
    if (!IsLive(sprite))
        Collector::StoreReference(&sprite, GetGameObject()->GetComponent<UISprite>());
    if (spriteNames == nullptr)
        Collector::StoreReference(&spriteNames, Tarnix::List<Tarnix::String*>::New());
    // Emptied before the checks that may return, so a lost sprite or atlas leaves no old names to
    // play.
    spriteNames->Clear();
    if (!IsLive(sprite))
        return;
    AtlasRef atlas = AtlasRef::Of(sprite->GetAtlas());
    SpriteList* records = atlas.GetSpriteList();
    if (records == nullptr)
        return;
    const std::u16string_view prefix = View(namePrefix);
    std::vector<Tarnix::String*> names;
    for (int32_t i = 0; i < records->Count(); ++i)
    {
        UISpriteData* record = (*records)[i];
        if (record == nullptr || record->name == nullptr)
            continue;
        // The prefix match is exact about case: "walk" takes "walk_01" but not "Walk_01". An empty
        // prefix takes in each named record.
        if (prefix.empty() || View(record->name).substr(0, prefix.size()) == prefix)
            names.push_back(record->name);
    }
    // As the kit orders names elsewhere: case-blind first, then ordinally.
    std::stable_sort(names.begin(), names.end(), [](Tarnix::String* a, Tarnix::String* b) {
        // Digits compare as text, so "run10" comes before "run2"; names need padded numbers to
        // play in counting order. The ordinal compare settles names that differ just in case.
        const std::u16string la = LowerInvariant(a), lb = LowerInvariant(b);
        return la != lb ? la < lb : View(a) < View(b);
    });
    for (Tarnix::String* name : names)
        spriteNames->Add(name);
}

void UISpriteAnimation::Update()
{
    // A rate below 1 stops here, so the division below cannot be by zero or give a negative frame
    // time.
    if (!active || GetFrames() < 2 || !TE::Application::GetIsPlaying() || framesPerSecond < 1)
        return;
    const float step = UnscaledClock::GetDeltaTime();
    // A clock going back or a NaN step adds nothing; a stall counts as at most one second.
    delta += step > 0.0f ? std::min(1.0f, step) : 0.0f;
    // Also clears a carried time that is negative or NaN, which would otherwise hold the animation
    // still.
    if (!(delta >= 0.0f))
        delta = 0.0f;
    const double rate = 1.0 / double(framesPerSecond);
    // The frames a frame-by-frame walk would advance (while a frame's time stays below what is
    // left), counted at once: any rate costs the same.
    double count = std::floor(double(delta) / rate);
    // A frame's time has to be strictly less than what is left. At 4 frames a second with 0.5
    // seconds gathered, floor gives 2, but 2 * 0.25 equals 0.5, so one frame is taken and 0.25 is
    // carried.
    if (count > 0.0 && count * rate >= double(delta))
        count -= 1.0;
    if (!(count >= 1.0))
        return;
    // The remainder is carried so that the average rate holds; the lower bound catches rounding
    // just below zero.
    delta = float(std::max(0.0, double(delta) - count * rate));
    const int32_t frames = GetFrames();
    const double reached = double(frameIndex) + count;
    if (reached >= double(frames) && !loop)
    {
        // The last frame stays shown; the index wraps to the first and playing stops.
        const bool moved = frameIndex < frames - 1;
        // With 4 frames, an index of 2 and a count of 3, the target of 5 lies past the end, so
        // frame 3 is shown before the index returns to 0. Nothing is shown again if the last frame
        // was already up.
        frameIndex = frames - 1;
        if (moved)
            ShowFrame();
        // Showing a frame runs the sprite's code, so this component is checked again before its
        // fields are written.
        if (!IsLive(this))
            return;
        frameIndex = 0;
        active = false;
        return;
    }
    // Wraps any number of loops at once: from index 3 of 4 with a count of 6, the target 9 becomes
    // 1.
    frameIndex = int32_t(std::fmod(reached, double(frames)));
    ShowFrame();
}

void UISpriteAnimation::ShowFrame()
{
    // The index can lie outside the list after a rebuild that found fewer names, so it is checked
    // before use.
    if (!IsLive(sprite) || frameIndex < 0 || frameIndex >= GetFrames())
        return;
    sprite->SetSpriteName((*spriteNames)[frameIndex]);
    // Frames may differ in size, so snapping resizes the widget to each frame's record.
    if (snap && IsLive(sprite))
        sprite->MakePixelPerfect();
}

void UISpriteAnimation::ResetToBeginning()
{
    // Also resumes a paused or finished animation.
    active = true;
    frameIndex = 0;
    if (IsLive(sprite) && GetFrames() > 0)
        ShowFrame();
}

void RegisterUISpriteAnimation(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = UISpriteAnimation;
    constexpr uint16_t kStored = FieldAttributes::Family;
    // Nothing of the playing state is stored; Start fills the name list anew.
    constexpr uint16_t kRunTime = FieldAttributes::Family | FieldAttributes::NotSerialized;
    ClassBuilder<Self>(game, "", "UISpriteAnimation")
        .Field("frameIndex", &Self::frameIndex, kRunTime)
        .Field("framesPerSecond", &Self::framesPerSecond, kStored).MemberAttribute<TE::SerializeField>()
        .Field("namePrefix", &Self::namePrefix, kStored).MemberAttribute<TE::SerializeField>()
        .Field("loop", &Self::loop, kStored).MemberAttribute<TE::SerializeField>()
        .Field("snap", &Self::snap, kStored).MemberAttribute<TE::SerializeField>()
        .Field("sprite", &Self::sprite, kRunTime)
        .Field("delta", &Self::delta, kRunTime)
        .Field("active", &Self::active, kRunTime)
        .Field("spriteNames", &Self::spriteNames, kRunTime)
        .Constructor<&Self::Ctor>()
        .Method("get_frames", &Self::GetFrames, RH::kAccessor)
        .Method("get_framesPerSecond", &Self::GetFramesPerSecond, RH::kAccessor)
        .Method("set_framesPerSecond", &Self::SetFramesPerSecond, RH::kAccessor)
        .Method("get_namePrefix", &Self::GetNamePrefix, RH::kAccessor)
        .Method("set_namePrefix", &Self::SetNamePrefix, RH::kAccessor)
        .Method("get_loop", &Self::GetLoop, RH::kAccessor)
        .Method("set_loop", &Self::SetLoop, RH::kAccessor)
        .Method("get_isPlaying", &Self::GetIsPlaying, RH::kAccessor)
        .Method("Start", &Self::Start)
        .Method("Update", &Self::Update)
        .Method("RebuildSpriteList", &Self::RebuildSpriteList)
        .Method("Play", &Self::Play)
        .Method("Pause", &Self::Pause)
        .Method("ResetToBeginning", &Self::ResetToBeginning);
}
} // namespace Oxbel
