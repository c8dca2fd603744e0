#pragma once
// The body of every kind's ParseManifest: the kind's array of a manifest read from a fresh parse
// of its text, one Descriptor per element. Null gives none; a value that is neither an array nor
// null is reported by the JSON reader ("Unexpected node type.") and gives none. Included by the
// kinds' .cpp files only.

#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/XR/XRSubsystemDescriptor.h"
#include "Runtime/Allocator/MemoryManager.h"

namespace XRManifestDetail
{
    // One element of a kind's array: where the reader found it.
    struct ElementNode
    {
        const JSONValue* node = nullptr;

        static const char* GetTypeString() { return "XRSubsystemDescriptor"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer) { node = transfer.GetCurrentNode(); }
    };

    template<class Descriptor>
    class KindDescriptors final : public XRJsonObject
    {
    public:
        explicit KindDescriptors(const char* key) : XRJsonObject(key), m_Descriptors(kMemVR) {}
        ~KindDescriptors() override
        {
            for (Descriptor* descriptor : m_Descriptors)
                TRELM_DELETE(descriptor, kMemVR);
        }
        uint32_t GetCount() const override { return uint32_t(m_Descriptors.size()); }
        XRSubsystemDescriptor* GetDescriptor(uint32_t index) override { return index < m_Descriptors.size() ? m_Descriptors[index] : nullptr; }

        dynamic_array<Descriptor*> m_Descriptors;
    };
}

template<class Descriptor>
XRJsonObject* ParseKindManifest(const char* text, const char* key)
{
    using namespace XRManifestDetail;
    KindDescriptors<Descriptor>* list = TRELM_NEW(KindDescriptors<Descriptor>, kMemVR)(key);
    JSONRead reader(text, 0, kMemTempAlloc);
    if (reader.HasParseError() || !reader.IsRootObject())
        return list;
    dynamic_array<ElementNode> elements(kMemTempAlloc);
    reader.Transfer(elements, key);
    const JSONValue* root = reader.GetCurrentNode();
    for (const ElementNode& element : elements)
    {
        Descriptor* descriptor = TRELM_NEW(Descriptor, kMemVR)();
        reader.SetCurrentNode(element.node);
        descriptor->Transfer(reader);
        reader.SetCurrentNode(root);
        list->m_Descriptors.push_back(descriptor);
    }
    return list;
}
