#pragma once
// Property lists in their XML form (the platform's NSPropertyListSerialization, reading only):
// <dict> to NSDictionary, <array> to NSArray, <string> to NSString, <integer> to NSNumber,
// <true/> and <false/> to boolean NSNumbers; <date>, <real> and <data> are kept as their text
// (NSString: a date as written, data as its base-64 without blanks). The binary form and
// anything malformed give null with a reason. Bounded: 64 MiB of text, nesting 256 deep; a
// dictionary key set twice keeps its last value. Any thread.

#include <cstddef>
#include <string>

class NSDictionary;
class NSObject;
class NSURL;

class NSPropertyListSerialization
{
public:
    // The top object with one reference for the caller; null (error says why) when the bytes
    // are no XML property list.
    static NSObject* propertyListWithData(const char* bytes, size_t size, std::string* error = nullptr);
};

// The dictionary a file URL's property list holds, with one reference for the caller; null when
// the file is missing, larger than 4 MiB, no property list or no dictionary. Any thread.
NSDictionary* NSDictionaryWithContentsOfURL(const NSURL* url);
