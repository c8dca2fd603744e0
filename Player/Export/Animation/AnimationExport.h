#pragma once
// The legacy animation's internal calls: the Animation component (sample, play, the state list)
// and its AnimationState wrappers (time, speed, length, name).

struct InternalCallBindingTable;

const InternalCallBindingTable& GetAnimationBindings();
