/*
 * Builds a RapidJSON document from transferred fields and prints it as text. One pointer to the
 * current value drives it: a field puts a fresh value on its caller's stack and makes it current,
 * the type's code fills it, and the end of the field moves it into the value that was current
 * before. Named nodes work alike, but live in pooled heap frames so they can stay open across
 * calls. A stack of meta flags runs beside the fields and lets nested values inherit flags. Begin
 * and end calls must pair up, innermost first.
 */
#include "Modules/JSONSerialize/Public/JSONWrite.h"

#include "Modules/JSONSerialize/Public/JSONDocument.h"
#include "Modules/JSONSerialize/Public/JSONTextWriter.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferFunctions/TransferFlags.h"
#include "Runtime/Utilities/Word.h"

#include <cstdio>
#include <cstring>

#define TRELM_LOG_SOURCE "Modules/JSONSerialize/Public/JSONWrite"

namespace
{
    // Logged in place of the real source line, so edits to this file do not change the reported
    // number; a test expects this value.
    const int kWriteLineUnexpectedNodeType = 36;
    // Room for the frame pointers, not a depth limit: a 65th open node makes the array grow.
    const size_t kReservedFrames = 64;
    // PPtr members: the meta flags of a reference's two fields.
    const uint32_t kPPtrMemberMetaFlags = 0x800001;

    // The name is copied because it is needed again in EndNode, when the caller's text may be
    // gone.
    struct NodeFrame
    {
        JSONValue value;
        core::string name { kMemTempAlloc };
    };
}

// The document and the node frames. Frames are allocated once and reused, so a value pointer
// into an open frame stays valid while deeper frames come and go.
struct JSONWriteDocument
{
    // Must be declared before the document, whose initializer takes its address and which must be
    // destroyed before it.
    JSONAllocator allocator;
    JSONDocument document { &allocator, 1024, &allocator };
    // Entries below openFrames are open, outermost first; the rest are closed frames waiting for
    // reuse. Growing the array moves the pointers, not the frames.
    dynamic_array<NodeFrame*> frames { kMemTempAlloc };
    size_t openFrames = 0;
};

JSONWrite::JSONWrite(uint32_t options)
    : m_Options(options)
    , m_ManagedReferences(nullptr)
    , m_MetaFlags(kMemTempAlloc)
    , m_CurrentNode(nullptr)
    , m_Document(TRELM_NEW(JSONWriteDocument, kMemTempAlloc)())
{
    m_Document->frames.reserve(kReservedFrames);
    m_MetaFlags.reserve(64);
    // The bottom entry gives GetMetaFlags and PushMetaFlag something to read outside any field.
    m_MetaFlags.push_back(0);
    m_Document->document.SetObject();
    m_CurrentNode = &m_Document->document;
}

// Frames, open or closed, are owned by pointer and need deleting one by one, before the struct
// that lists them.
JSONWrite::~JSONWrite()
{
    for (NodeFrame* frame : m_Document->frames)
        TRELM_DELETE(frame, kMemTempAlloc);
    TRELM_DELETE(m_Document, kMemTempAlloc);
}

bool JSONWrite::BeginField(Field& field, uint32_t metaFlags)
{
    // Tested before anything is pushed, so a skipped field leaves nothing to undo and its caller
    // returns without EndField. The field's own flags decide, not inherited ones.
    if ((metaFlags & kIgnoreInJSONWithOption2) != 0 && (m_Options & 2) != 0)
        return false;
    PushMetaFlag(metaFlags);
    field.parent = m_CurrentNode;
    // Starts as an object so that a structure can add members at once; scalar, string and array
    // bodies replace it.
    m_CurrentNode = new (field.local.bytes) JSONValue(rapidjson::kObjectType);
    return true;
}

void JSONWrite::EndField(Field& field, const char* name)
{
    JSONValue& local = ValueIn(field.local);
    // The current node is null here when the field's own code cleared it; the value is then
    // dropped.
    if (m_CurrentNode != nullptr && field.parent != nullptr)
        AppendValue(*field.parent, name, local);
    // Built by placement new in raw storage, so no destructor runs by itself.
    local.~JSONValue();
    PopMetaFlag();
    // Restored even after a cleared node, so the next sibling field is written as usual.
    m_CurrentNode = field.parent;
}

void JSONWrite::PushMetaFlag(uint32_t flags)
{
    // A child passing 0 under a parent with 0x100 gets 0 | 0x100, so the parent's flag still holds
    // for it.
    m_MetaFlags.push_back(flags | m_MetaFlags.back());
}

void JSONWrite::PopMetaFlag()
{
    m_MetaFlags.pop_back();
}

void JSONWrite::AppendValue(JSONValue& parent, const char* name, JSONValue& value)
{
    JSONAllocator& allocator = m_Document->allocator;
    if (parent.IsObject())
    {
        JSONValue key(name != nullptr ? name : "", allocator);
        // AddMember moves key and value, leaving value null, and does not look for an equal name:
        // appending "bins" twice gives two members.
        parent.AddMember(key, value, allocator);
    }
    else if (parent.IsArray())
        parent.PushBack(value, allocator);
    else
    {
        TRELM_ERROR_AT_LINE(kWriteLineUnexpectedNodeType, 0, "Unexpected node type.");
        // Leaves value in the same state as a successful append does.
        value.SetNull();
    }
}

size_t JSONWrite::GetRootMemberCount() const
{
    return m_Document->document.MemberCount();
}

bool JSONWrite::HasRootMember(const char* name) const
{
    return m_Document->document.HasMember(name);
}

void JSONWrite::AppendRootMembersOf(const JSONWrite& source, const char* name)
{
    const JSONDocument& from = source.m_Document->document;
    if (from.MemberCount() == 0 || m_CurrentNode == nullptr)
        return;
    JSONAllocator& allocator = m_Document->allocator;
    if (name != nullptr && name[0] != '\0')
    {
        // A deep copy into this writer's allocator, so the result does not depend on how long
        // source lives.
        JSONValue copy(from, allocator);
        AppendValue(*m_CurrentNode, name, copy);
        return;
    }
    for (auto member = from.MemberBegin(); member != from.MemberEnd(); ++member)
    {
        JSONValue copy(member->value, allocator);
        AppendValue(*m_CurrentNode, member->name.GetString(), copy);
    }
}

void JSONWrite::SetStringValue(const char* text)
{
    // Copied before the old value goes: text may be a piece of it.
    JSONValue copy(text, rapidjson::SizeType(strlen(text)), m_Document->allocator);
    *m_CurrentNode = copy;
}

void JSONWrite::SetArrayValue()
{
    m_CurrentNode->SetArray();
}

void JSONWrite::SetVersion(int version)
{
    char text[256];
    // Version 3 becomes the string "3", not the number 3.
    snprintf(text, sizeof(text), "%d", version);
    JSONValue value(text, m_Document->allocator);
    AppendValue(*m_CurrentNode, "serializedVersion", value);
}

void JSONWrite::BeginNode(const char* name)
{
    JSONWriteDocument& document = *m_Document;
    // A new frame is made only when all are open: three sibling nodes in turn share one frame,
    // three nested ones take three.
    if (document.openFrames == document.frames.size())
        document.frames.push_back(TRELM_NEW(NodeFrame, kMemTempAlloc)());
    NodeFrame& frame = *document.frames[document.openFrames++];
    // A reused frame comes back null from EndNode and still holds its old name, so both are set
    // again.
    frame.value.SetObject();
    if (name != nullptr)
        frame.name.assign(name);
    else
        frame.name.assign("", 0);
    m_CurrentNode = &frame.value;
}

void JSONWrite::EndNode()
{
    JSONWriteDocument& document = *m_Document;
    // An EndNode without an open node does nothing.
    if (document.openFrames == 0)
        return;
    NodeFrame& frame = *document.frames[document.openFrames - 1];
    // The parent follows from the frame count, not from what was current at BeginNode: the root
    // for one open frame, else the frame beneath.
    JSONValue& parent = document.openFrames == 1 ? static_cast<JSONValue&>(document.document) : document.frames[document.openFrames - 2]->value;
    AppendValue(parent, frame.name.c_str(), frame.value);
    frame.value.SetNull();
    --document.openFrames;
    m_CurrentNode = &parent;
}

// --- Scalars -----------------------------------------------------------------------------------

void JSONWrite::TransferBasicData(bool& value) { m_CurrentNode->SetBool(value); }
// Written as a number: 'A' gives 65.
void JSONWrite::TransferBasicData(char& value) { m_CurrentNode->SetInt(value); }
void JSONWrite::TransferBasicData(int8_t& value) { m_CurrentNode->SetInt(value); }
void JSONWrite::TransferBasicData(int16_t& value) { m_CurrentNode->SetInt(value); }
void JSONWrite::TransferBasicData(uint16_t& value) { m_CurrentNode->SetUint(value); }
void JSONWrite::TransferBasicData(int32_t& value) { m_CurrentNode->SetInt(value); }
void JSONWrite::TransferBasicData(uint32_t& value) { m_CurrentNode->SetUint(value); }
void JSONWrite::TransferBasicData(float& value) { m_CurrentNode->SetDouble(double(value)); }
void JSONWrite::TransferBasicData(double& value) { m_CurrentNode->SetDouble(value); }

void JSONWrite::TransferBasicData(uint8_t& value)
{
    // Inherited flags count too, so a flagged byte array prints booleans. Any nonzero byte, such
    // as 2, is true.
    if ((GetMetaFlags() & kTreatIntegerValueAsBoolean) != 0)
        m_CurrentNode->SetBool(value != 0);
    else
        m_CurrentNode->SetUint(value);
}

void JSONWrite::WriteHex64(const void* bytes)
{
    // Eight bytes at two digits each, with no terminator, hence the explicit length below. The
    // digits are copied because this buffer ends with the call.
    char text[16];
    BytesToHex(bytes, 8, text);
    m_CurrentNode->SetString(text, 16, m_Document->allocator);
}

void JSONWrite::TransferBasicData(int64_t& value)
{
    if ((GetMetaFlags() & kTransferHex64) != 0)
        WriteHex64(&value);
    else
        m_CurrentNode->SetInt64(value);
}

void JSONWrite::TransferBasicData(uint64_t& value)
{
    if ((GetMetaFlags() & kTransferHex64) != 0)
        WriteHex64(&value);
    else
        m_CurrentNode->SetUint64(value);
}

void JSONWrite::TransferStringData(core::string& value)
{
    SetStringValue(value.c_str());
}

void JSONWrite::TransferStringData(ConstantString& value)
{
    // SetStringValue measures its text with strlen, so a null pointer is replaced by an empty
    // string first.
    SetStringValue(value.c_str() != nullptr ? value.c_str() : "");
}

void JSONWrite::WritePPtr(int32_t instanceID)
{
    int32_t fileID = instanceID;
    int64_t pathID = 0;
    if ((m_Options & 1) != 0)
    {
        LocalSerializedObjectIdentifier identifier;
        // A null reference skips the lookup and keeps the identifier's initial values.
        if (instanceID != 0)
            Object::InstanceIDToFileAndLocalID(instanceID, identifier);
        fileID = identifier.localSerializedFileIndex;
        pathID = identifier.localIdentifierInFile;
    }
    // Both run as nested fields inside the reference's own object. They inherit its flags, so
    // kTransferHex64 on the reference would turn m_PathID into hex digits.
    Transfer(fileID, "m_FileID", kPPtrMemberMetaFlags);
    Transfer(pathID, "m_PathID", kPPtrMemberMetaFlags);
}

// --- Text --------------------------------------------------------------------------------------

void JSONWrite::OutputToString(core::string& target, bool pretty) const
{
    // Text buffer and writer use an allocator of their own, so repeated calls do not grow the
    // document's memory.
    JSONAllocator allocator;
    JSONStringBuffer buffer(&allocator);
    if (pretty)
    {
        JSONPrettyTextWriter writer(buffer, &allocator);
        m_Document->document.Accept(writer);
    }
    else
    {
        JSONCompactTextWriter writer(buffer, &allocator);
        m_Document->document.Accept(writer);
    }
    target.assign(buffer.GetString(), buffer.GetSize());
}
