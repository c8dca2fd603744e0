// The field walks of a compute shader's stored records, for every transfer kind: names as
// property-name text, each vector of records and the code bytes followed by padding, the
// thread-group size always written as three values and read keeping at most three.

#include "Runtime/Serialize/FastPropertyNameSerializeTraits.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/SerializedShaderTransfer.h"

#include <algorithm>

// One walk serves both reading and writing, so the order of these calls is the order on both
// sides; moving or renaming a field here changes how data already stored is matched.
template<class TransferFunction>
void ComputeShaderResource::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    transfer.Transfer(generatedName, "generatedName");
    transfer.Transfer(bindPoint, "bindPoint");
    transfer.Transfer(samplerBindPoint, "samplerBindPoint");
    transfer.Transfer(texDimension, "texDimension");
}

template<class TransferFunction>
void ComputeShaderBuiltinSampler::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(sampler, "sampler");
    transfer.Transfer(bindPoint, "bindPoint");
}

template<class TransferFunction>
void ComputeShaderParam::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    transfer.Transfer(type, "type");
    transfer.Transfer(offset, "offset");
    transfer.Transfer(arraySize, "arraySize");
    transfer.Transfer(rowCount, "rowCount");
    transfer.Transfer(colCount, "colCount");
}

template<class TransferFunction>
void ComputeShaderCB::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    transfer.Transfer(byteSize, "byteSize");
    TransferVector(transfer, params, "params");
}

template<class TransferFunction>
void ComputeShaderKernel::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    TransferVector(transfer, cbs, "cbs");
    TransferVector(transfer, textures, "textures");
    TransferVector(transfer, builtinSamplers, "builtinSamplers");
    TransferVector(transfer, inBuffers, "inBuffers");
    TransferVector(transfer, outBuffers, "outBuffers");
    transfer.Transfer(code, "code", 1);
    // The code may be of any length, so the padding puts the next field back on an aligned offset;
    // reader and writer both come through here and stay in step.
    transfer.Align();
    // A stored count other than 3: the first three values are kept, the rest read past.
    dynamic_array<uint32_t> groupSize(kMemTempAlloc);
    // A walk that doesn't read borrows the member's three values in place. A reading walk starts
    // with an empty array, so the stored count decides its size.
    if constexpr (TransferFunction::kIsWriting || !TransferFunction::kIsReading)
        groupSize.assign_external(threadGroupSize, threadGroupSize + 3);
    transfer.Transfer(groupSize, "threadGroupSize");
    if constexpr (TransferFunction::kIsReading)
    {
        // If the read left the array with no storage of its own, the member keeps the values it
        // had.
        if (groupSize.owns_data())
        {
            // Short input is filled up with zeros: a stored 8, 4 becomes 8, 4, 0, while 8, 4, 2, 9
            // becomes 8, 4, 2.
            const size_t kept = std::min<size_t>(groupSize.size(), 3);
            for (size_t i = 0; i < 3; ++i)
                threadGroupSize[i] = i < kept ? groupSize[i] : 0;
        }
    }
}

template<class TransferFunction>
void ComputeShaderVariant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(targetRenderer, "targetRenderer");
    transfer.Transfer(targetLevel, "targetLevel");
    TransferVector(transfer, kernels, "kernels");
    TransferVector(transfer, constantBuffers, "constantBuffers");
    transfer.Transfer(resourcesResolved, "resourcesResolved");
    // Variants are stored one after another in the shader's vector, so padding at the end of one
    // keeps the start of the next aligned.
    transfer.Align();
}

template<class TransferFunction>
void ComputeShader::Transfer(TransferFunction& transfer)
{
    // The base class's fields come first in the stream and must stay ahead of the variants.
    Super::Transfer(transfer);
    TransferVector(transfer, m_Variants, "variants");
}

TRELM_IMPLEMENT_SERIALIZE(ComputeShader)
