#pragma once
// ScriptMapper: the global manager of slot 4 that maps shader names to the game data's shaders,
// for shader builds (fallbacks, dependencies, use passes) and the script API's shader search.
// A name it lacks that is an old built-in shader name is looked up again under its current name.
// Filled when the global managers load, read-only after; main thread.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/SerializeDeclaration.h"

#include <cstdint>
#include <map>
#include <string_view>

class Shader;

class ScriptMapper : public GlobalGameManager
{
    TRELM_DECLARE_OBJECT_CLASS(ScriptMapper, GlobalGameManager)
    TRELM_DECLARE_SERIALIZE(ScriptMapper)
public:
    static constexpr int32_t kClassID = 94;

    explicit ScriptMapper(MemLabelId label);
    static void RegisterClass(const char* module);

    // The shader of name (or of its current name, for an old built-in one); null when none
    // resolves. Of several shaders under one name the last wins, unless it is hidden as built-in
    // assets are (hide flags 0, 2, 3, 4 and 5 all set).
    Shader* FindShader(const core::string& name) const;
    // A second name for a shader already mapped is ignored.
    void AddShader(int32_t shaderInstanceID, const core::string& name);
    void ClearShaders();

    bool GetPreloadShaders() const { return m_PreloadShaders; }
    void SetPreloadShaders(bool preload) { m_PreloadShaders = preload; }

protected:
    ~ScriptMapper() override;

private:
    Shader* FindExactly(const core::string& name) const;
    void RebuildNameIndex();

    struct NameLess
    {
        bool operator()(const core::string& a, const core::string& b) const { return std::string_view(a) < std::string_view(b); }
    };

    // Shader instance ID → name, and name → shader instance IDs in the first map's order.
    std::map<int32_t, core::string> m_ObjectToName;
    std::multimap<core::string, int32_t, NameLess> m_NameToObject;
    bool m_PreloadShaders = false;
};

// The manager of slot 4, or null before the global managers load.
ScriptMapper* GetScriptMapperPtr();
// The current name of an old built-in shader name (exact, case-sensitive), else null.
const char* LookupLegacyShaderName(const char* name);
