/*
 * Logs an animator's state by name, although the animator reports only a hash. LateUpdate compares
 * the hash with the last one printed and, on a change, hashes each trigger name of the selectable
 * until it has tried them all, keeping the name that matches. The fields shown and printed carry
 * the memory from one frame to the next.
 */
#include "Scripts/Game/AnimatorStateLogger.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Animation/Animator.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/UI/Selectable.h"
#include "Scripts/Engine/UI/SelectionColors.h"
#include "Scripts/Game/GameNames.h"

#include <cstdio>
#include <string>

namespace Game
{
namespace TE = TrelmEngine;

void AnimatorStateLogger::LateUpdate()
{
    TE::Animator* watched = animator;
    CanvasUI::Selectable* owner = selectable;
    // Leaves before shown and printed are touched, so the first state seen once everything is
    // present is still printed.
    if (TE::Object::op_Equality(watched, nullptr) || TE::Object::op_Equality(owner, nullptr) || owner->GetAnimationTriggers() == nullptr)
        return;
    const int32_t state = watched->GetAnimatorStateInfo(0).m_Name;
    // The printed flag is needed because no value of shown could mean "nothing yet": every int32_t
    // is a possible hash.
    if (printed && state == shown)
        return;
    printed = true;
    shown = state;
    const CanvasUI::TransitionTriggers& triggers = *owner->GetAnimationTriggers();
    // The hash covers the full path: machine "Base" and trigger "Normal" are hashed as
    // "Base.Normal". A null machine leaves the bare trigger name.
    const std::string prefix = machine != nullptr ? Tarnix::Utf8Of(machine) + "." : std::string();
    std::string name = "unknown";
    // There is no early exit, so if two triggers share a name the result is the same text either
    // way.
    for (Tarnix::String* trigger : {triggers.GetNormalTrigger(), triggers.GetHighlightedTrigger(), triggers.GetPressedTrigger(), triggers.GetSelectedTrigger(),
                                    triggers.GetDisabledTrigger()})
        if (trigger != nullptr && TE::Animator::StringToHash(Tarnix::String::New((prefix + Tarnix::Utf8Of(trigger)).c_str())) == state)
            name = Tarnix::Utf8Of(trigger);
    std::printf("frame %d: animator state %s\n", TE::Time::GetFrameCount(), name.c_str());
    std::fflush(stdout);
}

void RegisterAnimatorStateLogger(Tarnix::Image* game)
{
    namespace FieldAttributes = Tarnix::FieldAttributes;
    using L = AnimatorStateLogger;
    Tarnix::ClassBuilder<L>(game, GameNames::kNamespace, GameNames::kAnimatorStateLoggerClass)
        .Field("animator", &L::animator)
        .Field("selectable", &L::selectable)
        .Field("machine", &L::machine)
        .Field("shown", &L::shown, FieldAttributes::Public | FieldAttributes::NotSerialized)
        .Field("printed", &L::printed, FieldAttributes::Public | FieldAttributes::NotSerialized)
        .Method("LateUpdate", &L::LateUpdate);
}
} // namespace Game
