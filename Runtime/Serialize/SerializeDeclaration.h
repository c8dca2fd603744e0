#pragma once
// One field walk per class, run by every transfer kind. In the class:
//
//     class NamedObject : public EditorExtension
//     {
//         TRELM_DECLARE_OBJECT_CLASS(NamedObject, EditorExtension)
//         TRELM_DECLARE_SERIALIZE(NamedObject)
//         ...
//
// and in its .cpp (SerializeTransfer.h), after the walk:
//
//     template<class TransferFunction>
//     void NamedObject::Transfer(TransferFunction& transfer)
//     {
//         Super::Transfer(transfer);
//         transfer.Transfer(m_Name, "m_Name");
//     }
//     TRELM_IMPLEMENT_SERIALIZE(NamedObject)

class BinaryStreamRead;
class BinaryStreamWrite;
class PPtrRemapper;
class SafeBinaryRead;
class TypeTreeBuilder;

#define TRELM_DECLARE_SERIALIZE(ClassName) \
public: \
    template<class TransferFunction> \
    void Transfer(TransferFunction& transfer); \
    void TransferStreamWrite(BinaryStreamWrite& transfer) override; \
    void TransferStreamRead(BinaryStreamRead& transfer) override; \
    void TransferRemap(PPtrRemapper& transfer) override; \
    void TransferTypeTree(TypeTreeBuilder& transfer) override; \
    void TransferSafeRead(SafeBinaryRead& transfer) override; \
private:
