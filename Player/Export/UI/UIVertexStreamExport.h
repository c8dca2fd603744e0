#pragma once
// The canvas renderer's vertex-stream calls, listed in the UI area's binding table.

#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

namespace UIVertexStreamCalls
{
    void Bind_CanvasRenderer_SplitIndicesStreamsInternal(ScriptingObjectPtr vertices, ScriptingObjectPtr indices);
    void Bind_CanvasRenderer_SplitUIVertexStreamsInternal(ScriptingObjectPtr vertices, ScriptingObjectPtr positions, ScriptingObjectPtr colors,
                                                          ScriptingObjectPtr uv0, ScriptingObjectPtr uv1, ScriptingObjectPtr uv2, ScriptingObjectPtr uv3,
                                                          ScriptingObjectPtr normals, ScriptingObjectPtr tangents);
    void Bind_CanvasRenderer_CreateUIVertexStreamInternal(ScriptingObjectPtr vertices, ScriptingObjectPtr positions, ScriptingObjectPtr colors,
                                                          ScriptingObjectPtr uv0, ScriptingObjectPtr uv1, ScriptingObjectPtr uv2, ScriptingObjectPtr uv3,
                                                          ScriptingObjectPtr normals, ScriptingObjectPtr tangents, ScriptingObjectPtr indices);
}
