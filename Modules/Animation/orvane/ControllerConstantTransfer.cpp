// The controller blob's stored form: every record's fields in declaration order, tables as
// vectors of offset pointers, arrays as vectors, records behind an offset pointer as "data".

#include "Modules/Animation/orvane/ControllerConstant.h"

#include "Modules/Animation/orvane/BlobTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"

namespace orvane
{
using blob::TransferBlobArray;
using blob::TransferBlobTable;
using blob::TransferOffsetRecord;

namespace
{
// A neighbour list as stored: the record holds an offset pointer, so it cannot be copied as
// plain bytes like the other array elements.
struct StoredNeighborList
{
    // Owns a copy of the indices while they pass through the stream, and its size stands in for
    // m_Count of the real record.
    blob::BlobVector<uint32_t> neighbors;
    // The stored element carries the name of the blob's record, not that of this helper.
    static const char* GetTypeString() { return "MotionNeighborList"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.Transfer(neighbors, "m_NeighborArray"); }
};

// Goes through a temporary in both directions: the blob's lists are gathered into it, it is
// transferred, and when reading, new blob records are built from the result.
template<class TransferFunction>
void TransferNeighborLists(TransferFunction& transfer, Blend2dDataConstant& data)
{
    blob::BlobVector<StoredNeighborList> stored;
    const MotionNeighborList* lists = data.m_ChildNeighborListArray.Get();
    // Without a table the temporary stays empty, and an empty vector is what gets written.
    if (lists != nullptr)
    {
        // The elements are vectors themselves and must be constructed before the loop assigns to
        // them. The plain integers inside can be left uninitialized, as the copy fills them at
        // once.
        stored.items.resize_initialized(data.m_ChildNeighborListCount);
        for (uint32_t i = 0; i < data.m_ChildNeighborListCount; ++i)
        {
            const uint32_t* neighbors = lists[i].m_NeighborArray.Get();
            // A child without neighbours keeps its empty entry, so entry i of the stored vector
            // still belongs to child i.
            if (neighbors == nullptr)
                continue;
            stored.items[i].neighbors.items.resize_uninitialized(lists[i].m_Count);
            std::copy(neighbors, neighbors + lists[i].m_Count, stored.items[i].neighbors.items.begin());
        }
    }
    transfer.Transfer(stored, "m_ChildNeighborListArray");
    // Decided at compile time, so a transfer that does not read need not support fetching an
    // allocator.
    if constexpr (TransferFunction::kIsReading)
    {
        RuntimeBaseAllocator* allocator = blob::AllocatorOf(transfer);
        const size_t count = stored.items.size();
        MotionNeighborList* memory = nullptr;
        // No elements, no allocator and a failed allocation all end in the same way, with memory
        // null.
        if (count != 0 && allocator != nullptr)
            memory = static_cast<MotionNeighborList*>(allocator->Allocate(count * sizeof(MotionNeighborList), alignof(MotionNeighborList)));
        data.m_ChildNeighborListArray.Set(memory);
        // The count follows the memory and not the stream, so a null table has a count of 0 and
        // loops over the lists do not run.
        data.m_ChildNeighborListCount = memory == nullptr ? 0 : uint32_t(count);
        if (memory == nullptr)
            return;
        for (size_t i = 0; i < count; ++i)
        {
            // The allocator returns raw memory, so the record is constructed in place before its
            // pointer is set. An offset pointer depends on its own address, which is why the
            // record is not built elsewhere and copied in as bytes.
            MotionNeighborList* list = new (&memory[i]) MotionNeighborList();
            const auto& neighbors = stored.items[i].neighbors.items;
            // An empty list asks for no memory. Here and after a failed allocation the record
            // stays as constructed, and the lists after it are still read.
            auto* indices = neighbors.empty() ? nullptr : static_cast<uint32_t*>(allocator->Allocate(neighbors.size() * sizeof(uint32_t), alignof(uint32_t)));
            if (indices == nullptr)
                continue;
            std::copy(neighbors.begin(), neighbors.end(), indices);
            list->m_NeighborArray.Set(indices);
            // Set last, once the indices are in place. A list of 3 neighbours takes 12 bytes and
            // ends with a count of 3.
            list->m_Count = uint32_t(neighbors.size());
        }
    }
}
} // namespace

// The quoted names here and below are the stored names of the fields. Renaming one changes the
// stored form, so data written earlier then needs a name conversion like those at the end.
template<class TransferFunction>
void float2::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(x, "x");
    transfer.Transfer(y, "y");
}

template<class TransferFunction>
void ValueConstant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ID, "m_ID");
    transfer.Transfer(m_Type, "m_Type");
    // Counts within the default values of this parameter's type, not across the parameters, so it
    // means nothing without m_Type.
    transfer.Transfer(m_Index, "m_Index");
}

template<class TransferFunction>
void ValueArrayConstant::Transfer(TransferFunction& transfer)
{
    // The count is passed along with the array and has no stored field of its own, unlike the
    // layer counts further down.
    TransferBlobArray(transfer, m_ValueArray, m_Count, "m_ValueArray");
}

// One array with its own count for each type of value. The indices held in ValueConstant point
// into these, so the order of the elements must survive storage.
template<class TransferFunction>
void ValueArray::Transfer(TransferFunction& transfer)
{
    TransferBlobArray(transfer, m_PositionValues, m_PositionCount, "m_PositionValues");
    TransferBlobArray(transfer, m_QuaternionValues, m_QuaternionCount, "m_QuaternionValues");
    TransferBlobArray(transfer, m_ScaleValues, m_ScaleCount, "m_ScaleValues");
    TransferBlobArray(transfer, m_FloatValues, m_FloatCount, "m_FloatValues");
    TransferBlobArray(transfer, m_IntValues, m_IntCount, "m_IntValues");
    TransferBlobArray(transfer, m_BoolValues, m_BoolCount, "m_BoolValues");
}

template<class TransferFunction>
void SkeletonMaskElement::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_PathHash, "m_PathHash");
    transfer.Transfer(m_Weight, "m_Weight");
}

template<class TransferFunction>
void SkeletonMask::Transfer(TransferFunction& transfer)
{
    TransferBlobArray(transfer, m_Data, m_Count, "m_Data");
}

template<class TransferFunction>
void ConditionConstant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ConditionMode, "m_ConditionMode");
    transfer.Transfer(m_ParameterID, "m_ParameterID");
    transfer.Transfer(m_Threshold, "m_Threshold");
}

template<class TransferFunction>
void TransitionConstant::Transfer(TransferFunction& transfer)
{
    // Conditions are records reached through a table of offset pointers, hence the table call in
    // place of the array call.
    TransferBlobTable(transfer, m_ConditionConstantArray, m_ConditionConstantCount, "m_ConditionConstantArray");
    transfer.Transfer(m_DestinationState, "m_DestinationState");
    transfer.Transfer(m_FullPathID, "m_FullPathID");
    transfer.Transfer(m_NameID, "m_NameID");
    transfer.Transfer(m_UserNameID, "m_UserNameID");
    transfer.Transfer(m_TransitionDuration, "m_TransitionDuration");
    transfer.Transfer(m_TransitionOffset, "m_TransitionOffset");
    transfer.Transfer(m_ExitTime, "m_ExitTime");
    transfer.Transfer(m_HasExitTime, "m_HasExitTime");
    transfer.Transfer(m_HasFixedDuration, "m_HasFixedDuration");
    // The two flags above take a byte each and the next field is wider, so the stream is padded
    // here. Memory has the same gap: the second flag sits at offset 45 and m_InterruptionSource at
    // 48. One function serves reading and writing, so both pad at the same place.
    transfer.Align();
    transfer.Transfer(m_InterruptionSource, "m_InterruptionSource");
    transfer.Transfer(m_OrderedInterruption, "m_OrderedInterruption");
    transfer.Transfer(m_CanTransitionToSelf, "m_CanTransitionToSelf");
    // Two more single bytes end the record, so padding them lets whatever follows start aligned.
    transfer.Align();
}

template<class TransferFunction>
void SelectorTransitionConstant::Transfer(TransferFunction& transfer)
{
    // The destination comes before the conditions here, the reverse of TransitionConstant. The
    // order follows the declaration, with the destination in front of the table at offset 8.
    transfer.Transfer(m_Destination, "m_Destination");
    TransferBlobTable(transfer, m_ConditionConstantArray, m_ConditionConstantCount, "m_ConditionConstantArray");
}

template<class TransferFunction>
void SelectorStateConstant::Transfer(TransferFunction& transfer)
{
    TransferBlobTable(transfer, m_TransitionConstantArray, m_TransitionConstantCount, "m_TransitionConstantArray");
    transfer.Transfer(m_FullPathID, "m_FullPathID");
    transfer.Transfer(m_IsEntry, "m_IsEntry");
    // The single flag would otherwise leave the next record in the stream starting at an odd
    // position.
    transfer.Align();
}

template<class TransferFunction>
void Blend1dDataConstant::Transfer(TransferFunction& transfer)
{
    // The length is stored independently of the node's child count. Nothing here compares the two;
    // CheckControllerConstant reports a difference.
    TransferBlobArray(transfer, m_ChildThresholdArray, m_ChildThresholdCount, "m_ChildThresholdArray");
}

template<class TransferFunction>
void Blend2dDataConstant::Transfer(TransferFunction& transfer)
{
    TransferBlobArray(transfer, m_ChildPositionArray, m_ChildPositionCount, "m_ChildPositionArray");
    TransferBlobArray(transfer, m_ChildMagnitudeArray, m_ChildMagnitudeCount, "m_ChildMagnitudeArray");
    TransferBlobArray(transfer, m_ChildPairVectorArray, m_ChildPairVectorCount, "m_ChildPairVectorArray");
    TransferBlobArray(transfer, m_ChildPairAvgMagInvArray, m_ChildPairAvgMagInvCount, "m_ChildPairAvgMagInvArray");
    // The four arrays above hold plain elements. The neighbour lists hold offset pointers, so they
    // take the route through the temporary.
    TransferNeighborLists(transfer, *this);
}

template<class TransferFunction>
void BlendDirectDataConstant::Transfer(TransferFunction& transfer)
{
    TransferBlobArray(transfer, m_ChildParameterIDArray, m_ChildParameterIDCount, "m_ChildParameterIDArray");
    transfer.Transfer(m_Normalize, "m_Normalize");
    // Pads after the lone flag that closes the record.
    transfer.Align();
}

template<class TransferFunction>
void BlendTreeNodeConstant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_BlendType, "m_BlendType");
    transfer.Transfer(m_BlendParameterID, "m_BlendParameterID");
    transfer.Transfer(m_BlendParameterYID, "m_BlendParameterYID");
    TransferBlobArray(transfer, m_ChildIndices, m_ChildCount, "m_ChildIndices");
    // The three data records are transferred whatever m_BlendType says, so the stored layout is
    // the same for all nodes and a type that disagrees with its data is not noticed here.
    TransferOffsetRecord(transfer, m_Blend1dData, "m_Blend1dData");
    TransferOffsetRecord(transfer, m_Blend2dData, "m_Blend2dData");
    TransferOffsetRecord(transfer, m_BlendDirectData, "m_BlendDirectData");
    transfer.Transfer(m_ClipIndex, "m_ClipIndex");
    transfer.Transfer(m_Duration, "m_Duration");
    transfer.Transfer(m_CycleOffset, "m_CycleOffset");
    transfer.Transfer(m_Mirror, "m_Mirror");
    transfer.Align();
}

template<class TransferFunction>
void BlendTreeConstant::Transfer(TransferFunction& transfer)
{
    // The nodes form a flat table and refer to their children by index, so storing a tree needs no
    // recursion, and the order of the table must be kept for the indices to stay right.
    TransferBlobTable(transfer, m_NodeArray, m_NodeCount, "m_NodeArray");
}

template<class TransferFunction>
void StateConstant::Transfer(TransferFunction& transfer)
{
    TransferBlobTable(transfer, m_TransitionConstantArray, m_TransitionConstantCount, "m_TransitionConstantArray");
    // Stored under its own name and then passed again as the count of the index array, so the two
    // calls work on the same variable and belong together in this order.
    transfer.Transfer(m_SynchronizedLayerCount, "m_SynchronizedLayerCount");
    TransferBlobArray(transfer, m_BlendTreeConstantIndexArray, m_SynchronizedLayerCount, "m_BlendTreeConstantIndexArray");
    // Has its own count because trees and layers need not match in number: layers can share a
    // tree, or play nothing through index -1.
    TransferBlobTable(transfer, m_BlendTreeConstantArray, m_BlendTreeCount, "m_BlendTreeConstantArray");
    transfer.Transfer(m_FullPathID, "m_FullPathID");
    transfer.Transfer(m_PathID, "m_PathID");
    transfer.Transfer(m_NameID, "m_NameID");
    transfer.Transfer(m_TagID, "m_TagID");
    transfer.Transfer(m_SpeedParamID, "m_SpeedParamID");
    transfer.Transfer(m_MirrorParamID, "m_MirrorParamID");
    transfer.Transfer(m_CycleOffsetParamID, "m_CycleOffsetParamID");
    transfer.Transfer(m_TimeParamID, "m_TimeParamID");
    transfer.Transfer(m_Speed, "m_Speed");
    transfer.Transfer(m_CycleOffset, "m_CycleOffset");
    transfer.Transfer(m_IKOnFeet, "m_IKOnFeet");
    transfer.Transfer(m_EmptyPose, "m_EmptyPose");
    transfer.Transfer(m_Loop, "m_Loop");
    transfer.Transfer(m_Mirror, "m_Mirror");
    // The four flags fill four bytes, offsets 88 to 91 in memory, so this adds no padding as they
    // stand. It starts to matter as soon as a flag is added or removed.
    transfer.Align();
}

template<class TransferFunction>
void StateMachineConstant::Transfer(TransferFunction& transfer)
{
    TransferBlobTable(transfer, m_StateConstantArray, m_StateConstantCount, "m_StateConstantArray");
    TransferBlobTable(transfer, m_AnyStateTransitionConstantArray, m_AnyStateTransitionConstantCount, "m_AnyStateTransitionConstantArray");
    TransferBlobTable(transfer, m_SelectorStateConstantArray, m_SelectorStateConstantCount, "m_SelectorStateConstantArray");
    transfer.Transfer(m_DefaultState, "m_DefaultState");
    // The record ends in whole integers, so it needs no alignment call as the ones ending in flags
    // do.
    transfer.Transfer(m_SynchronizedLayerCount, "m_SynchronizedLayerCount");
}

template<class TransferFunction>
void LayerConstant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_StateMachineIndex, "m_StateMachineIndex");
    transfer.Transfer(m_StateMachineSynchronizedLayerIndex, "m_StateMachineSynchronizedLayerIndex");
    // Hands over the words of the mask directly, so the stored field is a fixed array named after
    // the mask, without a level for the structure around it.
    blob::TransferStaticArray(transfer, m_BodyMask.m_Words, "m_BodyMask");
    TransferOffsetRecord(transfer, m_SkeletonMask, "m_SkeletonMask");
    transfer.Transfer(m_Binding, "m_Binding");
    transfer.Transfer(m_LayerBlendingMode, "m_LayerBlendingMode");
    transfer.Transfer(m_DefaultWeight, "m_DefaultWeight");
    transfer.Transfer(m_IKPass, "m_IKPass");
    transfer.Transfer(m_SyncedLayerAffectsTiming, "m_SyncedLayerAffectsTiming");
    // Pads after the two flags, which sit at offsets 44 and 45 in memory.
    transfer.Align();
}

template<class TransferFunction>
void ControllerConstant::Transfer(TransferFunction& transfer)
{
    // Both counts are stored as fields of their own, ahead of the tables that take the same
    // variables as their counts. Moving a count behind its table would let the stored value
    // overwrite what the table call had set.
    transfer.Transfer(m_LayerCount, "m_LayerCount");
    TransferBlobTable(transfer, m_LayerArray, m_LayerCount, "m_LayerArray");
    transfer.Transfer(m_StateMachineCount, "m_StateMachineCount");
    TransferBlobTable(transfer, m_StateMachineArray, m_StateMachineCount, "m_StateMachineArray");
    TransferOffsetRecord(transfer, m_Values, "m_Values");
    TransferOffsetRecord(transfer, m_DefaultValues, "m_DefaultValues");
}

// The template bodies live in this source file, so other files can link only against versions
// instantiated here. Records reached from these five, such as states and transitions, are
// instantiated through them. One that is to be transferred on its own from elsewhere needs its own
// line.
TRELM_INSTANTIATE_TRANSFER(ValueArrayConstant)
TRELM_INSTANTIATE_TRANSFER(ValueArray)
TRELM_INSTANTIATE_TRANSFER(SkeletonMask)
TRELM_INSTANTIATE_TRANSFER(LayerConstant)
TRELM_INSTANTIATE_TRANSFER(ControllerConstant)

void RegisterControllerConstantNameConversions()
{
    // The arguments are the type, the name found in stored data and the current name, which must
    // match the string used in the Transfer method. Data that holds "m_HumanLayerCount" is thus
    // read into m_LayerCount. These calls have to run before such data is read.
    RegisterAllowNameConversion("ControllerConstant", "m_HumanLayerCount", "m_LayerCount");
    RegisterAllowNameConversion("ControllerConstant", "m_HumanLayerArray", "m_LayerArray");
    RegisterAllowNameConversion("LayerConstant", "m_StateMachineMotionSetIndex", "m_StateMachineSynchronizedLayerIndex");
    RegisterAllowNameConversion("StateConstant", "m_ID", "m_PathID");
    // Conversions are registered per type, so the same pair of names appears again for
    // StateMachineConstant.
    RegisterAllowNameConversion("StateConstant", "m_MotionSetCount", "m_SynchronizedLayerCount");
    RegisterAllowNameConversion("StateMachineConstant", "m_MotionSetCount", "m_SynchronizedLayerCount");
}
} // namespace orvane
