/*
 * Walks the object's references and registers its class with an attribute listing former class
 * IDs. Transfer sets the stored order, base fields first, and the attribute has to be on the
 * record before RegisterType receives it.
 */
#include "TestSupport/ObjectModel/SerializeTestTypes.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Serialize/ReplacedClassMap.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "TestSupport/Core/TestClassIDs.h"

TRELM_IMPLEMENT_OBJECT_CLASS(TestReferencingObject)

template<class TransferFunction>
void TestReferencingObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // 0x41 includes the 0x40 that m_List gets from kStrongPPtrMask; m_Weak passes no flags.
    transfer.Transfer(m_Strong, "m_Strong", 0x41);
    transfer.Transfer(m_Weak, "m_Weak");
    transfer.Transfer(m_List, "m_List", kStrongPPtrMask);
    transfer.Transfer(m_Count, "m_Count");
}
TRELM_IMPLEMENT_SERIALIZE(TestReferencingObject)

namespace
{
    // The serialized-file tests read these class IDs as TestReferencingObject.
    const int32_t kReplacedClassIDs[] = { 2, 90298, 90299 };
    const TypeAttribute kReferencingObjectAttributes[] = { { &kFormerClassIDsAttribute, kReplacedClassIDs } };
}

void RegisterSerializeTestTypes()
{
    TypeRegistration registration = MakeObjectTypeRegistration<TestReferencingObject>("TestReferencingObject", "", "Tests", TestClassIDs::kSerialize + 1);
    // The record only points at the array, which has static storage and so outlives the
    // registration; the count must match its one entry.
    registration.record.attributes = kReferencingObjectAttributes;
    registration.record.attributeCount = 1;
    GetTypeManager().RegisterType(registration);
}
