#pragma once
// JSONRead: the transfer kind that reads fields from JSON text. Each field operation looks its
// member up by name in the JSON object that is current and converts it into the native value;
// members that are absent leave their fields as they are, so a partial text updates only what
// it names. Structures read their members from the nested object, arrays from JSON arrays.
//
//     JSONRead reader(text, 0, kMemTempAlloc);
//     if (reader.HasParseError() || !reader.IsRootObject()) ...
//     value.Transfer(reader);              // or reader.Transfer(value, "name")
//
// Conversions: numbers, strings, booleans and null convert into every scalar by fixed rules
// (integers by RapidJSON's exact-integer marks, others truncated toward zero and clamped to
// 0..4294967295; strings through StringToInt; see JSONRead.cpp); 64-bit fields keep their value
// for null, booleans, objects and arrays; under meta flag 0x1000000 they read only a string of
// exactly 16 hexadecimal digits (the bytes in memory order, as JSONWrite writes them).
//
// Numbers read as the correctly rounded double of their digits, so every double the writer
// writes reads back bit-equal.
//
// The text is outside input: it is parsed without recursion, nesting deeper than
// kMaxNestingDepth is refused as a parse error, NaN and the infinities are accepted, text that
// is not UTF-8 is refused (ill-formed bytes, and a surrogate escape of either half without its
// partner), and a text that does not parse gives a reader whose fields find nothing. One
// thread, one text.

#include "Modules/JSONSerialize/Public/JSONSerializeTraits.h"
#include "Modules/JSONSerialize/Public/JSONValueFwd.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/StringFwd.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class ConstantString;
struct JSONReadDocument;

class JSONRead
{
public:
    static constexpr bool kIsReading = true;
    static constexpr bool kIsWriting = false;
    static constexpr unsigned kMaxNestingDepth = 512;

    // Parses the NUL-terminated UTF-8 text. In place: string values point into text, which the
    // reader modifies and which must outlive it. Options: 2 skips fields whose meta flags hold
    // 0x80000; 1 reads object references as persistent file and local IDs; 0x80 is read by the
    // script serialization callbacks. label: for allocations made for the caller.
    JSONRead(char* text, uint32_t options, MemLabelId label, bool parseInPlace);
    // Parses a read-only text.
    JSONRead(const char* text, uint32_t options, MemLabelId label);
    ~JSONRead();
    JSONRead(const JSONRead&) = delete;
    JSONRead& operator=(const JSONRead&) = delete;

    uint32_t GetFlags() const { return m_Options; }
    MemLabelId GetMemoryLabel() const { return m_Label; }

    // --- Parse outcome ---------------------------------------------------------------------------
    bool HasParseError() const;
    // RapidJSON's error code (0 without an error) and the byte offset it was found at.
    int GetParseErrorCode() const;
    size_t GetParseErrorOffset() const;
    // The English text of the error ("" without one).
    const char* GetParseErrorMessage() const;
    bool IsRootObject() const;

    // --- Field operations (the transfer protocol) ----------------------------------------------
    template<class T>
    void Transfer(T& value, const char* name, uint32_t metaFlags = 0);
    // "m_FileID" is the instance ID ("m_PathID" read and ignored); with option 1 both are a
    // persistent file index and local ID, turned into the instance ID by the persistent manager.
    template<class T>
    void Transfer(PPtr<T>& value, const char* name, uint32_t metaFlags = 0);
    // The current value read as a reference ({"m_FileID", "m_PathID"}, by the options' rule);
    // instanceID is kept where the members are absent. For array elements of references.
    void TransferPPtrValue(int32_t& instanceID) { ReadPPtr(instanceID); }
    // Stores the version the code declares; reading never consults it (see GetDataVersion).
    void SetVersion(int version) { m_DeclaredVersion = version; }
    void Align() {}
    // The member "serializedVersion" of the value being read, by the signed 32-bit rule; 1 when
    // it is absent. Looked up once per value.
    int GetDataVersion();
    // Whether the last field operation found its member.
    bool DidReadLastField() const { return m_DidReadLastField; }

    // The bodies SerializeTraits run: they convert the current value.
    void TransferBasicData(bool& value);
    void TransferBasicData(char& value);
    void TransferBasicData(int8_t& value);
    void TransferBasicData(uint8_t& value);
    void TransferBasicData(int16_t& value);
    void TransferBasicData(uint16_t& value);
    void TransferBasicData(int32_t& value);
    void TransferBasicData(uint32_t& value);
    void TransferBasicData(int64_t& value);
    void TransferBasicData(uint64_t& value);
    void TransferBasicData(float& value);
    void TransferBasicData(double& value);
    void TransferStringData(core::string& value);
    void TransferStringData(ConstantString& value);
    // null empties the array; an array sets the count and reads each element; anything else
    // logs "Unexpected node type." and leaves the array as it was, as does refused storage.
    template<class TContainer>
    void TransferSTLStyleArray(TContainer& container);
    // A map keyed by strings, read from member name: a JSON object (each member an entry, a
    // later duplicate replacing an earlier one; only with acceptObject), an array of {"first":
    // key, "second": value} objects (the first occurrence of a key wins; a missing "first" is the
    // empty key, a missing "second" a fresh value; an element that is no object has neither),
    // or null, which empties the map. Another kind logs "Unexpected node type." and keeps it.
    // Either form empties the map before its entries are read.
    template<class Map>
    void TransferKeyedMap(Map& map, const char* name, bool acceptObject);

    // --- Building blocks ------------------------------------------------------------------------
    // Pushes {no version yet, flags | the flags of the entry below}.
    void PushMetaFlag(uint32_t flags);
    void PopMetaFlag();
    uint32_t GetMetaFlags() const { return m_MetaFlags.back().flags; }

    // The member name of node (an object), else the first former name registered for
    // (typeName, name) that node holds; null when none.
    const JSONValue* FindField(const char* typeName, const JSONValue* node, const char* name) const;
    // The value of node's first member of exactly that name; null when there is none or node is
    // not an object.
    static const JSONValue* GetChild(const JSONValue* node, const char* name);

    const JSONValue* GetCurrentNode() const { return m_CurrentNode; }
    void SetCurrentNode(const JSONValue* node) { m_CurrentNode = node; }
    const char* GetCurrentTypeName() const { return m_CurrentTypeName; }
    void SetCurrentTypeName(const char* typeName) { m_CurrentTypeName = typeName; }
    // The script-object reader's managed-reference context; null otherwise.
    void* GetUserContext() const { return m_UserContext; }
    void SetUserContext(void* context) { m_UserContext = context; }
    // True the first time a reference was refused for a field of this class in this read: the
    // refusal is logged once per field class.
    bool FirstRefusalFor(const void* fieldClass);

private:
    struct MetaFlagEntry
    {
        int32_t dataVersion;  // -1: not looked up yet
        uint32_t flags;
    };
    struct Field
    {
        const JSONValue* node;
        const char* typeName;
    };
    void Parse(char* text, bool inPlace);
    // False (nothing changed) when the field is skipped or its member is absent; else the
    // member becomes current under typeName, with the meta flags pushed.
    bool BeginField(Field& field, const char* name, uint32_t metaFlags, const char* typeName);
    // Marks the field read, pops the meta flags and restores the node and type name.
    void EndField(Field& field);
    // The element count of the current array (0 for null); false, logged, for any other kind.
    bool BeginArray(size_t& count);
    // Element index of array becomes current under typeName.
    void SelectElement(const JSONValue* array, size_t index, const char* typeName);
    enum class MapForm
    {
        kRefused,
        kNull,
        kObject,
        kArray,
    };
    // The current node's map form and entry count; kRefused (logged) for any other kind.
    MapForm BeginKeyedMap(bool acceptObject, size_t& count);
    // Entry index of map: its key read into key, its value made current; false when it has none.
    bool SelectKeyedMapEntry(const JSONValue* map, MapForm form, size_t index, core::string& key);
    void ReadPPtr(int32_t& instanceID);

    uint32_t m_Options;
    MemLabelId m_Label;
    void* m_UserContext;
    int32_t m_DeclaredVersion;
    const char* m_CurrentTypeName;
    bool m_DidReadLastField;
    const JSONValue* m_CurrentNode;
    dynamic_array<MetaFlagEntry> m_MetaFlags;
    JSONReadDocument* m_Document;
    dynamic_array<const void*> m_RefusedFieldClasses;
};

template<class T>
void JSONRead::Transfer(T& value, const char* name, uint32_t metaFlags)
{
    Field field;
    if (!BeginField(field, name, metaFlags, JSONSerializeTraits<T>::GetTypeString()))
        return;
    JSONSerializeTraits<T>::Transfer(value, *this);
    EndField(field);
}

template<class T>
void JSONRead::Transfer(PPtr<T>& value, const char* name, uint32_t metaFlags)
{
    Field field;
    if (!BeginField(field, name, metaFlags, "PPtr<$>"))
        return;
    int32_t instanceID = value.GetInstanceID();
    ReadPPtr(instanceID);
    value.SetInstanceID(instanceID);
    EndField(field);
}

template<class Map>
void JSONRead::TransferKeyedMap(Map& map, const char* name, bool acceptObject)
{
    typedef typename Map::mapped_type Value;
    Field field;
    if (!BeginField(field, name, 0, "map"))
        return;
    size_t count = 0;
    const MapForm form = BeginKeyedMap(acceptObject, count);
    if (form != MapForm::kRefused)
    {
        map.clear();
        const JSONValue* node = m_CurrentNode;
        const char* valueType = JSONSerializeTraits<Value>::GetTypeString();
        for (size_t i = 0; i < count; ++i)
        {
            typename Map::key_type key(m_Label);
            Value value{};
            if (SelectKeyedMapEntry(node, form, i, key))
            {
                m_CurrentTypeName = valueType;
                PushMetaFlag(0);
                JSONSerializeTraits<Value>::Transfer(value, *this);
                PopMetaFlag();
            }
            m_CurrentNode = node;
            if (form == MapForm::kObject)
                map.insert_or_assign(std::move(key), std::move(value));
            else
                map.emplace(std::move(key), std::move(value));
        }
    }
    EndField(field);
}

template<class TContainer>
void JSONRead::TransferSTLStyleArray(TContainer& container)
{
    typedef typename TContainer::value_type Element;
    size_t count = 0;
    if (!BeginArray(count))
        return;
    // Elements the resize adds start as the form's new element (zeros unless it says otherwise).
    if constexpr (requires { JSONSerializeTraits<Element>::NewArrayElement(); })
        container.resize_initialized(count, JSONSerializeTraits<Element>::NewArrayElement());
    else
        container.resize_initialized(count);
    // Storage the memory manager refused (reported there) leaves the array as it was.
    if (container.size() != count)
        return;
    const JSONValue* array = m_CurrentNode;
    const char* typeName = m_CurrentTypeName;
    const char* elementType = JSONSerializeTraits<Element>::GetTypeString();
    for (size_t i = 0; i < count; ++i)
    {
        // Each element is a value of its own: the array's flags, its own data version.
        SelectElement(array, i, elementType);
        PushMetaFlag(0);
        JSONSerializeTraits<Element>::Transfer(container[i], *this);
        PopMetaFlag();
    }
    m_CurrentNode = array;
    m_CurrentTypeName = typeName;
}
