#pragma once
// The last step of a group: each record's results stored into its target's local values, in
// record order (a later record wins a channel an earlier one wrote), rotations normalised; a
// record whose values equal the current ones marks nothing, any other raises its change bits
// and queues its hierarchy. Main thread, after the group's job completed.

struct ConstraintJobData;

void WriteConstraintResults(const ConstraintJobData& data);
