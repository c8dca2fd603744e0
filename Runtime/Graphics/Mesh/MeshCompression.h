#pragma once
// A mesh's geometry to and from its compressed stored record. Decoding checks every count,
// byte length, bit size, index and the skin-weight walk against the vertex count first: a
// record that fails logs "Corrupt compressed mesh" and decodes nothing.

class CompressedMesh;
class Mesh;

// False (nothing decoded) for a corrupt record. An unknown index format leaves the indices
// alone with its own message; the vertices still decode.
bool DecompressMesh(const CompressedMesh& compressed, Mesh& mesh);
// Fills compressed from the mesh at the bit sizes of the level (1-3; higher levels at 3's).
void CompressMesh(CompressedMesh& compressed, Mesh& mesh, int level);
