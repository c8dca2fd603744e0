#pragma once
// AnimationManager: the enabled legacy Animation components in two lists, the frame's and the
// fixed step's, updated from the player loop's two legacy animation cells (their hooks are filled
// at the module's start-up). The state network provider sits in the module registry's slot
// meanwhile. Main thread only.

#include "Runtime/Utilities/LinkedList.h"

class Animation;

class AnimationManager
{
public:
    // The manager, the provider and the loop hooks; Cleanup undoes them.
    static void Initialize();
    static void Cleanup();
    static AnimationManager& Get();

    // Appends at the end of the chosen list (leaving any list first).
    void Add(Animation& animation, bool fixedStep);
    // Updates every member of the list the time source's step selects, once each in list order;
    // members removed meanwhile are skipped, members added meanwhile wait for the next update.
    void Update();

    const List<Animation>& GetList(bool fixedStep) const { return fixedStep ? m_Fixed : m_Frame; }

private:
    List<Animation> m_Frame;
    List<Animation> m_Fixed;
};

// The two legacy animation cells of the player loop; null until the module starts.
struct AnimationPlayerLoopHooks
{
    void (*update)() = nullptr;      // "PreLateUpdate/LegacyAnimationUpdate"
    void (*fixedUpdate)() = nullptr; // "FixedUpdate/LegacyFixedAnimationUpdate"
};
AnimationPlayerLoopHooks& GetAnimationPlayerLoopHooks();
