#include "Tools/DataBuilder/BuiltinShaderMapper.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Tools/DataBuilder/DataFolderWriter.h"

namespace
{
    // The i-th shader the mapper names: the GUI's, then the scripts', the blits', the cameras'
    // and the GI debug views'.
    const BuiltinNamedShader& NamedShader(int i)
    {
        // Each step takes off the count of the table it passed: an index equal to
        // kBuiltinGUIShaderCount becomes 0, the first script shader. The caller keeps i within
        // 0..kShaderCount - 1.
        if (i < kBuiltinGUIShaderCount)
            return kBuiltinGUIShaders[i];
        i -= kBuiltinGUIShaderCount;
        if (i < kBuiltinScriptShaderCount)
            return kBuiltinScriptShaders[i];
        i -= kBuiltinScriptShaderCount;
        if (i < kBuiltinBlitShaderCount)
            return kBuiltinBlitShaders[i];
        i -= kBuiltinBlitShaderCount;
        return i < kBuiltinCameraShaderCount ? kBuiltinCameraShaders[i] : kBuiltinGIDebugShaders[i - kBuiltinCameraShaderCount];
    }
}

BuiltinShaderMapper::BuiltinShaderMapper()
    : m_Mapper(CreateObjectFromCode<ScriptMapper>())
{
    for (int i = 0; i < kShaderCount; ++i)
    {
        m_StandIns[i] = CreateObjectFromCode<Shader>();
        m_Mapper->AddShader(m_StandIns[i]->GetInstanceID(), core::string(NamedShader(i).shaderName));
    }
}

BuiltinShaderMapper::~BuiltinShaderMapper()
{
    Object::DestroyObject(m_Mapper);
    for (Shader* standIn : m_StandIns)
        Object::DestroyObject(standIn);
}

bool BuiltinShaderMapper::PlaceIn(DataFolderWriter& writer)
{
    // Stops at the first failure, without undoing earlier placements.
    for (int i = 0; i < kShaderCount; ++i)
        if (!writer.PlaceOutside(*m_StandIns[i], kDefaultResourcesReferencePath, NamedShader(i).localIdentifier))
            return false;
    return true;
}
