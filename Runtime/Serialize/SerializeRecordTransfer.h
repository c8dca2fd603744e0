#pragma once
// For the .cpp of plain records (not objects) that other files transfer as fields: their field
// walk instantiated for every transfer kind.

#include "Runtime/Serialize/SerializeTransfer.h"

#define TRELM_INSTANTIATE_TRANSFER(Record) \
    template void Record::Transfer<BinaryStreamWrite>(BinaryStreamWrite&); \
    template void Record::Transfer<BinaryStreamRead>(BinaryStreamRead&); \
    template void Record::Transfer<PPtrRemapper>(PPtrRemapper&); \
    template void Record::Transfer<TypeTreeBuilder>(TypeTreeBuilder&); \
    template void Record::Transfer<SafeBinaryRead>(SafeBinaryRead&);
