/*
 * Checks a JSON text and splits it into one compact text per top-level member, fetched later by
 * name. LoadServiceAnswers reads the file in chunks and passes the text to SetServiceAnswers,
 * which tests size, nesting and syntax in that order, then swaps the new sections in under the
 * lock. The old answers are cleared first, so a refused text or file leaves none.
 */
#include "Platform/ServiceKit/ServiceAnswers.h"


#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace ServiceKit
{
namespace
{
struct Answers
{
    // Guards sections; hold it for every access, as readers may be on other threads.
    std::mutex lock;
    // Each section's compact text by its name.
    std::map<std::string, std::string, std::less<>> sections;
};

Answers& AnswersState()
{
    static Answers answers;
    return answers;
}

// The deepest nesting of arrays and objects, outside strings, stopping past the limit: the
// reader and writer below recurse per level.
bool WithinDepth(std::string_view text)
{
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (inString)
        {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            if (++depth > kMaxServiceAnswersDepth)
                return false;
        }
        else if (c == ']' || c == '}')
            --depth;
    }
    return true;
}
} // namespace

bool SetServiceAnswers(std::string_view json, std::string& error)
{
    ClearServiceAnswers();
    if (json.size() > kMaxServiceAnswersBytes)
    {
        error = "more than " + std::to_string(kMaxServiceAnswersBytes) + " bytes";
        return false;
    }
    if (!WithinDepth(json))
    {
        error = "nested deeper than " + std::to_string(kMaxServiceAnswersDepth) + " levels";
        return false;
    }
    rapidjson::Document document;
    document.Parse(json.data(), json.size());
    if (document.HasParseError())
    {
        error = std::string("not JSON at byte ") + std::to_string(document.GetErrorOffset()) + ": " + rapidjson::GetParseError_En(document.GetParseError());
        return false;
    }
    if (!document.IsObject())
    {
        error = "not a JSON object of service sections";
        return false;
    }
    // Built outside the lock, which is then held only for the swap. Declared before the guard, so
    // the replaced map is freed after unlocking.
    std::map<std::string, std::string, std::less<>> sections;
    const rapidjson::Value& root = document;
    for (auto member = root.MemberBegin(); member != root.MemberEnd(); ++member)
    {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        member->value.Accept(writer);
        // Explicit lengths keep names that hold a NUL character whole. When a name occurs twice,
        // the last one wins.
        sections[std::string(member->name.GetString(), member->name.GetStringLength())] = std::string(buffer.GetString(), buffer.GetSize());
    }
    Answers& answers = AnswersState();
    std::lock_guard<std::mutex> guard(answers.lock);
    answers.sections.swap(sections);
    return true;
}

bool LoadServiceAnswers(const std::string& path, std::string& error)
{
    ClearServiceAnswers();
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        error = path + ": cannot be read: " + std::strerror(errno);
        return false;
    }
    std::string text;
    char chunk[65536];
    // The final short read fails but still delivers bytes, hence the gcount() test: a 70000-byte
    // file comes as 65536 and then 4464.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0)
    {
        text.append(chunk, size_t(in.gcount()));
        // Tested per chunk, so an oversized file is given up at most one chunk past the limit
        // instead of being read whole.
        if (text.size() > kMaxServiceAnswersBytes)
        {
            error = path + ": more than " + std::to_string(kMaxServiceAnswersBytes) + " bytes";
            return false;
        }
    }
    if (in.bad())
    {
        error = path + ": cannot be read";
        return false;
    }
    std::string reason;
    if (SetServiceAnswers(text, reason))
        return true;
    error = path + ": " + reason;
    return false;
}

void ClearServiceAnswers()
{
    Answers& answers = AnswersState();
    std::lock_guard<std::mutex> guard(answers.lock);
    answers.sections.clear();
}

std::string ServiceAnswersSection(std::string_view service)
{
    Answers& answers = AnswersState();
    std::lock_guard<std::mutex> guard(answers.lock);
    auto found = answers.sections.find(service);
    // Returns a copy, which stays valid when the answers are replaced or cleared.
    return found != answers.sections.end() ? found->second : std::string();
}
} // namespace ServiceKit
