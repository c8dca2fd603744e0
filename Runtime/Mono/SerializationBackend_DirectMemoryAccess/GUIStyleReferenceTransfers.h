#pragma once
// How the binary transfer kinds store a GUI style's references (Runtime/IMGUI/GUIStyle.h), for
// the script-field rows of the style class and for writers that store styles natively: the
// stream kinds as file and path ID (which the reader maps back to an instance ID), the checked
// reader by the stored reference type, the type tree as that type's nodes, the remapper as one
// reference it may rewrite. With the value layouts the style uses (vectors, colours).

#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ResolveObjectReference.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamRead.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamWrite.h"
#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeBuilder.h"

template<>
struct GUIStyleReferenceTransfer<BinaryStreamRead>
{
    template<class Reference>
    static void Transfer(BinaryStreamRead& transfer, int32_t& instanceID, const char* name)
    {
        PPtr<Object> reference;
        transfer.Transfer(reference, name);
        instanceID = reference.GetInstanceID();
    }
};

template<>
struct GUIStyleReferenceTransfer<BinaryStreamWrite>
{
    template<class Reference>
    static void Transfer(BinaryStreamWrite& transfer, int32_t& instanceID, const char* name)
    {
        PPtr<Object> reference(instanceID);
        transfer.Transfer(reference, name);
    }
};

// An absent reference keeps the value: the default style's none.
template<>
struct GUIStyleReferenceTransfer<SafeBinaryRead>
{
    template<class Reference>
    static void Transfer(SafeBinaryRead& transfer, int32_t& instanceID, const char* name)
    {
        transfer.TransferPPtrField(name, Reference::kTypeName, instanceID);
    }
};

template<>
struct GUIStyleReferenceTransfer<TypeTreeBuilder>
{
    template<class Reference>
    static void Transfer(TypeTreeBuilder& transfer, int32_t& instanceID, const char* name)
    {
        (void)instanceID;
        DescribeReferenceNode(transfer, name, Reference::kTypeName, 0);
    }
};

// Handed to the remapper, which stores its answer only when it writes back.
template<>
struct GUIStyleReferenceTransfer<PPtrRemapper>
{
    template<class Reference>
    static void Transfer(PPtrRemapper& transfer, int32_t& instanceID, const char* name)
    {
        (void)name;
        transfer.TransferPPtr(instanceID, 0);
    }
};
