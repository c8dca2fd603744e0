#pragma once
// The replaced-class map: class IDs of classes that were replaced, each mapped to the class
// that replaced it, so that old files read their objects as the new class. A class names the
// IDs it replaced with one of two attribute kinds in its registration. Built once after the
// types are numbered (InitializeObjectModelTypes) and cleared at shutdown; read without locks.

#include <cstdint>

struct TypeRecord;

// Value: a pointer to an int32 count followed by that many class IDs.
extern const TypeRecord kFormerClassIDsAttribute;
// Value: a pointer to one int32 class ID.
extern const TypeRecord kFormerClassIDAttribute;

void BuildReplacedClassMap();
void ClearReplacedClassMap();
// The class ID that replaced classID, or -1 (always for negative IDs).
int32_t FindReplacingClassID(int32_t classID);
