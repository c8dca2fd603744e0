#pragma once
// The animation module's skin-matrix routine (Runtime/Interfaces/IAnimatorSkinMatrices.h): the
// bone matrices of a record from its animator's pose. Any thread; it reads the animator's pose,
// avatar and transform, so the caller keeps it apart from the animator's update passes.

struct AnimatorSkinMatricesRecord;

// Fills record->output and frees the record (label 3). With the pose the write pass left (its
// written mark set) the matrices come from it; otherwise from the avatar's default pose at the
// animator's current transform; without any pose every matrix is the identity (one error). An
// output off 16-byte alignment is filled all the same (one error).
void CalculateAnimatorSkinMatrices(AnimatorSkinMatricesRecord* record);
