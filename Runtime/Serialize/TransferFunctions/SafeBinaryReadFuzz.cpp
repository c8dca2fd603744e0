// libFuzzer target: the checked reader over a stored type tree and object data, both from the
// input. Byte 0 bit 0 selects the other byte order; then a type tree in the blob form of format
// version 19; the rest is the object's data, read into a structure of every field shape (with
// arrays of probe records and an 8-bit colour).
// Built with TRELM_FUZZ; run by tools/fuzz.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryReadConversions.h"
#include "Runtime/Serialize/TransferFunctions/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"

#include <cstdint>
#include <cstring>

namespace
{
    struct Element
    {
        float weight = 0;
        core::string label;
        dynamic_array<uint16_t> shorts;
        static const char* GetTypeString() { return "Element"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(weight, "m_Weight");
            transfer.Transfer(label, "m_Label");
            transfer.Transfer(shorts, "m_Shorts");
        }
    };

    struct Target
    {
        bool flag = false;
        int32_t value = 0;
        int64_t wide = 0;
        double precise = 0;
        core::string name;
        dynamic_array<int32_t> numbers;
        dynamic_array<Element> elements;
        dynamic_array<SphericalHarmonicsL2> probes;
        ColorRGBA32 color {0, 0, 0, 0};
        PPtr<Object> reference;
        static const char* GetTypeString() { return "Target"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(flag, "m_Flag");
            transfer.Transfer(value, "m_Value");
            transfer.Transfer(wide, "m_Wide");
            transfer.Transfer(precise, "m_Precise");
            transfer.Transfer(name, "m_Name");
            transfer.Transfer(numbers, "m_Numbers");
            transfer.Transfer(elements, "m_Elements");
            transfer.Transfer(probes, "m_Probes");
            transfer.Transfer(color, "m_Color");
            transfer.Transfer(reference, "m_Reference");
        }
    };
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RegisterBuiltinConversionFunctions();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool swap = (data[0] & 1) != 0;
    const uint8_t* position = data + 1;
    const uint8_t* end = data + size;
    TypeTree tree;
    if (!TypeTree::ReadTypeTree(tree, position, end, 19, swap))
        return 0;
    dynamic_array<uint8_t> bytes;
    bytes.resize_uninitialized(size_t(end - position));
    if (!bytes.empty())
        memcpy(bytes.data(), position, bytes.size());

    MemoryCacheReader source(bytes);
    SafeBinaryRead reader;
    reader.Start(tree.Root(), 0, bytes.size(), swap ? kSwapEndianess : 0, kMemDefault).InitRead(source, 0, bytes.size());
    Target target;
    if (reader.OpenField("Base", Target::GetTypeString(), nullptr, true) != 0)
    {
        target.Transfer(reader);
        reader.CloseField();
    }
    reader.End();
    return 0;
}
