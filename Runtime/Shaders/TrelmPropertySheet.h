#pragma once
// TrelmPropertySheet: a material's saved property values, the ones files store and copies take:
// textures with their scale and offset, floats and colours, each an ordered map by property id.
// Inserting an id a map holds keeps the existing entry.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Misc/PendingAssetClasses.h"

#include <cstdint>
#include <map>

class ShaderPropertySheet;

struct TrelmTexEnv
{
    Vector2f m_Scale{1.0f, 1.0f};
    Vector2f m_Offset{0.0f, 0.0f};
    PPtr<Texture> m_Texture;
};

class TrelmPropertySheet
{
public:
    // Entries for every property of the sheet the record lacks (floats, colours from the
    // non-auxiliary vectors, textures with their "_ST" values); whether any was added.
    bool AddMissingFromSheet(const ShaderPropertySheet& sheet);
    // Every saved value whose id the sheet has with the matching kind, written into it.
    void AssignToSheet(ShaderPropertySheet& sheet) const;
    // Every entry of other whose id this record lacks.
    void AddMissingFrom(const TrelmPropertySheet& other);

    // Version 3: maps of property names written in name order; a read keeps the first entry of
    // a name, and version 2's keys ({"name": ...} records) read the same.
    static const char* GetTypeString() { return "TrelmPropertySheet"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    std::map<int32_t, TrelmTexEnv> m_TexEnvs;
    std::map<int32_t, float> m_Floats;
    std::map<int32_t, ColorRGBAf> m_Colors;
};
