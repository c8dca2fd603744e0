#pragma once
// ShaderPass: one pass of a sub-shader, shared by reference count: a normal pass (render state
// and stage programs), an unresolved use pass, or a grab pass. Applying a normal pass picks the
// variants for the active keywords, binds the programs with the material's and the global
// values and sets the four device states.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Shaders/ShaderPassState.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>
#include <utility>

struct RenderStateOverride;
class GrabPassSet;
class Shader;
class ShaderSubProgram;
struct ShaderPassContext;

enum ShaderPassOptions : uint32_t
{
    kPassOptionSoftVegetation = 1u << 0,
    kPassOptionOnlyDirectional = 1u << 1,
};

// Light-mode indices beyond the table's named ones.
constexpr int32_t kLightModeNeverExecuted = 13;

// The pass type a tag list names by its light-mode tag: the value's position among the 15
// light modes (kLightModeValueIDs), kLightModeNeverExecuted for another value, defaultType
// without the tag.
int32_t GetPassTypeFromTags(int32_t defaultType, const dynamic_array<std::pair<int32_t, int32_t>>& tags);

// The results of SelectVariants.
enum ShaderSelectResult : int32_t
{
    kSelectUse = 0,
    kSelectErrorShader = 1,
    kSelectNothing = 2,
};

class ShaderPass
{
public:
    // kind: a SerializedPassType.
    explicit ShaderPass(int32_t kind);
    // Through Release only (a public destructor for the allocator).
    ~ShaderPass() = default;
    ShaderPass(const ShaderPass&) = delete;
    ShaderPass& operator=(const ShaderPass&) = delete;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // The release that reaches zero destroys the pass.
    void Release();

    // Light-mode index and options from the tags.
    void ComputeOptions();
    // Prints why a normal pass lacking a vertex or fragment program cannot run.
    bool IsSupported(const char* shaderName) const;

    // The vertex variant's input-channel mask, or -1 when nothing or no vertex variant was bound.
    // A grab pass grabs into its texture through grabs (a render loop's), else for the current
    // camera, publishes it in the context and binds nothing. A render pipeline's override
    // replaces the states its mask names (its stencil state is set even where the context leaves
    // the stencil alone).
    int32_t ApplyPass(int32_t stateKey, const ShaderPropertySheet* material, ShaderPassContext& context, const Shader* shader, ShaderSubProgram** outVariants,
                      GrabPassSet* grabs = nullptr, const RenderStateOverride* stateOverride = nullptr);

    int32_t kind;
    uint32_t options = 0;
    int32_t lightModeIndex = 0;
    core::string name;
    // Tag id → tag-value id.
    dynamic_array<std::pair<int32_t, int32_t>> tags;
    int32_t grabTexture = -1;
    dynamic_array<int32_t> propertyNames;
    bool hasInstancingVariant = false;
    bool hasProceduralInstancingVariant = false;
    ShaderPassState state;

private:
    int32_t FindTag(int32_t tag) const;

    std::atomic<int32_t> m_RefCount{1};
};

// The variants of each stage slot for the context's keywords; see ShaderSelectResult. Failures
// are recorded in the programs and the state; a selection that gives up after retrying queues
// the shader for a re-check.
int32_t SelectVariants(ShaderPassState& state, const Shader* shader, ShaderSubProgram* outVariants[kShaderStageCount], const ShaderPassContext& context);

// The pass result 1 of SelectVariants draws instead (the error shader's first pass); null: none.
void SetErrorShaderPass(ShaderPass* pass);
ShaderPass* GetErrorShaderPass();
