// The controller memory's stored form: per state machine its record with the synchronized layer
// weights, the layer weights and the parameter values. The counts travel as the lengths of the
// vectors; the updated flag is not stored (a read record starts at 0).

#include "Modules/Animation/orvane/ControllerMemory.h"

#include "Modules/Animation/orvane/BlobTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"

namespace orvane
{
// Reading and writing share this one body, so the order of the calls fixes the order of the stored
// fields, and a field added to the record but not here would be lost on a round trip.
template<class TransferFunction>
void StateMachineMemory::Transfer(TransferFunction& transfer)
{
    // Stored in its own right and also handed to the array call that follows, unlike the layer and
    // state machine counts, which appear only as arguments of theirs.
    transfer.Transfer(m_SynchronizedLayerCount, "m_SynchronizedLayerCount");
    blob::TransferBlobArray(transfer, m_SynchronizedLayerAutoWeightArray, m_SynchronizedLayerCount, "m_SynchronizedLayerAutoWeightArray");
    transfer.Transfer(m_CurrentStateIndex, "m_CurrentStateIndex");
    transfer.Transfer(m_NextStateIndex, "m_NextStateIndex");
    transfer.Transfer(m_PreviousStateIndex, "m_PreviousStateIndex");
    transfer.Transfer(m_InterruptedStateIndex, "m_InterruptedStateIndex");
    // This index and the source below it name the transition by position, not by pointer, so a
    // stored record makes sense only with a controller constant whose lists have the same order.
    transfer.Transfer(m_TransitionIndex, "m_TransitionIndex");
    transfer.Transfer(m_TransitionSourceIndex, "m_TransitionSourceIndex");
    transfer.Transfer(m_StateMachineMessages, "m_StateMachineMessages");
    transfer.Transfer(m_CurrentStateTime, "m_CurrentStateTime");
    transfer.Transfer(m_NextStateTime, "m_NextStateTime");
    transfer.Transfer(m_InterruptedStateTime, "m_InterruptedStateTime");
    transfer.Transfer(m_PreviousStateTime, "m_PreviousStateTime");
    transfer.Transfer(m_CurrentStateDuration, "m_CurrentStateDuration");
    transfer.Transfer(m_NextStateDuration, "m_NextStateDuration");
    transfer.Transfer(m_NextStateRawDuration, "m_NextStateRawDuration");
    transfer.Transfer(m_PreviousStateDuration, "m_PreviousStateDuration");
    transfer.Transfer(m_InterruptedStateDuration, "m_InterruptedStateDuration");
    transfer.Transfer(m_CurrentStateSpeed, "m_CurrentStateSpeed");
    transfer.Transfer(m_NextStateSpeed, "m_NextStateSpeed");
    transfer.Transfer(m_PreviousStateSpeed, "m_PreviousStateSpeed");
    transfer.Transfer(m_InterruptedStateSpeed, "m_InterruptedStateSpeed");
    transfer.Transfer(m_TransitionStartTime, "m_TransitionStartTime");
    transfer.Transfer(m_TransitionTime, "m_TransitionTime");
    transfer.Transfer(m_TransitionDuration, "m_TransitionDuration");
    transfer.Transfer(m_TransitionOffset, "m_TransitionOffset");
    transfer.Transfer(m_InterruptedPoseHeld, "m_InterruptedPoseHeld");
    transfer.Transfer(m_InTransition, "m_InTransition");
    transfer.Transfer(m_RequestedTransition, "m_RequestedTransition");
    transfer.Transfer(m_PendingStartTime, "m_PendingStartTime");
    transfer.Transfer(m_FixedDuration, "m_FixedDuration");
    transfer.Transfer(m_ResetMixers, "m_ResetMixers");
    transfer.Transfer(m_NeedsSetup, "m_NeedsSetup");
    // Pads the stream after the flags, so that whatever follows this record starts at an aligned
    // position.
    transfer.Align();
}

template<class TransferFunction>
void ControllerMemory::Transfer(TransferFunction& transfer)
{
    // Passes the machine count by reference to the table, whose entries are stored through
    // StateMachineMemory's own Transfer.
    blob::TransferBlobTable(transfer, m_StateMachineMemory, m_StateMachineCount, "m_StateMachineMemory");
    blob::TransferBlobArray(transfer, m_LayerWeights, m_LayerCount, "m_LayerWeights");
    blob::TransferOffsetRecord(transfer, m_Values, "m_Values");
}

// The template bodies are defined here and not in the header, so each record needs its line here
// for other files to link against its Transfer.
TRELM_INSTANTIATE_TRANSFER(StateMachineMemory)
TRELM_INSTANTIATE_TRANSFER(ControllerMemory)
} // namespace orvane
