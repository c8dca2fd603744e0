#pragma once
// Test helper: a GL table of stubs for ApiGLES. Every slot logs its call as text
// ("glBindTexture(0xDE1, 0x5)": unsigned values in hex, signed ones in decimal, pointers as
// "ptr" or "null", texts quoted) and answers from the script below. One recorder at a time,
// on the test's thread.

#include "Runtime/GfxDevice/opengles/ApiGLES.h"

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

class RecordingGLES
{
public:
    RecordingGLES();
    ~RecordingGLES();
    RecordingGLES(const RecordingGLES&) = delete;
    RecordingGLES& operator=(const RecordingGLES&) = delete;

    // Every slot of api gets its recording stub.
    void Install(ApiGLES& api);

    // --- Script ---
    // glGetIntegerv answers (unlisted names answer 0); GL_NUM_EXTENSIONS defaults to the size
    // of indexedExtensions.
    std::map<GLenum, GLint> integers;
    // glGetString answers (unlisted: null).
    std::map<GLenum, std::string> strings;
    // glGetStringi(GL_EXTENSIONS, i).
    std::vector<std::string> indexedExtensions;
    // glGetError answers in order, then GL_NO_ERROR.
    std::deque<GLenum> errors;
    // glGetShaderiv / glGetProgramiv / glGetTexParameteriv answers by parameter name.
    std::map<GLenum, GLint> shaderParameters;
    std::map<GLenum, GLint> programParameters;
    std::map<GLenum, GLint> textureParameters;
    // glGetShaderInfoLog / glGetProgramInfoLog text.
    std::string infoLog;
    // glGetInternalformativ answers by parameter name (GL_SAMPLES, the page sizes).
    std::map<GLenum, GLint> internalFormatAnswers;
    // The first name glGen* / glCreate* hand out; each call takes the next.
    GLuint nextName = 1;
    // Vertex array names made and not deleted: glIsVertexArray answers true for them.
    std::set<GLuint> liveVertexArrays;
    // glCheckFramebufferStatus answer.
    GLenum framebufferStatus = GL_FRAMEBUFFER_COMPLETE;

    // --- Record ---
    std::vector<std::string> calls;
    void Clear() { calls.clear(); }
    // The calls whose text starts with prefix (e.g. "glBindTexture(").
    std::vector<std::string> CallsStartingWith(const std::string& prefix) const;

    // The current recorder (null when none); for the stubs.
    static RecordingGLES* Current();

private:
    RecordingGLES* m_Previous;
};
