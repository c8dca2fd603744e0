#pragma once
// UTF-8 one scalar value at a time: the one decoder and encoder of the stand-ins that take text
// from outside (property lists, typed text, replayed input). Any thread.

#include <cstddef>
#include <string>
#include <string_view>

struct UTF8Decoded
{
    char32_t code; // the scalar value; U+FFFD when ill-formed
    size_t length; // bytes taken (at least 1)
    bool valid;
};

// The form starting at text[at], at < text.size(). Overlong forms, encoded surrogates and values
// past U+10FFFF are ill-formed and taken whole; a form cut short is taken up to the byte that
// does not continue it.
UTF8Decoded DecodeUTF8(std::string_view text, size_t at);
void AppendUTF8(std::string& out, char32_t code);
