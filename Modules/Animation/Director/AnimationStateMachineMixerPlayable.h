#pragma once
// AnimationStateMachineMixerPlayable: the mixer of one state machine layer, with inputs {0: what
// the layer plays now, 1: the state being blended in, 2: the pose playable} in mode 2. The state
// machine evaluation rewires it: an interrupted transition moves the held pose to input 0 (mode 0)
// and a completed transition brings the next state to input 0.

#include "Modules/Animation/Director/AnimationMixerPlayable.h"

#include <initializer_list>

class AnimationStateMachineMixerPlayable : public AnimationMixerPlayable
{
public:
    explicit AnimationStateMachineMixerPlayable(int32_t kind = 0);

    // mode mod 3, the input whose playable is active: 0 after an interruption, else 2.
    void SetMode(int32_t mode);
    int32_t GetMode() const { return m_Mode; }
    // The active input's pose playable takes ikOnFeet; it moves to input 0 and what played there
    // to input 2 (weight 0); mode 0.
    void Interrupt(bool ikOnFeet, bool currentSlotEmpty);
    bool IsCurrentSlotEmpty() const { return m_Interrupt != 0; }
    // A transition completed: the next state's tree comes to input 0 (mode 2 again after an
    // interruption); inputs 1 and 2 get weight 0.
    void SwapAfterTransition();
    // Input 0's source for the current state, else input 1's.
    Playable* GetStatePlayable(bool current) const;
    // The source of the input the mode names.
    Playable* GetActivePlayable() const;

private:
    static constexpr int32_t kInputCount = 3;

    Playable* SourceAt(int32_t index) const;
    // Inputs 0, 1, ... get sources in order, each through its first output.
    void Rewire(std::initializer_list<Playable*> sources);

    int32_t m_Mode = 2;
    uint8_t m_Interrupt = 0;
};
