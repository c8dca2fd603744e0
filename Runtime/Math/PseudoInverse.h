#pragma once
// Moore-Penrose pseudo-inverse of a 3x3 matrix through its singular value decomposition,
// for the renderers' axis blocks that may be singular (flattened or zero scale).

struct Vector4f;

// columns: the three columns of the matrix (w ignored). result: the three columns of the
// pseudo-inverse (w = 0). Singular values below 1e-6 in magnitude count as 0, so a singular
// matrix inverts on its range and a zero matrix gives zero. result may alias columns.
void PseudoInverse3x3(const Vector4f columns[3], Vector4f result[3]);
