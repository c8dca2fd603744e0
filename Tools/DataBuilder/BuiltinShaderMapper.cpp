#include "Tools/DataBuilder/BuiltinShaderMapper.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Tools/DataBuilder/DataFolderWriter.h"

BuiltinShaderMapper::BuiltinShaderMapper()
    : m_Mapper(CreateObjectFromCode<ScriptMapper>())
{
    for (int i = 0; i < kBuiltinGUIShaderCount; ++i)
    {
        m_StandIns[i] = CreateObjectFromCode<Shader>();
        m_Mapper->AddShader(m_StandIns[i]->GetInstanceID(), core::string(kBuiltinGUIShaders[i].shaderName));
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
    for (int i = 0; i < kBuiltinGUIShaderCount; ++i)
        if (!writer.PlaceOutside(*m_StandIns[i], kDefaultResourcesReferencePath, kBuiltinGUIShaders[i].localIdentifier))
            return false;
    return true;
}
