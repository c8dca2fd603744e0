#pragma once
// Shader tags: every tag name and tag value of passes, sub-shaders and materials as an int32 id
// from one process-wide registry; names compare without regard to ASCII letter case. 0 is no tag
// (the empty name, "<invalid>"). Ids are stable within one process only and never reach a file.
// Any thread.

#include "Runtime/Core/Containers/String.h"

#include <cstdint>

namespace ShaderTags
{
    // The id of name, registered when new; 0 for the empty name.
    int32_t FindTagID(const char* name);
    // The name as first registered; "" for 0, "<unknown tag>" for an id no name has.
    core::string GetTagName(int32_t id);
    // Registers the built-in names into a new registry; StaticDestroy forgets it.
    void StaticInitialize();
    void StaticDestroy();
}

extern int32_t kTagLightMode;
extern int32_t kTagShadowCaster;
extern int32_t kTagShadowCollector;
extern int32_t kTagVertex;
extern int32_t kTagVertexLM;
extern int32_t kTagVertexLMRGBM;
extern int32_t kTagTrue;
extern int32_t kTagQueue;
extern int32_t kTagRequireOptions;
extern int32_t kTagForceNoShadowCasting;
extern int32_t kTagIgnoreProjector;
extern int32_t kTagShadowSupport;
extern int32_t kTagPassFlags;
extern int32_t kTagRenderType;
extern int32_t kTagDisableBatching;
extern int32_t kTagLodFading;
extern int32_t kTagRenderPipeline;

// The value id of each light mode: 0 "ALWAYS", 1 "VERTEX", ... 14 "SRPDEFAULTUNLIT".
constexpr int kLightModeCount = 15;
extern int32_t kLightModeValueIDs[kLightModeCount];
