#pragma once
// Texts of the script render pipeline that the script API leaves to us, fixed here once.
namespace TrelmEngine::Rendering::RenderingTexts
{
// A disposed pipeline asked to render; %s is the pipeline.
inline constexpr char kPipelineDisposed[] = "%s has been disposed. A disposed render pipeline does not render: the next frame creates a new one.";
// The ten default-material getters of a pipeline asset the engine never calls by name.
inline constexpr const char* kExtraMaterialGetters[10] = {
    "get_defaultMaterialExtra0", "get_defaultMaterialExtra1", "get_defaultMaterialExtra2", "get_defaultMaterialExtra3", "get_defaultMaterialExtra4",
    "get_defaultMaterialExtra5", "get_defaultMaterialExtra6", "get_defaultMaterialExtra7", "get_defaultMaterialExtra8", "get_defaultMaterialExtra9",
};
} // namespace TrelmEngine::Rendering::RenderingTexts
