#pragma once
// Shader: the engine object of one shader asset, as loaded: its parsed form, the program data of
// the current platform, the shaders it depends on, its non-modifiable textures and its keyword
// maps. The runtime form is built from these after loading; the parsed form and the program
// data are then released, so a shader cannot be copied at run time. Main thread.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Misc/PendingAssetClasses.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/ShaderBatcherLayout.h"
#include "Runtime/Shaders/ShaderErrorSet.h"
#include "Runtime/Shaders/ShaderKeywords.h"

#include <map>

class ShaderImpl;
class ShaderPass;

class Shader : public NamedObject
{
    TRELM_DECLARE_OBJECT_CLASS(Shader, NamedObject)
    TRELM_DECLARE_SERIALIZE(Shader)
public:
    // The class ID stored files give shaders.
    static constexpr int32_t kClassID = 48;

    explicit Shader(MemLabelId label);

    // The class: keywords and tags start with it (InitializeClass) and end with it.
    static void RegisterClass(const char* module);
    static void InitializeClass();
    static void CleanupClass();

    // Null once released.
    SerializedShader* GetParsedForm() { return m_ParsedForm; }
    // Destroys the parsed form (after the runtime form is built).
    void ReleaseParsedForm();
    const dynamic_array<uint8_t>& GetProgramData() const { return m_ProgramData; }
    dynamic_array<uint8_t>& GetProgramData() { return m_ProgramData; }
    const dynamic_array<PPtr<Shader>>& GetDependencies() const { return m_Dependencies; }
    const std::map<core::string, PPtr<Texture>, CStringLess>& GetNonModifiableTextures() const { return m_NonModifiableTextures; }
    bool IsBaked() const { return m_ShaderIsBaked; }
    ShaderKeywordResolver& GetKeywordResolver() { return m_KeywordResolver; }
    // What was wrong in the shader's data (each distinct error once), such as invalid channel
    // bindings its programs were read without.
    const ShaderErrorSet& GetErrors() const { return m_Errors; }
    ShaderErrorSet& GetErrors() { return m_Errors; }

    // The parsed form's name while it has one, else the object's name.
    const char* GetShaderName() const;

    // --- The runtime form ---
    // The form in use: the shader's own, or the error shader's (the default) when it cannot run
    // here; null only while no default exists.
    ShaderImpl* GetShaderImpl() const { return m_RuntimeForm; }
    // Whether the shader runs with its own runtime form.
    bool IsSupported() const;
    int32_t GetActiveSubShaderIndex() const;
    // The shadow-caster pass for the sub-shader (its own, else the shader's first); null when
    // the sub-shader casts no shadows. passIndex is 0 without a pass.
    ShaderPass* GetShadowCasterPass(int subShader, int& passIndex) const;
    // The first sub-shader whose tag has the value, or -1.
    int32_t FindSubShaderWithTagValue(int32_t tag, int32_t value) const;
    // Builds the runtime form when it needs building (a shader met again while it builds, as
    // through a loop of fallbacks, is left as it is).
    void EnsureBuilt();
    void AwakeFromLoad(int mode) override;

    // "Internal-ErrorShader.shader" of the built-in resources, loaded on first request; its
    // runtime form becomes the default one and its first pass the pass failed selections draw.
    static Shader* GetErrorShader();
    static Shader* GetErrorShaderIfLoaded();
    static ShaderImpl* GetDefaultRuntimeForm();
    // Graphics shutdown: destroys the default runtime form and forgets the error shader's.
    static void UnloadDefaultShaders();
    // The same, and the next graphics start-up sets the global maximum LOD again.
    static void UnloadBuiltinShaders();
    // Removes the sub-shaders that failed since the last call from the queued shaders' forms;
    // a shader left with none uses the default form.
    static void RecheckQueuedShaders();

    // Queues the shader (0 for null) for a re-check after its variant selection failed; a
    // shader queued twice is re-checked twice. Any thread (the queue has a lock).
    static void QueueRecheck(const Shader* shader);
    const ShaderBatcherLayout& GetBatcherLayout() const { return m_BatcherLayout; }
    // Moves the queued instance ids, oldest first, into out (emptying the queue).
    static void TakeQueuedRechecks(dynamic_array<int32_t>& out);

protected:
    ~Shader() override;

private:
    void BuildRuntimeForm();
    void PostLoad();
    void FindShadowCasterPass();
    void ReleaseRuntimeForm();

    ShaderImpl* m_RuntimeForm = nullptr;
    ShaderPass* m_ShadowCasterPass = nullptr;
    int32_t m_ShadowCasterPassIndex = 0;
    bool m_NeedsBuild = false;
    bool m_Building = false;
    ShaderBatcherLayout m_BatcherLayout;
    SerializedShader* m_ParsedForm;
    dynamic_array<uint8_t> m_ProgramData;
    dynamic_array<PPtr<Shader>> m_Dependencies;
    std::map<core::string, PPtr<Texture>, CStringLess> m_NonModifiableTextures;
    bool m_ShaderIsBaked = false;
    ShaderKeywordResolver m_KeywordResolver;
    ShaderErrorSet m_Errors;
};

// The bytes of the shader's program-data entry blobIndex (a sub-program's "m_BlobIndex").
bool GetSubProgramData(const Shader& shader, uint32_t blobIndex, const uint8_t*& data, uint32_t& length);
