#pragma once
// RenderingCommandBufferState: what one execution of a command buffer resolved before its first
// command (the side lists' objects, the camera's built-in targets, the render nodes of its draw
// entries) and what it acquired while running (temporary render textures). Lives for one
// execution: Setup, then the interpreter, then Destroy. Main thread.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Material;
class RenderingCommandBuffer;
class RenderNodeQueue;
class RenderTexture;
class Shader;
class SharedMaterialData;
class Texture;

// A temporary render texture a buffer obtained under a property name (its instance ID tells
// whether a callback destroyed it since).
struct TemporaryRTPair
{
    int32_t nameID;
    RenderTexture* texture;
    int32_t instanceID;
};
typedef dynamic_array<TemporaryRTPair> TemporaryRTList;

// Returns every texture of the list to the temporary pool and empties the list.
void ReleaseTemporaryRTList(TemporaryRTList& list);

class RenderingCommandBufferState
{
public:
    static constexpr int kBuiltinTargetCount = 20;

    // Resolves the buffer's lists, fills the built-in targets from the current camera (entry 2
    // replaced by cameraTarget when given) and makes the draw entries' render nodes at the end
    // of queue. external (may be null) receives the temporaries instead of the state's own list.
    static RenderingCommandBufferState* Setup(const RenderingCommandBuffer& buffer, RenderNodeQueue& queue, TemporaryRTList* external,
                                              RenderTexture* const* cameraTarget);
    // Returns the state's own temporaries to the pool, releases the materials' data, frees it.
    static void Destroy(RenderingCommandBufferState* state);

    // Resolves a texture identifier's built-in type and temporary name; texture comes in holding
    // the identifier's list entry. False, with a warning naming context, when nothing resolved.
    bool GetAndCheckRT(int32_t builtinType, int32_t nameID, const char* context, Texture*& texture);
    // The first pair of the name in the active temporary list, or null.
    TemporaryRTPair* FindTempRTPair(int32_t nameID);
    // A non-zero instance ID resolves directly; otherwise type and name through GetAndCheckRT.
    Texture* ResolveResourceIdentifier(int32_t builtinType, int32_t nameID, int32_t instanceID, const char* context);

    const RenderingCommandBuffer& GetBuffer() const { return m_Buffer; }
    TemporaryRTList& GetActiveTemporaries() { return *m_ActiveTemporaries; }
    // Null for an index outside the list, an ID that did not resolve, or an object destroyed
    // since (commands call out to plug-ins and scripts, which may destroy objects).
    Texture* GetTexture(int32_t index) const;
    RenderTexture* GetRenderTexture(int32_t index) const;
    Material* GetMaterial(int32_t index) const;
    Shader* GetShader(int32_t index) const;
    const SharedMaterialData* GetMaterialData(int32_t index) const;
    // The render node made for the draw entry, or -1.
    int32_t GetDrawEntryNode(int32_t entry) const;
    RenderTexture* GetBuiltinTarget(int type) const;

    // Made by Setup only.
    explicit RenderingCommandBufferState(const RenderingCommandBuffer& buffer);

private:
    void ResolveLists();
    void FillBuiltinTargets(RenderTexture* const* cameraTarget);
    void MakeDrawEntryNodes(RenderNodeQueue& queue);

    const RenderingCommandBuffer& m_Buffer;
    bool m_IsSetup = false;
    TemporaryRTList* m_ActiveTemporaries;
    TemporaryRTList m_OwnTemporaries;
    int32_t m_Builtin[kBuiltinTargetCount] = {};
    // Instance IDs of what resolved (0: nothing), checked against the registry on each use.
    dynamic_array<int32_t> m_RenderTextures;
    dynamic_array<int32_t> m_Textures;
    dynamic_array<int32_t> m_Materials;
    dynamic_array<int32_t> m_Shaders;
    dynamic_array<SharedMaterialData*> m_MaterialData;
    dynamic_array<int32_t> m_DrawEntryNodes;
};
