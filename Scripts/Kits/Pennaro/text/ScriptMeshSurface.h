#pragma once
// The text mesh's geometry in a script Mesh held by the object's MeshFilter: made on the first
// build (dynamic, hide flags 52), cleared on later ones, destroyed with the text mesh. A text
// mesh without a MeshFilter raises NullReferenceException when it writes. Main thread.
#include "Scripts/Kits/Pennaro/text/TextMeshSurface.h"

namespace Pennaro
{
class ScriptMeshSurface : public TextMeshSurface
{
public:
    bool HasMesh(pnroTextMesh& textMesh) override;
    void Write(pnroTextMesh& textMesh, const TextMeshWrite& write) override;
    void DestroyMesh(pnroTextMesh& textMesh) override;
};
} // namespace Pennaro
