#pragma once
// PPtrRemapper: the transfer kind that visits every object reference of an object and hands its
// instance ID to a functor, optionally storing the answer back. Only references are visited;
// the meta flags of the fields around a reference are ORed together on a stack, so the functor
// sees whether a reference lies inside a field flagged kStrongPPtrMask. One thread, one walk.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <set>

class GenerateIDFunctor
{
public:
    // The new instance ID for instanceID (0: none), under the enclosing meta flags.
    virtual int32_t RemapInstanceID(int32_t instanceID, uint32_t metaFlags) = 0;
    virtual ~GenerateIDFunctor() {}
};

class PPtrRemapper
{
public:
    PPtrRemapper(uint32_t transferFlags, bool writeBack);

    // The kind neither reads nor writes field values (references are remapped in place).
    static constexpr bool kIsReading = false;
    static constexpr bool kIsWriting = false;

    uint32_t GetFlags() const { return m_Flags; }
    void SetGenerateIDFunctor(GenerateIDFunctor* functor) { m_Functor = functor; }
    GenerateIDFunctor* GetGenerateIDFunctor() const { return m_Functor; }
    // Whether remapped IDs are stored back into the references.
    bool IsWritingBack() const { return m_WriteBack; }

    void PushMetaFlag(uint32_t flags);
    void PopMetaFlag();
    uint32_t GetMetaFlags() const { return m_CachedMetaFlag; }

    template<class T>
    void Transfer(T& value, const char* name, uint32_t metaFlags = 0);
    template<class T>
    void Transfer(PPtr<T>& value, const char* name, uint32_t metaFlags = 0);
    // A live object pointer stored as a reference; written back as the object registered under
    // the new ID, null when there is none of class T.
    template<class T>
    void TransferObjectPointer(T*& pointer, const char* name, uint32_t metaFlags = 0);

    void SetVersion(int16_t version) { (void)version; }
    void Align() {}
    void TransferTypelessCount(const void* countAddress, const char* name, uint32_t metaFlags) { (void)countAddress; (void)name; (void)metaFlags; }
    void TransferTypelessBytes(uint32_t count, const void* bytes, uint32_t metaFlags) { (void)count; (void)bytes; (void)metaFlags; }
    template<class TStreamingInfo>
    void TransferStreamingInfo(const char* name, TStreamingInfo& info) { (void)name; (void)info; }

    // Routines of the value shapes (SerializeTraits): nothing but containers is entered.
    template<class T>
    void TransferBasicData(T& value) { (void)value; }
    template<class TString>
    void TransferStringData(TString& value) { (void)value; }
    template<class TContainer>
    void TransferSTLStyleArray(TContainer& container)
    {
        for (typename TContainer::value_type& element : container)
            Transfer(element, "data");
    }

    // Visits one reference: push metaFlags (when any), ask the functor, store the answer when
    // writing back, pop.
    void TransferPPtr(int32_t& instanceID, uint32_t metaFlags);

private:
    uint32_t m_Flags;
    uint32_t m_Reserved[3];
    GenerateIDFunctor* m_Functor;
    dynamic_array<uint32_t> m_MetaFlagStack;
    uint32_t m_CachedMetaFlag;
    bool m_WriteBack;
};

template<class T>
void PPtrRemapper::Transfer(T& value, const char* name, uint32_t metaFlags)
{
    (void)name;
    if (metaFlags != 0)
        PushMetaFlag(metaFlags);
    SerializeTraits<T>::Transfer(value, *this);
    if (metaFlags != 0)
        PopMetaFlag();
}

template<class T>
void PPtrRemapper::Transfer(PPtr<T>& value, const char* name, uint32_t metaFlags)
{
    (void)name;
    int32_t instanceID = value.GetInstanceID();
    TransferPPtr(instanceID, metaFlags);
    value.SetInstanceID(instanceID);
}

template<class T>
void PPtrRemapper::TransferObjectPointer(T*& pointer, const char* name, uint32_t metaFlags)
{
    (void)name;
    int32_t instanceID = pointer != nullptr ? pointer->GetInstanceID() : 0;
    const int32_t before = instanceID;
    TransferPPtr(instanceID, metaFlags);
    if (instanceID != before)
        pointer = static_cast<T*>(PPtrResolve::DereferenceAs(instanceID, T::GetTypeStatic()));
}

// Collects the IDs reachable through references flagged kStrongPPtrMask; see CollectReferencedIDs.
class IDCollectorFunctor : public GenerateIDFunctor
{
public:
    explicit IDCollectorFunctor(std::set<int32_t>* ids) : m_IDs(ids) {}
    int32_t RemapInstanceID(int32_t instanceID, uint32_t metaFlags) override;

    // Resolves every reference met so far and walks the objects behind them, until none is left.
    void WalkPending();

private:
    std::set<int32_t>* m_IDs;
    std::set<int32_t> m_Met;
    dynamic_array<int32_t> m_Pending { kMemTempAlloc };
};

// Adds the object and everything reachable from it through strong references to ids; objects are
// loaded when needed, so this runs where loading is allowed.
void CollectReferencedIDs(const PPtr<Object>& object, std::set<int32_t>& ids);
