// libFuzzer target: stored vertex data ("VertexData") and compressed-mesh records
// ("CompressedMesh") read by the plain stream reader and by the checked reader against their
// own trees. A vertex data that loads holds exactly the bytes its layout names, which a
// conversion into the default layout and a copy then walk under ASan; every packed vector
// unpacks or refuses without reading past its bytes.
// Built with TRELM_FUZZ; run by tools/fuzz.
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Graphics/Mesh/CompressedMesh.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamRead.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeBuilder.h"
#include "Runtime/Serialize/TypeTree.h"
#include "TestSupport/ObjectModel/ObjectReadFuzzSupport.h"

#include <vector>

namespace
{
    // Built once in LLVMFuzzerInitialize and shared by every input, so a run must leave them
    // unchanged.
    TypeTree* s_VertexTree = nullptr;
    TypeTree* s_MeshTree = nullptr;

    void RegisterNothing() {}

    // Runs T's own Transfer over a default object with a builder instead of a reader, so the tree
    // describes the fields exactly as the code that will read them does. The caller owns the
    // returned tree.
    template<class T>
    TypeTree* BuildTree()
    {
        T prototype;
        TypeTree* tree = TRELM_NEW(TypeTree, kMemTypeTree)();
        TypeTreeBuilder builder(0, *tree, &prototype, sizeof(prototype));
        builder.OpenField("Base", T::GetTypeString(), &prototype, 0);
        prototype.Transfer(builder);
        builder.CloseField();
        return tree;
    }

    void Check(const VertexData& data)
    {
        // Without a buffer there is nothing to walk: an object emptied by a refused read ends
        // here.
        if (data.GetDataPtr() == nullptr)
            return;
        // Trapping turns a layout that loaded but breaks its own rules into a crash, which the
        // fuzzer records together with the input.
        if (!data.IsLayoutSound())
            __builtin_trap();
        // Forces a walk through the source bytes in identity order and default formats. The copy
        // below keeps the source's own order and formats, so between them they exercise conversion
        // as well as block copying.
        VertexData converted(data, data.GetChannelMask(), ChannelOrder::Identity(), kDefaultVertexChannelFormats, kMemVertexData);
        VertexData copy(data, data.GetChannelMask(), kMemVertexData);
        (void)converted;
        (void)copy;
    }

    void Unpack(const PackedFloatVector& vector)
    {
        // The item count comes from the input, so a few bytes could ask for gigabytes. From 2^20
        // items on, the array stays empty and the unpack is skipped.
        std::vector<float> values(vector.m_NumItems < (1u << 20) ? vector.m_NumItems : 0);
        if (!values.empty())
            vector.UnpackFloats(values.data(), 1, sizeof(float));
    }

    void Unpack(const PackedIntVector& vector)
    {
        std::vector<uint32_t> values(vector.m_NumItems < (1u << 20) ? vector.m_NumItems : 0);
        if (!values.empty())
            vector.UnpackInts(values.data());
    }

    void Check(const CompressedMesh& mesh)
    {
        for (const PackedFloatVector* vector : { &mesh.m_Vertices, &mesh.m_UV, &mesh.m_Normals, &mesh.m_Tangents, &mesh.m_FloatColors })
            Unpack(*vector);
        for (const PackedIntVector* vector : { &mesh.m_Weights, &mesh.m_NormalSigns, &mesh.m_TangentSigns, &mesh.m_BoneIndices, &mesh.m_Triangles })
            Unpack(*vector);
    }

    // Each reader gets a fresh value and its own scope, so nothing left by the plain read can hide
    // a fault in the checked one.
    template<class T>
    void ReadBoth(dynamic_array<uint8_t>& bytes, TypeTree& tree)
    {
        {
            T value;
            MemoryCacheReader source(bytes);
            BinaryStreamRead reader(0, kMemDefault);
            reader.InitRead(source, 0, bytes.size());
            value.Transfer(reader);
            reader.GetCachedReader().End();
            Check(value);
        }
        {
            T value;
            MemoryCacheReader source(bytes);
            SafeBinaryRead reader;
            reader.Start(tree.Root(), 0, bytes.size(), 0, kMemDefault).InitRead(source, 0, bytes.size());
            // Opens the same root field that BuildTree wrote, since this reader follows the tree
            // by name and type. The plain reader above has no names and starts directly with
            // Transfer.
            reader.OpenField("Base", T::GetTypeString(), nullptr, true);
            value.Transfer(reader);
            reader.CloseField();
            reader.End();
            Check(value);
        }
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartObjectModel(&RegisterNothing);
    s_VertexTree = BuildTree<VertexData>();
    s_MeshTree = BuildTree<CompressedMesh>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Both types read the same bytes, so one corpus serves both and an input need not say which
    // type it is meant for.
    dynamic_array<uint8_t> bytes = CopyFuzzInput(data, size);
    ReadBoth<VertexData>(bytes, *s_VertexTree);
    ReadBoth<CompressedMesh>(bytes, *s_MeshTree);
    return 0;
}
