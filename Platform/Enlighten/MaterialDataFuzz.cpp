// The material-data reader on any bytes, and the dynamic-material and buffer operations over
// what it reads with a three-point workspace.
#include "Platform/Enlighten/BlockObjects.h"
#include "Platform/Enlighten/KitData.h"
#include "Platform/Enlighten/Materials.h"

#include <vector>

// Discards reports, since malformed input is the normal case here.
static void Quiet(Geo::Severity, const char*, void*) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Geo::SetReportHandler(&Quiet, nullptr);
    Geo::MemoryStream stream(data, size);
    Enlighten::ClusterAlbedoWorkspaceMaterialData* materials = Enlighten::ReadClusterAlbedoWorkspaceMaterialData(stream);
    if (!materials)
        return 0;
    Enlighten::InputWorkspace workspace = {};
    // The texel indices are chosen for the 2 × 2 image below: 0 and 3 are its first and last
    // texels, and 70000 lies far past its last row, which takes the path without a texel.
    const Enlighten::InputPoint points[3] = {{{0, 0, 0}, {0, 1, 0}, 1, 0}, {{0, 0, 0}, {0, 1, 0}, 1, 3}, {{0, 0, 0}, {0, 1, 0}, 1, 70000}};
    Enlighten::SetBlockData(workspace.m_Points, points, sizeof(points));
    std::vector<uint8_t> dynamicMemory(Enlighten::CalcDynamicMaterialWorkspaceSize(materials));
    std::vector<uint8_t> lookup(Enlighten::CalcMaterialGuidsLookupWorkspaceSize(materials));
    std::vector<uint8_t> emissiveMemory(Enlighten::CalcEmissiveBufferSize(&workspace));
    Enlighten::DynamicMaterialWorkspace* dynamic = Enlighten::CreateDynamicMaterialWorkspace(materials, dynamicMemory.data());
    Enlighten::EmissiveBuffer* emissive = Enlighten::CreateEmissiveBuffer(&workspace, emissiveMemory.data());
    const Geo::GeoGuid any = Geo::GeoGuid::Make(~0ull, ~0ull);
    // The first key's GUID is used so that the search can find something. The all-ones GUID is a
    // wildcard for instance and mesh only; as a material it has to match exactly.
    const Geo::GeoGuid material = materials->m_MaterialKeys.m_Length >= 16 ? *static_cast<const Geo::GeoGuid*>(materials->m_MaterialKeys.m_DataStart) : any;
    // Has to come before the colour is set, which only reaches materials already marked dynamic.
    Enlighten::InitialiseMaterialEmissiveAsDynamic(dynamic, materials, material, &any, &any, lookup.data());
    Enlighten::SetMaterialEmissiveColour(dynamic, materials, material, &any, &any, Enlighten::Rgba {1, 1, 1, 1}, lookup.data());
    const uint16_t image[2 * 2 * 4] = {};
    Enlighten::InitialiseEmissiveBufferFromTexture(dynamic, materials, {image, 2, 2, 16}, 1.0f, emissive);
    Enlighten::UpdateEmissiveBuffer(dynamic, materials, emissive);
    // The workspaces and the emissive buffer live in the vectors; the points block and the
    // material data need explicit release.
    Enlighten::FreeBlock(workspace.m_Points);
    Enlighten::FreeClusterAlbedoWorkspaceMaterialData(materials);
    return 0;
}
