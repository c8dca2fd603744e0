#pragma once
// The last step of a group: each record's results stored into its target's local values, in
// record order (a later record wins a channel an earlier one wrote), through the animation
// write-back's exact change marking: rotations normalised, values equal to the current ones
// marking nothing, the others raising their change bits and queuing the hierarchy. Main thread,
// after the group's job completed.

struct ConstraintJobData;

void WriteConstraintResults(const ConstraintJobData& data);
