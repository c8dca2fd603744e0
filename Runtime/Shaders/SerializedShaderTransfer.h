#pragma once
// Field-walk helpers of the stored shader's records (for their .cpp files only): padded vectors,
// the maps whose read keeps the first pair of a name, and the program blob's fields.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/SerializeMapField.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Shaders/ShaderProgramBlob.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <type_traits>

// Every vector of the format is followed by padding.
template<class TransferFunction, class T>
void TransferVector(TransferFunction& transfer, dynamic_array<T>& items, const char* name)
{
    transfer.Transfer(items, name);
    transfer.Align();
}

// A map from string whose read empties it and keeps the first pair of each name; the checked
// read of data without the field leaves it as it is.
template<class V, class TransferFunction, class Map>
void TransferFirstWinsMap(TransferFunction& transfer, Map& map, const char* name)
{
    typedef StoredPair<core::string, V> Pair;
    dynamic_array<Pair> pairs(kMemTempAlloc);
    if constexpr (TransferFunction::kIsWriting)
        for (const auto& entry : map)
            pairs.push_back(Pair { entry.first, entry.second });
    MapField<Pair> field { &pairs };
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        if (transfer.OpenField(name, MapField<Pair>::GetTypeString(), nullptr, true) == 0)
            return;
        field.Transfer(transfer);
        transfer.CloseField();
    }
    else
        transfer.Transfer(field, name);
    if constexpr (TransferFunction::kIsReading)
    {
        map.clear();
        for (Pair& pair : pairs)
            map.emplace(pair.first, pair.second);
    }
}

// The five blob fields of a shader asset, in stored order: the engine's Shader and the data
// builder's asset record walk them here.
template<class TransferFunction>
void TransferProgramBlob(TransferFunction& transfer, ShaderProgramBlob& blob)
{
    TransferVector(transfer, blob.platforms, "platforms");
    TransferVector(transfer, blob.offsets, "offsets");
    TransferVector(transfer, blob.compressedLengths, "compressedLengths");
    TransferVector(transfer, blob.decompressedLengths, "decompressedLengths");
    TransferVector(transfer, blob.compressedBlob, "compressedBlob");
}
