/*
 * Fills a GL function table with plain functions that log each call as text and answer from a
 * scripted recorder. The stubs carry no object, so they find their recorder through s_Current at
 * call time. Most slots get a generated Stub that returns a zero value; queries and name-making
 * calls get handwritten functions that read the script. Install lays down the generated set first
 * and then replaces the handwritten slots.
 */
#include "TestSupport/GfxDevice/RecordingGLES.h"

#include <cstdio>
#include <cstring>
#include <type_traits>

namespace
{
    // The recorder constructed last, and the one the stubs log to; null makes them log nothing and
    // give default answers.
    RecordingGLES* s_Current = nullptr;

    // The text case must come before the general pointer case, which would log a string merely as
    // "ptr". Only const text is read: a writable char buffer falls through to the pointer case.
    // The 64 bytes hold the longest number, while texts bypass the buffer and may be any length.
    template<typename T>
    void AppendArgument(std::string& text, T value)
    {
        char buffer[64];
        if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, const GLchar*>)
        {
            // A null text is logged without quotes, which keeps it apart from the string "null".
            text += value != nullptr ? "\"" + std::string(value) + "\"" : std::string("null");
            return;
        }
        else if constexpr (std::is_pointer_v<T> || std::is_null_pointer_v<T>)
            std::snprintf(buffer, sizeof(buffer), "%s", value != nullptr ? "ptr" : "null");
        else if constexpr (std::is_floating_point_v<T>)
            std::snprintf(buffer, sizeof(buffer), "%g", double(value));
        else if constexpr (std::is_unsigned_v<T>)
            std::snprintf(buffer, sizeof(buffer), "0x%llX", static_cast<unsigned long long>(value));
        else
            std::snprintf(buffer, sizeof(buffer), "%lld", static_cast<long long>(value));
        text += buffer;
    }

    // The comma fold runs left to right, so arguments appear in call order and only the first
    // lacks a separator. FormatCall("glBindTexture", 0xDE1u, 5u) gives "glBindTexture(0xDE1,
    // 0x5)"; no arguments give "name()".
    template<typename... Args>
    std::string FormatCall(const char* name, Args... args)
    {
        std::string text = name;
        text += '(';
        bool first = true;
        ((text += first ? "" : ", ", first = false, AppendArgument(text, args)), ...);
        text += ')';
        return text;
    }

    template<const char* Name, typename F>
    struct Stub;

    // Matches a slot's function type to recover its return and argument types. Name is part of the
    // type, so two slots with the same signature still get separate functions with their own log
    // text.
    template<const char* Name, typename R, typename... Args>
    struct Stub<Name, R(Args...)>
    {
        static R Call(Args... args)
        {
            if (RecordingGLES* recorder = RecordingGLES::Current())
                recorder->calls.push_back(FormatCall(Name, args...));
            // Value-initialised: zero for numbers and null for pointers.
            if constexpr (!std::is_void_v<R>)
                return R{};
        }
    };

// The entry list is expanded twice, here for the names and in Install for the assignments. Named
// arrays are needed because a string literal cannot be a template argument.
#define GLES_ENTRY(name) constexpr char kName_##name[] = #name;
#define GLES_ENTRY_TYPED(name, type) GLES_ENTRY(name)
#include "Runtime/GfxDevice/opengles/ApiGLESEntryPoints.h"
#undef GLES_ENTRY
#undef GLES_ENTRY_TYPED

    void Record(const std::string& call)
    {
        if (RecordingGLES* recorder = RecordingGLES::Current())
            recorder->calls.push_back(call);
    }

    // Uses find on a const map, so asking for an unlisted name does not add it to the script.
    GLint Lookup(const std::map<GLenum, GLint>& answers, GLenum name)
    {
        auto found = answers.find(name);
        return found != answers.end() ? found->second : 0;
    }

    void GetIntegerv(GLenum name, GLint* value)
    {
        Record(FormatCall("glGetIntegerv", name, value));
        RecordingGLES* recorder = RecordingGLES::Current();
        if (recorder == nullptr || value == nullptr)
            return;
        auto found = recorder->integers.find(name);
        // A scripted value wins, even for GL_NUM_EXTENSIONS; only without one is the count taken
        // from the list.
        if (found != recorder->integers.end())
            *value = found->second;
        else
            *value = name == GL_NUM_EXTENSIONS ? GLint(recorder->indexedExtensions.size()) : 0;
    }

    const GLubyte* GetString(GLenum name)
    {
        Record(FormatCall("glGetString", name));
        RecordingGLES* recorder = RecordingGLES::Current();
        if (recorder == nullptr)
            return nullptr;
        auto found = recorder->strings.find(name);
        // Points into the recorder's own string, so it holds only until that entry is changed or
        // the recorder goes.
        return found != recorder->strings.end() ? reinterpret_cast<const GLubyte*>(found->second.c_str()) : nullptr;
    }

    const GLubyte* GetStringi(GLenum name, GLuint index)
    {
        Record(FormatCall("glGetStringi", name, index));
        RecordingGLES* recorder = RecordingGLES::Current();
        if (recorder == nullptr || name != GL_EXTENSIONS || index >= recorder->indexedExtensions.size())
            return nullptr;
        return reinterpret_cast<const GLubyte*>(recorder->indexedExtensions[index].c_str());
    }

    GLenum GetError()
    {
        Record("glGetError()");
        RecordingGLES* recorder = RecordingGLES::Current();
        if (recorder == nullptr || recorder->errors.empty())
            return GL_NO_ERROR;
        // Taken from the front and removed, so a loop that drains errors ends once the script is
        // used up.
        const GLenum error = recorder->errors.front();
        recorder->errors.pop_front();
        return error;
    }

    // All kinds of object share one counter: from 1, generating two buffers gives 1 and 2, and a
    // shader created next gets 3. Without a recorder the result is 0, which GL never hands out as
    // a generated name.
    GLuint NextName()
    {
        RecordingGLES* recorder = RecordingGLES::Current();
        return recorder != nullptr ? recorder->nextName++ : 0;
    }

    template<const char* Name>
    void GenNames(GLsizei count, GLuint* names)
    {
        Record(FormatCall(Name, count, names));
        // A null array takes nothing from the counter.
        for (GLsizei i = 0; i < count && names != nullptr; ++i)
            names[i] = NextName();
    }

    GLuint CreateShader(GLenum type)
    {
        Record(FormatCall("glCreateShader", type));
        return NextName();
    }

    GLuint CreateProgram()
    {
        Record("glCreateProgram()");
        return NextName();
    }

    void GetShaderiv(GLuint shader, GLenum name, GLint* value)
    {
        Record(FormatCall("glGetShaderiv", shader, name, value));
        // With no recorder the caller's variable is left as it was, not set to zero.
        if (RecordingGLES* recorder = RecordingGLES::Current(); recorder != nullptr && value != nullptr)
            *value = Lookup(recorder->shaderParameters, name);
    }

    void GetProgramiv(GLuint program, GLenum name, GLint* value)
    {
        Record(FormatCall("glGetProgramiv", program, name, value));
        if (RecordingGLES* recorder = RecordingGLES::Current(); recorder != nullptr && value != nullptr)
            *value = Lookup(recorder->programParameters, name);
    }

    void GetTexParameteriv(GLenum target, GLenum name, GLint* value)
    {
        Record(FormatCall("glGetTexParameteriv", target, name, value));
        if (RecordingGLES* recorder = RecordingGLES::Current(); recorder != nullptr && value != nullptr)
            *value = Lookup(recorder->textureParameters, name);
    }

    void CopyLog(GLsizei size, GLsizei* length, GLchar* text)
    {
        RecordingGLES* recorder = RecordingGLES::Current();
        // This early return leaves length unwritten as well.
        if (recorder == nullptr || text == nullptr || size <= 0)
            return;
        // One byte is kept for the terminator: size 4 with the log "error" copies "err" and
        // reports length 3, which excludes the terminator.
        const size_t copied = std::min(size_t(size - 1), recorder->infoLog.size());
        std::memcpy(text, recorder->infoLog.data(), copied);
        text[copied] = '\0';
        if (length != nullptr)
            *length = GLsizei(copied);
    }

    void GetShaderInfoLog(GLuint shader, GLsizei size, GLsizei* length, GLchar* text)
    {
        Record(FormatCall("glGetShaderInfoLog", shader, size, length, static_cast<void*>(text)));
        CopyLog(size, length, text);
    }

    void GetProgramInfoLog(GLuint program, GLsizei size, GLsizei* length, GLchar* text)
    {
        Record(FormatCall("glGetProgramInfoLog", program, size, length, static_cast<void*>(text)));
        CopyLog(size, length, text);
    }

    void GetInternalformativ(GLenum target, GLenum format, GLenum name, GLsizei count, GLint* values)
    {
        Record(FormatCall("glGetInternalformativ", target, format, name, count, values));
        RecordingGLES* recorder = RecordingGLES::Current();
        // Only the first element is written, however large count is.
        if (recorder != nullptr && values != nullptr && count > 0)
            values[0] = Lookup(recorder->internalFormatAnswers, name);
    }

    GLenum CheckFramebufferStatus(GLenum target)
    {
        Record(FormatCall("glCheckFramebufferStatus", target));
        RecordingGLES* recorder = RecordingGLES::Current();
        return recorder != nullptr ? recorder->framebufferStatus : GL_FRAMEBUFFER_COMPLETE;
    }

    void GenVertexArrays(GLsizei count, GLuint* names)
    {
        // Must run first: it logs the call and fills names, which the loop then reads to mark them
        // live.
        GenNames<kName_glGenVertexArrays>(count, names);
        if (RecordingGLES* recorder = RecordingGLES::Current())
            for (GLsizei i = 0; i < count && names != nullptr; ++i)
                recorder->liveVertexArrays.insert(names[i]);
    }

    void DeleteVertexArrays(GLsizei count, const GLuint* names)
    {
        Record(FormatCall("glDeleteVertexArrays", count, names));
        // Erasing a name that is not in the set does nothing, so deleting 0 or an unknown name is
        // harmless here.
        if (RecordingGLES* recorder = RecordingGLES::Current())
            for (GLsizei i = 0; i < count && names != nullptr; ++i)
                recorder->liveVertexArrays.erase(names[i]);
    }

    GLboolean IsVertexArray(GLuint name)
    {
        Record(FormatCall("glIsVertexArray", name));
        RecordingGLES* recorder = RecordingGLES::Current();
        return recorder != nullptr && recorder->liveVertexArrays.count(name) != 0 ? GL_TRUE : GL_FALSE;
    }

    constexpr char kGenBuffers[] = "glGenBuffers";
    constexpr char kGenTextures[] = "glGenTextures";
    constexpr char kGenFramebuffers[] = "glGenFramebuffers";
    constexpr char kGenRenderbuffers[] = "glGenRenderbuffers";
    constexpr char kGenSamplers[] = "glGenSamplers";
    constexpr char kGenQueries[] = "glGenQueries";
}

RecordingGLES::RecordingGLES()
    : m_Previous(s_Current)
{
    // The earlier recorder was saved by the initialiser before this line replaces it. Nested
    // recorders must therefore be destroyed in reverse order of construction, or s_Current is
    // restored to the wrong one.
    s_Current = this;
}

RecordingGLES::~RecordingGLES()
{
    s_Current = m_Previous;
}

RecordingGLES* RecordingGLES::Current()
{
    return s_Current;
}

// No recorder is stored in api, so a filled table serves whichever recorder is current when a slot
// is called.
void RecordingGLES::Install(ApiGLES& api)
{
// Removing the pointer from the slot's type leaves the R(Args...) form that Stub's specialisation
// matches.
#define GLES_ENTRY(name) api.name = &Stub<kName_##name, std::remove_pointer_t<decltype(api.name)>>::Call;
#define GLES_ENTRY_TYPED(name, type) GLES_ENTRY(name)
#include "Runtime/GfxDevice/opengles/ApiGLESEntryPoints.h"
#undef GLES_ENTRY
#undef GLES_ENTRY_TYPED
    // These must follow the generated assignments, which would otherwise overwrite them and lose
    // the scripted answers.
    api.glGetIntegerv = &GetIntegerv;
    api.glGetString = &GetString;
    api.glGetStringi = &GetStringi;
    api.glGetError = &GetError;
    api.glGenBuffers = &GenNames<kGenBuffers>;
    api.glGenTextures = &GenNames<kGenTextures>;
    api.glGenFramebuffers = &GenNames<kGenFramebuffers>;
    api.glGenRenderbuffers = &GenNames<kGenRenderbuffers>;
    api.glGenVertexArrays = &GenVertexArrays;
    api.glDeleteVertexArrays = &DeleteVertexArrays;
    api.glIsVertexArray = &IsVertexArray;
    api.glGenSamplers = &GenNames<kGenSamplers>;
    api.glGenQueries = &GenNames<kGenQueries>;
    api.glCreateShader = &CreateShader;
    api.glCreateProgram = &CreateProgram;
    api.glGetShaderiv = &GetShaderiv;
    api.glGetProgramiv = &GetProgramiv;
    api.glGetTexParameteriv = &GetTexParameteriv;
    api.glGetShaderInfoLog = &GetShaderInfoLog;
    api.glGetProgramInfoLog = &GetProgramInfoLog;
    api.glGetInternalformativ = &GetInternalformativ;
    api.glCheckFramebufferStatus = &CheckFramebufferStatus;
}

std::vector<std::string> RecordingGLES::CallsStartingWith(const std::string& prefix) const
{
    std::vector<std::string> matching;
    for (const std::string& call : calls)
    {
        // A call shorter than the prefix does not match, and an empty prefix matches every call.
        // Ending the prefix with "(" keeps out longer function names that begin the same way.
        if (call.compare(0, prefix.size(), prefix) == 0)
            matching.push_back(call);
    }
    return matching;
}
