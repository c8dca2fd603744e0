#pragma once
// JSONWrite: the transfer kind that writes fields as JSON. Every field operation appends one
// member, named after the field, to the JSON object that is current; structures become nested
// objects, arrays JSON arrays (their elements named "data", a name arrays ignore), and
// OutputToString turns the document into text, compact or pretty (four spaces).
//
//     JSONWrite writer(0);
//     value.Transfer(writer);               // or writer.Transfer(value, "name")
//     core::string text(kMemTempAlloc);
//     writer.OutputToString(text, false);
//
// Engine payloads open named nested objects explicitly with BeginNode / EndNode (the "group"
// stack of older notes: BeginGroup / EndGroup).
//
// Text rules: strings as their UTF-8 bytes with JSON escapes; integers in decimal; doubles in
// the shortest form that reads back to the same double, a zero of either sign as 0.0. NaN and
// the infinities are written as the bare tokens NaN, Infinity and -Infinity: not strict JSON,
// a deliberate choice so such values survive a round trip through JSONRead; strict peers
// refuse them.
//
// Memory: the temporary label throughout. One thread from construction to destruction.

#include "Modules/JSONSerialize/Public/JSONSerializeTraits.h"
#include "Modules/JSONSerialize/Public/JSONValueFwd.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/StringFwd.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class ConstantString;
class ManagedReferencesRegistry;
struct JSONWriteDocument;

class JSONWrite
{
public:
    static constexpr bool kIsReading = false;
    static constexpr bool kIsWriting = true;

    // Options: 1 writes object references as persistent file and local IDs (else the instance
    // ID and 0); 2 leaves out fields whose meta flags hold 0x80000; 0x80 is read by the script
    // serialization callbacks. The JSON utility passes 0x4000, every other writer 0.
    explicit JSONWrite(uint32_t options);
    ~JSONWrite();
    JSONWrite(const JSONWrite&) = delete;
    JSONWrite& operator=(const JSONWrite&) = delete;

    uint32_t GetFlags() const { return m_Options; }

    // --- Field operations (the transfer protocol) ----------------------------------------------
    template<class T>
    void Transfer(T& value, const char* name, uint32_t metaFlags = 0);
    // {"m_FileID": instance ID or file ID, "m_PathID": 0 or local ID} (option 1).
    template<class T>
    void Transfer(PPtr<T>& value, const char* name, uint32_t metaFlags = 0);
    // Appends "serializedVersion" with the decimal text of version (a JSON string) to the
    // current object.
    void SetVersion(int version);
    void Align() {}

    // The bodies SerializeTraits run: they set the current value.
    void TransferBasicData(bool& value);
    void TransferBasicData(char& value);
    void TransferBasicData(int8_t& value);
    // With meta flag 0x100: true or false.
    void TransferBasicData(uint8_t& value);
    void TransferBasicData(int16_t& value);
    void TransferBasicData(uint16_t& value);
    void TransferBasicData(int32_t& value);
    void TransferBasicData(uint32_t& value);
    // With meta flag 0x1000000: 16 lower-case hex digits of the bytes in memory order.
    void TransferBasicData(int64_t& value);
    void TransferBasicData(uint64_t& value);
    void TransferBasicData(float& value);
    void TransferBasicData(double& value);
    // The characters up to the first NUL.
    void TransferStringData(core::string& value);
    void TransferStringData(ConstantString& value);
    template<class TContainer>
    void TransferSTLStyleArray(TContainer& container);

    // --- Building blocks ------------------------------------------------------------------------
    // Pushes flags | the flags of the entry below; the field operations push and pop their own.
    void PushMetaFlag(uint32_t flags);
    void PopMetaFlag();
    // The flags in force for the value being written.
    uint32_t GetMetaFlags() const { return m_MetaFlags.back(); }

    // Attaches value under parent and leaves value null: a new last member named by a copy of
    // name when parent is an object, a new last element (name ignored) when it is an array;
    // any other parent logs "Unexpected node type." and the value is dropped.
    void AppendValue(JSONValue& parent, const char* name, JSONValue& value);
    // The current value becomes a string holding a copy of text up to its first NUL (text may
    // be a piece of the current value).
    void SetStringValue(const char* text);
    // The current value becomes an empty array.
    void SetArrayValue();

    // A named nested object: BeginNode pushes a frame whose empty object becomes current;
    // EndNode attaches it under its name (empty when null) to the frame below, or the root,
    // and makes that current. Frames still open are not part of the output.
    void BeginNode(const char* name);
    void EndNode();

    // The root object's member count, and whether it holds a member of that name.
    size_t GetRootMemberCount() const;
    bool HasRootMember(const char* name) const;
    // Copies of source's root members appended to the current node: as members of its own
    // when name is null or empty, else as one object member under name. Nothing when source's
    // root is empty.
    void AppendRootMembersOf(const JSONWrite& source, const char* name);

    // The value the next field is appended to. Script-field writers set it; null stops the
    // field being written appends.
    JSONValue* GetCurrentNode() const { return m_CurrentNode; }
    void SetCurrentNode(JSONValue* node) { m_CurrentNode = node; }

    // The managed-reference registry of the script object being written; set for one call by
    // the script-object writer, null otherwise.
    ManagedReferencesRegistry* GetManagedReferencesRegistry() const { return m_ManagedReferences; }
    void SetManagedReferencesRegistry(ManagedReferencesRegistry* registry) { m_ManagedReferences = registry; }

    // Replaces target's text (keeping its label) with the document: compact, or pretty with
    // four-space indents. The document is unchanged, so repeated calls give the same text.
    void OutputToString(core::string& target, bool pretty) const;

private:
    struct Field
    {
        JSONValueStorage local;
        JSONValue* parent;
    };
    // False when the field is skipped (meta flag 0x80000 under option 2); else pushes the meta
    // flags and makes a fresh object in field.local current.
    bool BeginField(Field& field, uint32_t metaFlags);
    // Appends field.local to the remembered node under name, pops the meta flags and makes the
    // remembered node current again.
    void EndField(Field& field, const char* name);
    void WritePPtr(int32_t instanceID);
    void WriteHex64(const void* bytes);

    uint32_t m_Options;
    ManagedReferencesRegistry* m_ManagedReferences;
    dynamic_array<uint32_t> m_MetaFlags;
    JSONValue* m_CurrentNode;
    JSONWriteDocument* m_Document;  // the RapidJSON document and the node frames
};

template<class T>
void JSONWrite::Transfer(T& value, const char* name, uint32_t metaFlags)
{
    Field field;
    if (!BeginField(field, metaFlags))
        return;
    JSONSerializeTraits<T>::Transfer(value, *this);
    EndField(field, name);
}

template<class T>
void JSONWrite::Transfer(PPtr<T>& value, const char* name, uint32_t metaFlags)
{
    Field field;
    if (!BeginField(field, metaFlags))
        return;
    WritePPtr(value.GetInstanceID());
    EndField(field, name);
}

template<class TContainer>
void JSONWrite::TransferSTLStyleArray(TContainer& container)
{
    SetArrayValue();
    for (auto& element : container)
        Transfer(element, "data");
}
