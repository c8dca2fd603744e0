#pragma once
// Folding a surplus transform of a game object into the one it keeps (the repair of loaded
// game objects with more than one transform). Main thread only.

class Transform;

// destination takes source's place in the tree (its father, unless destination has one of its
// own, and its children); both trees get fresh storage. copyLocalValues: destination also takes
// source's local position, rotation and scale (a rect transform its x and y as anchored
// position). source is left alone, without father or children.
void MergeTransformInto(Transform& source, Transform& destination, bool copyLocalValues);
