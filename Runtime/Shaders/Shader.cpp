/*
 * Creates, registers, names and serializes shader objects. The parsed form is the stored
 * description and may be released while the shader lives on, so code that uses it has to allow for
 * a null pointer. Transfer is the centre: it rebuilds name indices before a write, resolves them
 * after a read, and unpacks the program blob into m_ProgramData, from which GetSubProgramData
 * serves single variants. The class hooks set up keywords and tags, which must exist before the
 * first shader is made.
 */
#include "Runtime/Shaders/Shader.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/SerializedShaderTransfer.h"
#include "Runtime/Shaders/ShaderProgramBlob.h"
#include "Runtime/Shaders/ShaderTags.h"

#include <type_traits>

#define TRELM_LOG_SOURCE "Runtime/Shaders/Shader"

TRELM_IMPLEMENT_OBJECT_CLASS(Shader)

Shader::Shader(MemLabelId label)
    : NamedObject(label),
      m_ParsedForm(TRELM_NEW(SerializedShader, kMemShader)()),
      m_ProgramData(kMemShader),
      m_Dependencies(kMemShader),
      m_KeywordResolver(GetShaderGlobalKeywordMap())
{
    m_RuntimeForm = GetDefaultRuntimeForm();
    if (m_RuntimeForm == nullptr)
        InitShaderModuleOnce();
}

Shader::~Shader()
{
    ReleaseRuntimeForm();
    ReleaseParsedForm();
}

void Shader::RegisterClass(const char* module)
{
    TypeRegistration registration = MakeObjectTypeRegistration<Shader>("Shader", "", module, kClassID);
    // The constructor takes the global keyword map, so this hook has to run before any Shader is
    // constructed.
    registration.initCallback = &Shader::InitializeClass;
    registration.cleanupCallback = &Shader::CleanupClass;
    GetTypeManager().RegisterType(registration);
}

void Shader::InitializeClass()
{
    InitShaderKeywords();
    ShaderTags::StaticInitialize();
}

void Shader::CleanupClass()
{
    // Undoes InitializeClass in reverse order.
    ShaderTags::StaticDestroy();
    CleanupShaderKeywords();
}

void Shader::ReleaseParsedForm()
{
    if (m_ParsedForm != nullptr)
        TRELM_DELETE(m_ParsedForm, kMemShader);
    // Null marks the form as released: GetShaderName and Transfer test for it, and a second call
    // does nothing.
    m_ParsedForm = nullptr;
}

const char* Shader::GetShaderName() const
{
    // The pointer returned here belongs to the parsed form, so it must not be kept past
    // ReleaseParsedForm.
    if (m_ParsedForm != nullptr && m_ParsedForm->m_Name.size() != 0)
        return m_ParsedForm->m_Name.c_str();
    return GetName();
}

// One walk serves every transfer kind, and the order of the fields is the stored order. Steps for
// a single kind are chosen at compile time.
template<class TransferFunction>
void Shader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    constexpr bool kRemapping = std::is_same_v<TransferFunction, PPtrRemapper>;
    if constexpr (TransferFunction::kIsWriting)
    {
        // Writing a released shader logs an error and stores an empty form. The message is made
        // before the new form exists, so the name in it comes from GetName.
        if (m_ParsedForm == nullptr)
        {
            TRELM_ERROR_OBJECT(GetInstanceID(),
                                    "Trying to clone shader (%s) at runtime.\nAs we unload shader source data after loading it, we cannot create a copy, so error shader will be used instead.",
                                    GetShaderName());
            m_ParsedForm = TRELM_NEW(SerializedShader, kMemShader)();
        }
        // Has to come before the walk, because the stored records refer to names by index only.
        for (SerializedSubShader& subShader : m_ParsedForm->m_SubShaders)
            for (SerializedPass& pass : subShader.m_Passes)
                RebuildSerializedPassNames(pass, *m_KeywordResolver.GetGlobalMap(), m_KeywordResolver.GetLocalMap());
    }
    if constexpr (TransferFunction::kIsReading)
    {
        // A read into a shader whose parsed form was released reads into a new one.
        if (m_ParsedForm == nullptr)
            m_ParsedForm = TRELM_NEW(SerializedShader, kMemShader)();
    }
    // The parsed form holds no references: the remapper does not walk it. The type tree of a
    // released shader describes an empty one.
    if constexpr (!kRemapping)
    {
        SerializedShader released;
        transfer.Transfer(m_ParsedForm != nullptr ? *m_ParsedForm : released, "m_ParsedForm");
    }
    // Has to come after the walk, which brings in the name table and the index lists. The branch
    // above made sure that m_ParsedForm is not null.
    if constexpr (TransferFunction::kIsReading)
        for (SerializedSubShader& subShader : m_ParsedForm->m_SubShaders)
            for (SerializedPass& pass : subShader.m_Passes)
                ResolveSerializedPassNames(pass, *m_KeywordResolver.GetGlobalMap(), m_KeywordResolver.GetLocalMap());

    // The blob fields are temporaries: a write stores them empty, a read keeps one platform.
    if constexpr (!kRemapping)
    {
        ShaderProgramBlob blob;
        TransferProgramBlob(transfer, blob);
        // The parsed form has already been read, so GetShaderName can give the new name here.
        if constexpr (TransferFunction::kIsReading)
            DecompressShaderProgramData(blob, m_ProgramData, GetShaderName());
    }
    TransferVector(transfer, m_Dependencies, "m_Dependencies");
    TransferFirstWinsMap<PPtr<Texture>>(transfer, m_NonModifiableTextures, "m_NonModifiableTextures");
    if constexpr (kRemapping)
    {
        // The map's values are not reached through the pair array above when remapping.
        for (auto& entry : m_NonModifiableTextures)
            transfer.Transfer(entry.second, "data");
    }
    // Goes through a local: a write stores true without changing the member, and only a read
    // assigns to it.
    bool baked = m_ShaderIsBaked;
    if constexpr (TransferFunction::kIsWriting)
        baked = true;
    transfer.Transfer(baked, "m_ShaderIsBaked");
    if constexpr (TransferFunction::kIsReading)
        m_ShaderIsBaked = baked;
    transfer.Align();
}
// Transfer is a template defined in this source file, so its instances have to be made here.
TRELM_IMPLEMENT_SERIALIZE(Shader)

bool GetSubProgramData(const Shader& shader, uint32_t blobIndex, const uint8_t*& data, uint32_t& length)
{
    // Passes on to the overload for program data. The index is a variant's m_BlobIndex;
    // kNoBlobIndex stands for no entry.
    return GetSubProgramData(shader.GetProgramData(), blobIndex, data, length);
}
