#pragma once
// The two flag words of every transfer: the transfer flags, given by whoever starts a walk, and
// the meta flags of each field. Bits not listed travel into the type tree without effect here.

#include <cstdint>

// Transfer flags.
enum TransferInstructionFlags : uint32_t
{
    kNoTransferInstructionFlags = 0,
    // Type-tree build: nodes flagged kDebugPropertyMask get index -1.
    kIgnoreDebugPropertiesForIndex = 0x20,
    // Script-field transfers skip the serialization callbacks (the cloner's remap sets it).
    kDontInvokeSerializationCallbacks = 0x80,
    // The stored bytes have the other byte order.
    kSwapEndianess = 0x200,
    // Copying one live object onto another: components leave out "m_GameObject".
    kIsCopyingObject = 0x4000,
    // Read by the persistent manager, maybe on a loading thread: object pointers resolve to
    // registered or preallocated queued objects and never load or integrate anything.
    kThreadedSerialization = 0x800000,
    // Shader name maps leave their shader list out unless they preload shaders.
    kLeaveOutShaderList = 0x2000000,
    // The same bit: compressed animation clips store no compressed rotation curves.
    kOmitCompressedAnimationCurves = 0x2000000,
};

// Meta flags of a field.
enum TransferMetaFlags : uint32_t
{
    kNoTransferFlags = 0,
    // The reference is followed when collecting referenced objects.
    kStrongPPtrMask = 0x40,
    // JSON: the integer is a boolean.
    kTreatIntegerValueAsBoolean = 0x100,
    kDebugPropertyMask = 0x1000,
    // The stream is aligned to 4 after this field.
    kAlignBytesFlag = 0x4000,
    // Some field below this node is followed by alignment.
    kAnyChildUsesAlignBytesFlag = 0x8000,
    // JSON: left out when the writer's or reader's option 2 is set.
    kIgnoreInJSONWithOption2 = 0x80000,
    // JSON: a 64-bit integer as hexadecimal text.
    kTransferHex64 = 0x1000000,
};
