#pragma once
// BuiltinShaderMapper: the script mapper of the global managers (slot 4), naming the GUI's
// hidden shaders, the blit and camera shaders and the built-in shaders scripts find by name, which the built-in resources hold
// at fixed identifiers (DefaultResourcesWriter): a stand-in per shader, placed there in a data folder's placement, so that the mapper written
// with that placement refers into the built-in resources. Lives until the global managers are
// written; destroys its objects. Main thread.

#include "Tools/DataBuilder/DefaultResourcesWriter.h"

class DataFolderWriter;
class ScriptMapper;
class Shader;

class BuiltinShaderMapper
{
public:
    BuiltinShaderMapper();
    ~BuiltinShaderMapper();
    BuiltinShaderMapper(const BuiltinShaderMapper&) = delete;
    BuiltinShaderMapper& operator=(const BuiltinShaderMapper&) = delete;

    // False (logged) when a stand-in could not be placed.
    bool PlaceIn(DataFolderWriter& writer);
    ScriptMapper& GetMapper() { return *m_Mapper; }

private:
    ScriptMapper* m_Mapper;
    static constexpr int kShaderCount = kBuiltinGUIShaderCount + kBuiltinScriptShaderCount + kBuiltinBlitShaderCount + kBuiltinCameraShaderCount + kBuiltinGIDebugShaderCount;
    // The GUI's shaders, then the scripts', the blits' and the cameras'.
    Shader* m_StandIns[kShaderCount];
};
