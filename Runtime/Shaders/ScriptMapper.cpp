/*
 * Keeps shader names in two maps, from instance ID to name and from name to IDs, and answers
 * searches from the second. Only the first is stored; the second is rebuilt from it after a read,
 * so whatever changes one has to keep the other in step. IDs are resolved to objects during the
 * search itself, which is why an entry may outlive its shader.
 */
#include "Runtime/Shaders/ScriptMapper.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/SerializeMapField.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/TransferFlags.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/dynamic_array.h"

TRELM_IMPLEMENT_OBJECT_CLASS(ScriptMapper)

namespace ScriptMapperStorage
{
    typedef StoredPair<PPtr<Shader>, core::string> ShaderNamePair;

    // The stored "m_Shaders" record: the object-to-name map as its pairs.
    struct NameToObjectMap
    {
        dynamic_array<ShaderNamePair> pairs{kMemTempAlloc};

        static const char* GetTypeString() { return "NameToObjectMap"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            MapField<ShaderNamePair> field{&pairs};
            transfer.Transfer(field, "m_ObjectToName");
        }
    };

    // Hide flags 0, 2, 3, 4 and 5: how built-in assets are hidden.
    constexpr uint32_t kBuiltinHideFlags = 0x3D;
}

ScriptMapper* GetScriptMapperPtr()
{
    return static_cast<ScriptMapper*>(GetManagerFromContext(ManagerContext::kScriptMapper));
}

void ScriptMapper::RegisterClass(const char* module)
{
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<ScriptMapper>("ScriptMapper", "", module, kClassID));
}

ScriptMapper::ScriptMapper(MemLabelId label)
    : GlobalGameManager(label)
{
}

ScriptMapper::~ScriptMapper() = default;

// Entries of one name are visited in insertion order, and a later one replaces the find unless it
// is hidden as a built-in. Visible then hidden gives the first, hidden then visible the second,
// and two hidden ones the first.
Shader* ScriptMapper::FindExactly(const core::string& name) const
{
    Shader* found = nullptr;
    const auto range = m_NameToObject.equal_range(name);
    for (auto entry = range.first; entry != range.second; ++entry)
    {
        Shader* shader = PPtr<Shader>(entry->second).Get();
        if (shader == nullptr)
            continue;
        const bool hiddenBuiltin = (shader->GetHideFlags() & ScriptMapperStorage::kBuiltinHideFlags) == ScriptMapperStorage::kBuiltinHideFlags;
        if (found == nullptr || !hiddenBuiltin)
            found = shader;
    }
    return found;
}

Shader* ScriptMapper::FindShader(const core::string& name) const
{
    // The exact name goes first, so a shader that really bears an old built-in name is preferred
    // to the renamed one.
    if (Shader* shader = FindExactly(name))
        return shader;
    const char* currentName = LookupLegacyShaderName(name.c_str());
    return currentName != nullptr ? FindExactly(core::string(currentName)) : nullptr;
}

void ScriptMapper::AddShader(int32_t shaderInstanceID, const core::string& name)
{
    // An ID already present makes the first insertion fail, and the name index is then left alone
    // too.
    if (m_ObjectToName.emplace(shaderInstanceID, name).second)
        m_NameToObject.emplace(name, shaderInstanceID);
}

void ScriptMapper::ClearShaders()
{
    m_ObjectToName.clear();
    m_NameToObject.clear();
}

void ScriptMapper::RebuildNameIndex()
{
    m_NameToObject.clear();
    // IDs come in ascending order and equal names keep their insertion order, so the highest ID is
    // the last of its name.
    for (const auto& [shader, name] : m_ObjectToName)
        m_NameToObject.emplace(name, shader);
}

template<class TransferFunction>
void ScriptMapper::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if ((transfer.GetFlags() & kLeaveOutShaderList) == 0 || m_PreloadShaders)
    {
        ScriptMapperStorage::NameToObjectMap stored;
        // A remap is neither a read nor a write and passes through both blocks: the pairs are
        // filled, their references rewritten, and the maps built anew.
        if constexpr (!TransferFunction::kIsReading)
        {
            stored.pairs.reserve(m_ObjectToName.size());
            for (const auto& [shader, name] : m_ObjectToName)
                stored.pairs.push_back(ScriptMapperStorage::ShaderNamePair{PPtr<Shader>(shader), name});
        }
        transfer.Transfer(stored, "m_Shaders");
        if constexpr (!TransferFunction::kIsWriting)
        {
            // A read, or a remap that may have rewritten the references.
            m_ObjectToName.clear();
            // Should two pairs end up with the same ID, the first keeps its name.
            for (const ScriptMapperStorage::ShaderNamePair& pair : stored.pairs)
                m_ObjectToName.emplace(pair.first.GetInstanceID(), pair.second);
            RebuildNameIndex();
        }
    }
    transfer.Transfer(m_PreloadShaders, "m_PreloadShaders");
    // Pads the single flag byte to four.
    transfer.Align();
}
TRELM_IMPLEMENT_SERIALIZE(ScriptMapper)
