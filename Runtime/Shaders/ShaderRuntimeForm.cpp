// The shader's runtime form: its build after loading, the error shader's default form that
// stands in for shaders the device cannot run, shadow-caster lookup and the re-check of shaders
// whose variant selection failed. Main thread.

#include "Runtime/Shaders/Shader.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ShaderBuild.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
    const char* const kErrorShaderName = "Internal-ErrorShader.shader";
    // Owned here and shared by every shader that could not be built, so code that deletes a
    // shader's form must first check that it is not this one.
    ShaderImpl* g_DefaultRuntimeForm = nullptr;
    Shader* g_ErrorShader = nullptr;

    // Returns the first pass of the active subshader, or null when there is none. An index outside
    // the list falls back to subshader 0; a negative one does too, since the cast turns it into a
    // huge number.
    ShaderPass* FirstPass(const ShaderImpl* impl)
    {
        if (impl == nullptr || impl->subShaders.empty())
            return nullptr;
        const size_t active = size_t(impl->firstSupportedSubShader) < impl->subShaders.size() ? size_t(impl->firstSupportedSubShader) : 0;
        const SubShader* subShader = impl->subShaders[active];
        return subShader->passes.empty() ? nullptr : subShader->passes[0];
    }
}

ShaderImpl* Shader::GetDefaultRuntimeForm()
{
    return g_DefaultRuntimeForm;
}

// Standing in with the default form counts as unsupported. This holds for the error shader as
// well, because its own form is the default one.
bool Shader::IsSupported() const
{
    return m_RuntimeForm != nullptr && m_RuntimeForm != g_DefaultRuntimeForm;
}

int32_t Shader::GetActiveSubShaderIndex() const
{
    return m_RuntimeForm != nullptr ? m_RuntimeForm->firstSupportedSubShader : 0;
}

void Shader::ReleaseRuntimeForm()
{
    if (g_ErrorShader == this)
    {
        // Clearing the pointer here keeps the delete below from taking the form that other shaders
        // still use.
        g_ErrorShader = nullptr;
        // The default form lives on until UnloadDefaultShaders.
        m_RuntimeForm = nullptr;
    }
    if (m_RuntimeForm != nullptr && m_RuntimeForm != g_DefaultRuntimeForm)
        TRELM_DELETE(m_RuntimeForm, kMemShader);
    m_RuntimeForm = g_DefaultRuntimeForm;
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
}

void Shader::AwakeFromLoad(int mode)
{
    Super::AwakeFromLoad(mode);
    // A shader made from code has nothing to build yet: its maker fills the parsed form and
    // calls EnsureBuilt. Without a graphics device (tools) a loaded shader keeps its parsed form
    // and program data until something builds it.
    if (mode == kDidLoadFromDisk && GetUncheckedGfxDevice() != nullptr)
        EnsureBuilt();
}

void Shader::EnsureBuilt()
{
    // The parsed form goes with the build: while it is there the shader is not built yet.
    if (m_Building || (!m_NeedsBuild && m_ParsedForm == nullptr))
        return;
    // Guards against re-entry: the build and PostLoad both hand out this shader, and a nested
    // EnsureBuilt must return instead of starting again.
    m_Building = true;
    BuildRuntimeForm();
    PostLoad();
    m_Building = false;
}

// Replaces the runtime form with one built from the parsed form. The parsed form and the program
// data are dropped afterwards even if the build fails, so a failed shader does not try again by
// itself.
void Shader::BuildRuntimeForm()
{
    m_NeedsBuild = false;
    // An old form is deleted only if this shader alone uses it.
    if (m_RuntimeForm != g_DefaultRuntimeForm && g_ErrorShader != this)
        TRELM_DELETE(m_RuntimeForm, kMemShader);
    m_RuntimeForm = nullptr;
    // The name is set first because the batcher layouts and the warning below use it.
    if (m_ParsedForm != nullptr && !m_ParsedForm->m_Name.empty())
        SetName(m_ParsedForm->m_Name.c_str());
    ShaderImpl* built = m_ParsedForm != nullptr ? CreateShaderImpl(*m_ParsedForm, m_Dependencies, m_ShaderIsBaked, this) : nullptr;
    BuildBatcherLayouts(built, m_BatcherLayout, GetShaderName(), GetInstanceID());
    ReleaseParsedForm();
    m_ProgramData.clear();
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    if (built == nullptr)
    {
        printf_console("WARNING: Shader ");
        printf_console("Unsupported: '%s' - Setting to default shader.\n", GetShaderName());
        m_RuntimeForm = g_DefaultRuntimeForm;
        return;
    }
    m_RuntimeForm = built;
}

void Shader::PostLoad()
{
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    // Null is possible here: a failed build takes the default form, and there may be none yet.
    if (m_RuntimeForm == nullptr)
        return;
    m_RuntimeForm->PostLoad(this);
    FindShadowCasterPass();
}

// Takes the first matching pass in subshader order, then pass order. The index counts within that
// pass's own subshader: a match in the second pass of subshader 3 gives 1, and the subshader is
// not recorded.
void Shader::FindShadowCasterPass()
{
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    if (m_RuntimeForm == nullptr)
        return;
    for (const SubShader* subShader : m_RuntimeForm->subShaders)
        for (size_t i = 0; i < subShader->passes.size(); ++i)
            for (const auto& tag : subShader->passes[i]->tags)
                if (tag.first == kTagLightMode && tag.second == kLightModeValueIDs[8])
                {
                    m_ShadowCasterPass = subShader->passes[i];
                    m_ShadowCasterPassIndex = int32_t(i);
                    return;
                }
}

// Looks for the shadow pass of one subshader and falls back to the one found for the whole shader.
// An index out of range or a subshader that casts no shadows gives null with passIndex 0.
ShaderPass* Shader::GetShadowCasterPass(int subShader, int& passIndex) const
{
    passIndex = 0;
    if (m_RuntimeForm == nullptr || subShader < 0 || size_t(subShader) >= m_RuntimeForm->subShaders.size())
        return nullptr;
    const SubShader& chosen = *m_RuntimeForm->subShaders[size_t(subShader)];
    if (!chosen.castsShadows)
        return nullptr;
    if (chosen.shadowCasterPass >= 0 && size_t(chosen.shadowCasterPass) < chosen.passes.size())
    {
        passIndex = chosen.shadowCasterPass;
        return chosen.passes[size_t(chosen.shadowCasterPass)];
    }
    // The fallback pass may belong to another subshader, and passIndex then counts in that one.
    // Use the returned pass rather than indexing the requested subshader with it.
    passIndex = m_ShadowCasterPass != nullptr ? m_ShadowCasterPassIndex : 0;
    return m_ShadowCasterPass;
}

// Returns the first subshader whose tag has the value, or -1. A value of 0 matches nothing, even
// where GetTag returns 0.
int32_t Shader::FindSubShaderWithTagValue(int32_t tag, int32_t value) const
{
    if (m_RuntimeForm == nullptr)
        return -1;
    for (size_t i = 0; i < m_RuntimeForm->subShaders.size(); ++i)
        if (m_RuntimeForm->subShaders[i]->GetTag(tag) == value && value != 0)
            return int32_t(i);
    return -1;
}

Shader* Shader::GetErrorShaderIfLoaded()
{
    return g_ErrorShader;
}

Shader* Shader::GetErrorShader()
{
    if (g_ErrorShader != nullptr)
        return g_ErrorShader;
    Shader* shader = dynamic_cast<Shader*>(GetBuiltinResourceManager().GetResource(&Shader::s_TypeRecord, kErrorShaderName));
    if (shader == nullptr)
        return nullptr;
    // Stored before the build, because BuildRuntimeForm compares against it. If the build yields
    // no form, later calls still return this shader and do not try again.
    g_ErrorShader = shader;
    shader->EnsureBuilt();
    if (shader->m_RuntimeForm != nullptr)
    {
        g_DefaultRuntimeForm = shader->m_RuntimeForm;
        SetErrorShaderPass(FirstPass(g_DefaultRuntimeForm));
    }
    return shader;
}

void Shader::UnloadDefaultShaders()
{
    // The error pass points into the default form, so it is cleared before the form is deleted.
    SetErrorShaderPass(nullptr);
    // Every shader standing in with the default form forgets it before it goes.
    if (g_DefaultRuntimeForm != nullptr && Shader::GetTypeStatic()->IsNumbered())
    {
        dynamic_array<Object*> shaders(kMemTempAlloc);
        Object::FindObjectsOfType(Shader::GetTypeStatic(), shaders);
        for (Object* object : shaders)
        {
            Shader* shader = static_cast<Shader*>(object);
            // The error shader is caught here as well, since it shares the form; otherwise it
            // would keep a pointer to deleted memory.
            if (shader->m_RuntimeForm == g_DefaultRuntimeForm)
            {
                shader->m_RuntimeForm = nullptr;
                shader->m_ShadowCasterPass = nullptr;
                shader->m_ShadowCasterPassIndex = 0;
            }
        }
    }
    if (g_DefaultRuntimeForm != nullptr)
        TRELM_DELETE(g_DefaultRuntimeForm, kMemShader);
    g_DefaultRuntimeForm = nullptr;
    g_ErrorShader = nullptr;
}

void Shader::UnloadBuiltinShaders()
{
    UnloadDefaultShaders();
    ResetShaderModuleOnce();
}

void Shader::RecheckQueuedShaders()
{
    dynamic_array<int32_t> queued(kMemTempAlloc);
    // The queue is emptied in one step, so its lock is not held during the work below. Shaders
    // queued meanwhile wait for the next call.
    TakeQueuedRechecks(queued);
    for (int32_t id : queued)
    {
        Shader* shader = dynamic_cast<Shader*>(Object::IDToPointer(id));
        // The queue holds ids, so a shader destroyed since then is found as null and skipped. One
        // queued twice is harmless: if the first round gave it the default form, the second skips
        // it.
        if (shader == nullptr || shader->m_RuntimeForm == nullptr || shader->m_RuntimeForm == g_DefaultRuntimeForm)
            continue;
        shader->m_RuntimeForm->RemoveUnsupportedSubShaders();
        shader->m_RuntimeForm->DestroyRemovedSubShaders();
        // The remembered pass may have gone with a removed subshader, so it is looked up again. A
        // shader without one needs no search, as removal adds no passes.
        if (shader->m_ShadowCasterPass != nullptr)
            shader->FindShadowCasterPass();
        // With no subshader left the shader gives up its own form and joins those using the
        // default one.
        if (shader->m_RuntimeForm->subShaders.empty())
        {
            TRELM_DELETE(shader->m_RuntimeForm, kMemShader);
            shader->m_RuntimeForm = g_DefaultRuntimeForm;
            shader->m_ShadowCasterPass = nullptr;
            shader->m_ShadowCasterPassIndex = 0;
        }
    }
}
