/*
 * Starts up the GL call table for a context and holds its basic services: extension lookup, debug
 * labels and messages, flushing and error reporting. Init drives the rest: it records the context,
 * loads the query entry points, reads the extensions, loads the full table, then fills the
 * capability record and the translation tables. Later calls go through slots that may be null, so
 * most methods test the slot and quietly do nothing without it. The current-instance pointer and
 * the state of the buffer rebinding workaround are process-wide, not per instance.
 */
#include "Runtime/GfxDevice/opengles/ApiGLES.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/FormatCapsGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsSetupGLES.h"
#include "Runtime/GfxDevice/opengles/TranslateGLES.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Argv.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace
{
    ApiGLES* s_CurrentApi = nullptr;

    // The array-buffer rebinding workaround: the driver's glBindBuffer and the array buffer
    // last bound through it.
    decltype(GLFunctionTable::glBindBuffer) s_DriverBindBuffer = nullptr;
    GLuint s_RememberedArrayBuffer = 0;

    // Stands in for the glBindBuffer slot. After each element-array bind it binds the remembered
    // array buffer again: array buffer 5 followed by element buffer 7 reaches the driver as array
    // 5, element 7, array 5. Other targets pass straight through.
    void GL_APIENTRY BindBufferRebindingArray(GLenum target, GLuint buffer)
    {
        s_DriverBindBuffer(target, buffer);
        if (target == GL_ARRAY_BUFFER)
            s_RememberedArrayBuffer = buffer;
        else if (target == GL_ELEMENT_ARRAY_BUFFER)
            s_DriverBindBuffer(GL_ARRAY_BUFFER, s_RememberedArrayBuffer);
    }

    const char* ErrorText(GLenum error)
    {
        switch (error)
        {
            case GL_INVALID_ENUM: return "GL_INVALID_ENUM: enum argument out of range";
            case GL_INVALID_VALUE: return "GL_INVALID_VALUE: Numeric argument out of range";
            case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION: Operation illegal in current state";
            case GL_STACK_OVERFLOW: return "GL_STACK_OVERFLOW_KHR: OpenGL stack overflow";
            case GL_STACK_UNDERFLOW: return "GL_STACK_UNDERFLOW_KHR: OpenGL stack underflow";
            case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY: Not enough memory left to execute command";
            case GL_INVALID_FRAMEBUFFER_OPERATION:
                return "GL_INVALID_FRAMEBUFFER_OPERATION: Framebuffer is not complete or incompatible with command";
            default: return "Unknown error";
        }
    }

    // CheckErrors compares against this plus one, so the eleventh error is still logged before it
    // gives up.
    constexpr int kMaxReportedErrors = 10;
}

GLContextHandle GetCurrentGLContext()
{
    const GfxDevicePlatformHooks& calls = GetGfxDevicePlatformHooks();
    void* context = calls.currentContext != nullptr ? calls.currentContext() : nullptr;
    // A missing hook and a null context both become kNoGLContext, so callers have one value to
    // test.
    return context != nullptr ? reinterpret_cast<GLContextHandle>(context) : kNoGLContext;
}

ApiGLES* GetCurrentApiGLES() { return s_CurrentApi; }
void SetCurrentApiGLES(ApiGLES* api) { s_CurrentApi = api; }

ApiGLES::ApiGLES()
    : m_Translation(TRELM_NEW(TranslateGLES, kMemGfxDevice)())
    , m_DebugRelay{this}
    , m_OwningThread(std::this_thread::get_id())
{
}

ApiGLES::~ApiGLES()
{
    TRELM_DELETE(m_Translation, kMemGfxDevice);
    // Only the current instance clears the pointer; destroying another one leaves the current one
    // in place.
    if (s_CurrentApi == this)
        s_CurrentApi = nullptr;
}

void ApiGLES::Init(ContextLevelGLES level)
{
    m_Context = GetCurrentGLContext();
    s_CurrentApi = this;
    GraphicsCaps& caps = GetGraphicsCaps();
    // Must be stored before GetExtensionList, which reads the level from the capability record to
    // choose between the indexed list and the single string.
    caps.gles.level = level;
    LoadQueryEntryPoints();

    GLExtensionList extensions;
    GetExtensionList(extensions);
    ParseExtensionList(extensions);
    Load(level);

    InitGraphicsCapsGLES(*this, caps, level, extensions);
    InitTranslation(caps, level);
    ApplyMultisampleFormatCaps(*this, caps);

    for (uint32_t& target : m_Caches.textureTargets)
        target = GL_TEXTURE_2D;
    // Comes after Load because the wrapper takes over the glBindBuffer slot and needs the driver's
    // function already in it.
    if (caps.gles.useArrayBufferRebind)
        InstallArrayBufferRebind();
}

void ApiGLES::InitTranslation(const GraphicsCaps& caps, ContextLevelGLES level)
{
    m_Translation->Init(caps, level);
}

void ApiGLES::InstallArrayBufferRebind()
{
    // The second test keeps a repeated install from saving the wrapper as the driver's function,
    // which would make it call itself without end.
    if (glBindBuffer == nullptr || glBindBuffer == &BindBufferRebindingArray)
        return;
    s_DriverBindBuffer = glBindBuffer;
    s_RememberedArrayBuffer = 0;
    glBindBuffer = &BindBufferRebindingArray;
}

void ApiGLES::ForgetRebindArrayBuffer()
{
    // The slot comparison tells whether this instance uses the wrapper. Without the reset, the
    // next element-array bind would bring back the old array buffer.
    if (glBindBuffer == &BindBufferRebindingArray)
        s_RememberedArrayBuffer = 0;
}

void ReadGLExtensionList(decltype(&::glGetString) getString, decltype(&::glGetIntegerv) getIntegerv,
    decltype(&::glGetStringi) getStringi, bool indexed, GLExtensionList& list)
{
    list.clear();
    if (HasArgument("no-extensions"))
        return;
    if (!indexed)
    {
        if (getString != nullptr)
            SplitExtensionString(reinterpret_cast<const char*>(getString(GL_EXTENSIONS)), list);
        return;
    }
    if (getIntegerv == nullptr || getStringi == nullptr)
        return;
    // Starts at 0 so that a query that fails and writes nothing leaves an empty list.
    GLint count = 0;
    getIntegerv(GL_NUM_EXTENSIONS, &count);
    if (count <= 0)
        return;
    // No reserve: the count is the driver's word, and a bogus one must not ask for gigabytes.
    for (GLint i = 0; i < count; ++i)
    {
        const char* name = reinterpret_cast<const char*>(getStringi(GL_EXTENSIONS, GLuint(i)));
        if (name != nullptr)
            list.emplace_back(name);
    }
}

bool GLExtensionListHasName(const GLExtensionList& list, const char* name)
{
    // Compares whole names, so a prefix of a listed extension does not match. The null test has to
    // come first, since a string_view cannot be built from null.
    return name != nullptr && std::find(list.begin(), list.end(), std::string_view(name)) != list.end();
}

void ApiGLES::GetExtensionList(GLExtensionList& list) const
{
    ReadGLExtensionList(glGetString, glGetIntegerv, glGetStringi, GetGraphicsCaps().gles.level != kContextLevelES20, list);
}

bool ApiGLES::QueryExtension(const char* name) const
{
    // The list is read from the driver again on every call; for several names, fetch it once and
    // use GLExtensionListHasName.
    GLExtensionList list;
    GetExtensionList(list);
    return GLExtensionListHasName(list, name);
}

const char* ApiGLES::GetString(int n) const
{
    if (glGetString == nullptr || n < 0 || n > 3)
        return nullptr;
    const GLenum names[] = {GL_VENDOR, GL_RENDERER, GL_VERSION, GL_EXTENSIONS};
    return reinterpret_cast<const char*>(glGetString(names[n]));
}

void ApiGLES::Submit(int kind) const
{
    if (kind == 0 && glFlush != nullptr)
        glFlush();
    else if (kind == 1 && glFinish != nullptr)
        glFinish();
}

bool ApiGLES::SetContext(GLContextHandle context)
{
    if (context == kNoGLContext)
        return false;
    // Only stores the handle; no platform call makes the context current here.
    m_Context = context;
    return true;
}

void ApiGLES::ObjectLabel(LabelObjectGLES type, GLuint name, const char* text) const
{
    const GraphicsCapsGLES& caps = GetGraphicsCaps().gles;
    if (!caps.hasDebugLabel || type < 0 || type >= kLabelObjectCount)
        return;
    const GLenum identifier = m_Translation->GetLabelIdentifier(type);
    if (caps.hasKHRDebug)
    {
        // The two extensions mark null-terminated text differently: a length of -1 here, 0 in the
        // EXT call below.
        if (glObjectLabel != nullptr)
            glObjectLabel(identifier, name, -1, text);
    }
    else if (glLabelObjectEXT != nullptr)
        glLabelObjectEXT(identifier, name, 0, text);
}

void ApiGLES::GetObjectLabel(LabelObjectGLES type, GLuint name, GLsizei bufferSize, GLsizei* lengthOut, char* textOut) const
{
    const GraphicsCapsGLES& caps = GetGraphicsCaps().gles;
    if (!caps.hasDebugLabel || type < 0 || type >= kLabelObjectCount)
        return;
    const GLenum identifier = m_Translation->GetLabelIdentifier(type);
    if (caps.hasKHRDebug)
    {
        if (glGetObjectLabel != nullptr)
            glGetObjectLabel(identifier, name, bufferSize, lengthOut, textOut);
    }
    else if (glGetObjectLabelEXT != nullptr)
        glGetObjectLabelEXT(identifier, name, bufferSize, lengthOut, textOut);
}

void DebugMessage(const DebugMessageRelayGLES* relay, const char* text)
{
    if (relay == nullptr || relay->api == nullptr || !GetGraphicsCaps().gles.hasKHRDebug)
        return;
    const ApiGLES& api = *relay->api;
    if (api.glDebugMessageInsert != nullptr)
        api.glDebugMessageInsert(GL_DEBUG_SOURCE_APPLICATION, GL_DEBUG_TYPE_OTHER, 0, GL_DEBUG_SEVERITY_NOTIFICATION, -1, text);
}

// Drains the GL error queue, one glGetError per turn. With two errors pending it logs both, gets
// GL_NO_ERROR on the third turn and returns false. Without the entry point it returns true.
bool ApiGLES::CheckErrors(const char* message, const char* file, int line) const
{
    if (glGetError == nullptr)
        return true;
    for (int logged = 0;;)
    {
        const GLenum error = glGetError();
        if (error == GL_NO_ERROR)
            return logged == 0;
        const std::string text = message != nullptr ? std::string(message) + ": " + ErrorText(error) : std::string(ErrorText(error));
        // The record points into text, which therefore has to live until LogDebugRecord returns.
        LogRecord record = {text.c_str(), "", "", nullptr, 0, file != nullptr ? file : "", line, LogMode::kAssert, 0, 0, true};
        LogDebugRecord(record);
        // Bounds the loop, which would otherwise never end if the driver kept returning errors.
        if (++logged == kMaxReportedErrors + 1)
        {
            printf_console("GLES: error count exceeds %i, stop reporting errors\n", kMaxReportedErrors);
            return false;
        }
    }
}
