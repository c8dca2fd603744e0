#pragma once
// For the .cpp of a class with TRELM_DECLARE_SERIALIZE: every transfer kind, and the macro that
// makes each of the class's visitor entries run its one field walk. The walk is instantiated
// for every kind here, so derived classes in other files can call it as Super::Transfer.

#include "Runtime/Serialize/SerializeDeclaration.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamRead.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamWrite.h"
#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TransferFlags.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeBuilder.h"

#define TRELM_IMPLEMENT_SERIALIZE(ClassName) \
    template void ClassName::Transfer<BinaryStreamWrite>(BinaryStreamWrite&); \
    template void ClassName::Transfer<BinaryStreamRead>(BinaryStreamRead&); \
    template void ClassName::Transfer<PPtrRemapper>(PPtrRemapper&); \
    template void ClassName::Transfer<TypeTreeBuilder>(TypeTreeBuilder&); \
    template void ClassName::Transfer<SafeBinaryRead>(SafeBinaryRead&); \
    void ClassName::TransferStreamWrite(BinaryStreamWrite& transfer) { Transfer(transfer); } \
    void ClassName::TransferStreamRead(BinaryStreamRead& transfer) { Transfer(transfer); } \
    void ClassName::TransferRemap(PPtrRemapper& transfer) { Transfer(transfer); } \
    void ClassName::TransferTypeTree(TypeTreeBuilder& transfer) { Transfer(transfer); } \
    void ClassName::TransferSafeRead(SafeBinaryRead& transfer) { Transfer(transfer); }
