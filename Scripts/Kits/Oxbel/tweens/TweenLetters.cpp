/*
 * Animates a label's characters by rewriting their vertices each time the label is filled. Each
 * step only marks the label changed; the refill then calls OnPostFill, and Pass moves, turns,
 * scales and fades every letter's quads according to the tween's factor. Pass rebuilds two tables
 * when the vertex count changes: letterOrder maps a turn to a letter, and letters holds each
 * letter's time slice and random offset. BuildLetterOrder has to run before ComputeLetterTimes,
 * which fills in the slices of the table the former allocates. Awake has to find the label before
 * OnEnable can subscribe to it.
 */
#include "Scripts/Kits/Oxbel/tweens/TweenLetters.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/Reflection.h"
#include "Scripts/Engine/Core/AnimationCurve.h"
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/Matrix4x4.h"
#include "Scripts/Engine/Core/Quaternion.h"
#include "Scripts/Engine/Core/Random.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Kits/Oxbel/text/UILabel.h"

#include <algorithm>
#include <cmath>

namespace Oxbel
{
using Tarnix::Collector;

namespace
{
// Quads a character fills: itself, and its shadow or outline copies.
int32_t QuadsPerCharacter(int32_t effect)
{
    // The counts include the character itself, so Outline is one original and four copies. Pass
    // divides by this number to get from vertices to letters.
    switch (LabelEffect(effect))
    {
    case LabelEffect::Shadow:
        return 2;
    case LabelEffect::Outline:
        return 5;
    case LabelEffect::Outline8:
        return 9;
    default:
        return 1;
    }
}

// A zero range returns before the generator is touched, so it uses up no random number.
float Spread(float range)
{
    // NaN and infinite ranges spread nothing.
    return std::isfinite(range) && range != 0.0f ? TE::Random::Range(-range, range) : 0.0f;
}
} // namespace

void LetterAnimation::Ctor()
{
    order = int32_t(LetterOrder::Shuffled);
    overlap = 0.5f;
    // Used only with randomDurations, as fractions of the duration: over one second a letter
    // starts within 0 to 0.25 and ends within 0.75 to 1.
    randomness = TE::Vector2{0.25f, 0.75f};
    scale = TE::Vector3{1, 1, 1};
    alpha = 1.0f;
}

LetterAnimation* LetterAnimation::New()
{
    auto* animation = static_cast<LetterAnimation*>(StaticClass()->NewObject());
    animation->Ctor();
    return animation;
}

void TweenLetters::Ctor()
{
    // No vertex count equals -1, so the first fill is sure to build the tables.
    lastVertexCount = -1;
    UITweener::Ctor();
}

void TweenLetters::Awake()
{
    Collector::StoreReference(&label, GetGameObject()->GetComponent<UILabel>());
    // The forward settings apply until Play picks a direction.
    Collector::StoreReference(&currentAnimation, forwardAnimation);
}

// Adds or removes OnPostFill on the label's callback. Removal also passes a newly made delegate,
// so it relies on delegates matching by target and method and not by identity. The method is found
// by its registered name and its five parameters, so a change to either has to be made here and in
// the registration.
void TweenLetters::Subscribe(bool add)
{
    if (!IsLive(label))
        return;
    auto* handler = static_cast<UIWidgetOnPostFill*>(
        Tarnix::CreateDelegate(UIWidgetOnPostFill::StaticClass(), this, TweenLetters::StaticClass()->FindOwnMethod("OnPostFill", 5)));
    Tarnix::MulticastDelegate* changed =
        add ? Tarnix::MulticastDelegate::Combine(label->onPostFill, handler) : Tarnix::MulticastDelegate::Remove(label->onPostFill, handler);
    Collector::StoreReference(&label->onPostFill, static_cast<UIWidgetOnPostFill*>(changed));
}

void TweenLetters::OnEnable()
{
    // Forces new tables at the next fill, so shuffles and random offsets are drawn again after
    // each enabling.
    lastVertexCount = -1;
    Subscribe(true);
}

void TweenLetters::OnDisable()
{
    Subscribe(false);
    UITweener::OnDisable();
}

void TweenLetters::Play(bool forward)
{
    // The settings are switched before the base class starts playing, so a step made from there
    // already sees the right ones.
    Collector::StoreReference(&currentAnimation, forward ? forwardAnimation : reverseAnimation);
    UITweener::Play(forward);
}

// Both arguments go unused because Pass reads the tween's factor itself when the label refills.
void TweenLetters::ApplyFactor(float, bool)
{
    if (IsLive(label))
        label->MarkAsChanged();
}

// Fills letterOrder with letters by turn, then for Shuffled walks back from the last slot,
// swapping each with a random slot at or before it. The integer Random::Range must exclude its
// upper bound, or the first swap could reach past the array.
void TweenLetters::BuildLetterOrder(int32_t letterCount)
{
    if (letterCount <= 0 || currentAnimation == nullptr)
    {
        // Both tables are dropped together; ComputeLetterTimes and Pass test for null before using
        // them.
        Collector::StoreReference(&letterOrder, static_cast<Tarnix::ArrayOf<int32_t>*>(nullptr));
        Collector::StoreReference(&letters, static_cast<Tarnix::ArrayOf<LetterState>*>(nullptr));
        return;
    }
    Collector::StoreReference(&letterOrder, Tarnix::ArrayOf<int32_t>::New(letterCount));
    Collector::StoreReference(&letters, Tarnix::ArrayOf<LetterState>::New(letterCount));
    const bool reversed = currentAnimation->order == int32_t(LetterOrder::Reversed);
    for (int32_t i = 0; i < letterCount; ++i)
    {
        // With four letters, reversed turns 0 to 3 give letters 3, 2, 1 and 0.
        const int32_t letter = reversed ? letterCount - i - 1 : i;
        letterOrder->Data()[i] = letter;
        // This table is indexed by letter, not by turn. Start and length stay zero until
        // ComputeLetterTimes sets them.
        letters->Data()[letter] = LetterState{0, 0, {Spread(currentAnimation->offsetRange.x), Spread(currentAnimation->offsetRange.y)}};
    }
    // From the engine's generator, which headless runs seed alike: a shuffle repeats run to run.
    if (currentAnimation->order == int32_t(LetterOrder::Shuffled))
        for (int32_t m = letterCount; m >= 2; --m)
            std::swap(letterOrder->Data()[TE::Random::Range(0, m)], letterOrder->Data()[m - 1]);
}

void TweenLetters::ComputeLetterTimes(int32_t letterCount)
{
    if (letters == nullptr || letterOrder == nullptr || currentAnimation == nullptr)
        return;
    // The count is held to both tables, so a larger argument cannot index past either.
    letterCount = std::min({letterCount, letters->GetLength(), letterOrder->GetLength()});
    const float D = duration;
    if (currentAnimation->randomDurations)
    {
        // Fractions that are no number draw from the whole duration.
        const float latestStart = std::isfinite(currentAnimation->randomness.x) ? currentAnimation->randomness.x * D : D;
        const float earliestEnd = std::isfinite(currentAnimation->randomness.y) ? currentAnimation->randomness.y * D : 0.0f;
        for (int32_t i = 0; i < letterCount; ++i)
        {
            LetterState& letter = letters->Data()[i];
            letter.start = TE::Random::Range(0.0f, latestStart);
            const float end = TE::Random::Range(earliestEnd, D);
            // The length is zero or negative when the drawn end is not after the start; Pass then
            // shows the letter at rest.
            letter.length = end - letter.start;
        }
        return;
    }
    const float o = currentAnimation->overlap;
    // Chosen so that the last slice ends with the tween. Four letters, overlap 0.5 and one second
    // give 1 / (4 * 0.5 + 0.5) = 0.4 each, starting at 0, 0.2, 0.4 and 0.6. Overlap 0 puts the
    // slices end to end, and 1 gives every letter the whole duration.
    const float length = D / (float(letterCount) * (1.0f - o) + o);
    float s = 0.0f;
    for (int32_t j = 0; j < letterCount; ++j)
    {
        // Slices are handed out by turn, so the lookup through letterOrder is what makes the
        // letters follow the chosen order.
        LetterState& letter = letters->Data()[letterOrder->Data()[j]];
        letter.start = s;
        letter.length = length;
        s += (1.0f - o) * length;
    }
}

void TweenLetters::OnPostFill(UIWidget*, int32_t, Tarnix::List<TE::Vector3>* verts, Tarnix::List<TE::Vector2>*, Tarnix::List<TE::Color>* cols)
{
    if (verts == nullptr || verts->Count() == 0 || !IsLive(label))
        return;
    // What the pass cannot do (no settings, tables that do not fit) stops the tween quietly.
    if (!Pass(verts, cols))
        SetEnabled(false);
}

// Applies the current state to the freshly filled vertices. False makes OnPostFill disable the
// tween.
bool TweenLetters::Pass(Tarnix::List<TE::Vector3>* verts, Tarnix::List<TE::Color>* cols)
{
    if (currentAnimation == nullptr)
        return false;
    const int32_t count = verts->Count();
    const int32_t q = QuadsPerCharacter(label->effectStyle);
    // With a shadow, 80 vertices are 80 / 2 / 4 = 10 letters. Vertices that do not make up a whole
    // letter are dropped by the integer division.
    const int32_t n = count / q / 4;
    if (count != lastVertexCount)
    {
        lastVertexCount = count;
        BuildLetterOrder(n);
        ComputeLetterTimes(n);
    }
    // Has to come before the table check: with no letters the tables are null, which is not a
    // failure.
    if (n == 0)
        return true;
    if (letterOrder == nullptr || letters == nullptr || letterOrder->GetLength() < n || letters->GetLength() < n)
        return false;
    // Time into the tween, in the same unit as the slices' start and length.
    const float p = factor * duration;
    const LetterAnimation& a = *currentAnimation;
    const TE::Quaternion start = TE::Quaternion::Euler(a.rotation);
    for (int32_t c = 0; c < q; ++c)
        for (int32_t j = 0; j < n; ++j)
        {
            const int32_t letter = letterOrder->Data()[j];
            if (letter < 0 || letter >= n)
                return false;
            // Copies lie in blocks of n quads, so copy 1 of letter 3 among 10 starts at vertex (10
            // + 3) * 4 = 52. The 64-bit product cannot overflow before the bounds check.
            const int64_t v = (int64_t(c) * n + letter) * 4;
            if (v + 4 > count)
                continue;
            const LetterState& state = letters->Data()[letter];
            // The letter's own progress: start 0.2, length 0.4 and time 0.3 give 0.25. It stays 0
            // before the slice and 1 after it.
            float t = state.length > 0.0f ? std::clamp(p - state.start, 0.0f, state.length) / state.length : 1.0f;
            // NaN stored settings land at rest rather than nowhere.
            if (std::isnan(t))
                t = 1.0f;
            // The curve shapes each letter's slice separately. Values outside 0 to 1 carry through
            // as overshoot, since the mixes below do not clamp.
            if (curve != nullptr)
                t = curve->Evaluate(t);
            // The mean of the four corners is the pivot; without it a letter would turn and scale
            // about the origin of the vertices' coordinates.
            TE::Vector3 centre{0, 0, 0};
            for (int32_t k = 0; k < 4; ++k)
            {
                const TE::Vector3 vertex = (*verts)[int32_t(v) + k];
                centre = TE::Vector3{centre.x + vertex.x, centre.y + vertex.y, centre.z + vertex.z};
            }
            centre = TE::Vector3{centre.x * 0.25f, centre.y * 0.25f, centre.z * 0.25f};
            // Displacement shrinks to nothing as t reaches 1, where turn, scale and alpha also
            // become neutral and the quad is left where the label put it.
            const TE::Vector3 moved{(a.position.x + state.offset.x) * (1.0f - t), (a.position.y + state.offset.y) * (1.0f - t), a.position.z * (1.0f - t)};
            const TE::Quaternion turned = TE::Quaternion::SlerpUnclamped(start, TE::Quaternion::GetIdentity(), t);
            const TE::Vector3 sized{a.scale.x + (1.0f - a.scale.x) * t, a.scale.y + (1.0f - a.scale.y) * t, a.scale.z + (1.0f - a.scale.z) * t};
            const float alpha = a.alpha + (1.0f - a.alpha) * t;
            const TE::Matrix4x4 m = TE::Matrix4x4::TRS(moved, turned, sized);
            for (int32_t k = 0; k < 4; ++k)
            {
                TE::Vector3& vertex = (*verts)[int32_t(v) + k];
                const TE::Vector3 local = m.MultiplyPoint3x4(TE::Vector3{vertex.x - centre.x, vertex.y - centre.y, vertex.z - centre.z});
                vertex = TE::Vector3{local.x + centre.x, local.y + centre.y, local.z + centre.z};
                // Multiplying keeps the alpha the label gave the vertex. The colour list may be
                // shorter than the vertex list.
                if (cols != nullptr && int32_t(v) + k < cols->Count())
                    (*cols)[int32_t(v) + k].a *= alpha;
            }
        }
    return true;
}

void RegisterTweenLetters(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    constexpr uint16_t kRunTime = FieldAttributes::Private | FieldAttributes::NotSerialized;
    // The outer class comes first because the nested types need it as their parent; its own
    // fields, which use those types, are added at the end through Extend.
    Class* tween = ClassBuilder<TweenLetters>(game, "", "TweenLetters").Get();
    ClassBuilder<LetterOrder>(tween, "LetterOrder");
    ClassBuilder<LetterAnimation>(tween, "LetterAnimation", TypeAttributes::NestedPublic | TypeAttributes::Serializable)
        .Field("order", &LetterAnimation::order)
        .Field("overlap", &LetterAnimation::overlap)
        .Field("randomDurations", &LetterAnimation::randomDurations)
        .Field("randomness", &LetterAnimation::randomness)
        .Field("offsetRange", &LetterAnimation::offsetRange)
        .Field("position", &LetterAnimation::position)
        .Field("rotation", &LetterAnimation::rotation)
        .Field("scale", &LetterAnimation::scale)
        .Field("alpha", &LetterAnimation::alpha)
        .Constructor<&LetterAnimation::Ctor>();
    ClassBuilder<LetterState>(tween, "LetterState", TypeAttributes::NestedPrivate | TypeAttributes::SequentialLayout | TypeAttributes::Sealed)
        .Field("start", &LetterState::start)
        .Field("length", &LetterState::length)
        .Field("offset", &LetterState::offset);
    ClassBuilder<TweenLetters>::Extend(tween)
        .Field("forwardAnimation", &TweenLetters::forwardAnimation)
        .Field("reverseAnimation", &TweenLetters::reverseAnimation)
        .Field("label", &TweenLetters::label, kRunTime)
        .Field("lastVertexCount", &TweenLetters::lastVertexCount, kRunTime)
        .Field("letterOrder", &TweenLetters::letterOrder, kRunTime)
        .Field("letters", &TweenLetters::letters, kRunTime)
        .Field("currentAnimation", &TweenLetters::currentAnimation, kRunTime)
        .Constructor<&TweenLetters::Ctor>()
        .Method("Awake", &TweenLetters::Awake, MethodAttributes::Private)
        .Method("OnEnable", &TweenLetters::OnEnable, MethodAttributes::Private)
        .Method("OnDisable", &TweenLetters::OnDisable, MethodAttributes::Private)
        .Method("OnPostFill", &TweenLetters::OnPostFill, MethodAttributes::Private)
        .Method("BuildLetterOrder", &TweenLetters::BuildLetterOrder, MethodAttributes::Private)
        .Method("ComputeLetterTimes", &TweenLetters::ComputeLetterTimes, MethodAttributes::Private);
}
} // namespace Oxbel
