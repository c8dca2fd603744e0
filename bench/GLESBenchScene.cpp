/*
 * Prepares the same drawing material along two routes, both fed by the two shader strings below:
 * LoadAssets takes it through the engine's asset writers and loader, while LinkProgram,
 * UploadTexture and BindVertexLayout use plain OpenGL calls. MakeDevice has to run first, since it
 * makes current the context that the other OpenGL calls need and installs the global device.
 * MakeTarget and BeginTarget then supply the surface to draw on, and PixelProjection the matrix
 * for it. Steps that can fail return a string literal, which the caller must not free.
 */
#include "bench/GLESBenchScene.h"

#include "Platform/EAGL/EAGLContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/VertexFormat.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"
#include "Tools/DataBuilder/ShaderWriter.h"
#include "Tools/DataBuilder/Texture2DWriter.h"
#include "Tools/DataBuilder/WriteReferenceScope.h"
#include "Tools/DataBuilder/WriteRemapper.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
    // Each matrix arrives as four column vectors. The fourth column is added with weight 1 and the
    // position's w is never read, so three floats a position are enough. The attribute and uniform
    // names are looked up again in LinkProgram and must match there.
    const char* const kVertexCode =
        "#version 300 es\n"
        "uniform vec4 hlslcc_mtx4x4trelm_ObjectToWorld[4];\n"
        "uniform vec4 hlslcc_mtx4x4trelm_MatrixVP[4];\n"
        "uniform vec4 _MainTex_ST;\n"
        "in highp vec4 in_POSITION0;\n"
        "in mediump vec4 in_COLOR0;\n"
        "in highp vec2 in_TEXCOORD0;\n"
        "out mediump vec4 vs_COLOR0;\n"
        "out highp vec2 vs_TEXCOORD0;\n"
        "void main()\n"
        "{\n"
        "    vec4 world = hlslcc_mtx4x4trelm_ObjectToWorld[0] * in_POSITION0.x + hlslcc_mtx4x4trelm_ObjectToWorld[1] * in_POSITION0.y\n"
        "        + hlslcc_mtx4x4trelm_ObjectToWorld[2] * in_POSITION0.z + hlslcc_mtx4x4trelm_ObjectToWorld[3];\n"
        "    gl_Position = hlslcc_mtx4x4trelm_MatrixVP[0] * world.x + hlslcc_mtx4x4trelm_MatrixVP[1] * world.y\n"
        "        + hlslcc_mtx4x4trelm_MatrixVP[2] * world.z + hlslcc_mtx4x4trelm_MatrixVP[3] * world.w;\n"
        "    vs_COLOR0 = in_COLOR0;\n"
        "    vs_TEXCOORD0 = in_TEXCOORD0 * _MainTex_ST.xy + _MainTex_ST.zw;\n"
        "}\n";
    // The inputs must carry the names of the vertex stage's outputs to link. The default float
    // precision is stated because GLSL ES defines none for fragment shaders.
    const char* const kFragmentCode =
        "#version 300 es\n"
        "precision highp float;\n"
        "uniform mediump vec4 _Color;\n"
        "uniform mediump sampler2D _MainTex;\n"
        "in mediump vec4 vs_COLOR0;\n"
        "in highp vec2 vs_TEXCOORD0;\n"
        "layout(location = 0) out mediump vec4 SV_Target0;\n"
        "void main()\n"
        "{\n"
        "    SV_Target0 = texture(_MainTex, vs_TEXCOORD0) * vs_COLOR0 * _Color;\n"
        "}\n";

    // Kept at file level so that the hook which makes the main context current can reach it
    // without capturing anything.
    EAGLContext* s_Context = nullptr;

    GLuint Compile(GLenum stage, const char* code)
    {
        const GLuint shader = glCreateShader(stage);
        // The null length array tells OpenGL that the source ends at its terminating zero.
        glShaderSource(shader, 1, &code, nullptr);
        glCompileShader(shader);
        return shader;
    }
}

namespace GLESBench
{
    const char* MakeDevice(GfxDeviceGLES*& device)
    {
        EAGLContext* context = EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES3);
        if (context == nullptr)
            return "no OpenGL ES context";
        if (!EAGLContext::setCurrentContext(context))
            return "the OpenGL ES context cannot be made current";
        s_Context = context;
        // The hooks are how the device reaches the platform's context, so they are installed
        // before the device is created.
        GfxDevicePlatformHooks calls;
        calls.renderingAPI = [] { return GfxRenderingAPI::kOpenGLES3; };
        calls.currentContext = [] { return static_cast<void*>(EAGLContext::currentContext()); };
        calls.makeMainContextCurrent = [] { return EAGLContext::setCurrentContext(s_Context); };
        calls.clearCurrentContext = [] { EAGLContext::setCurrentContext(nullptr); };
        calls.glProcAddress = &EAGLContext::getProcAddress;
        SetGfxDevicePlatformHooks(calls);
        device = GfxDeviceCreateGLES(GfxDeviceRenderer::kOpenGLES3x);
        if (device == nullptr)
            return "the OpenGL ES device does not start on this context";
        // The global device is set before the pass context and the dynamic vertex buffer are made,
        // as neither call is given the device.
        SetGfxDevice(device);
        SetRealGfxDevice(device);
        ShaderPassContext::CreateGlobal();
        InstallDynamicVBO();
        return nullptr;
    }

    // Writes one asset file holding the shader and then the pages, and loads every object back by
    // its ID in that file. The output arguments are untouched until the loading begins, so an
    // earlier failure leaves them as the caller had them.
    const char* LoadAssets(const std::vector<Page>& pages, Shader*& shader, std::vector<Texture2D*>& loaded)
    {
        // A writable array, because mkdtemp replaces the six X characters in place with the name
        // it picked.
        char folder[] = "/tmp/trelm-gles-bench-XXXXXX";
        if (mkdtemp(folder) == nullptr)
            return "assets: no temporary folder";
        const std::string path = std::string(folder) + "/bench.assets";
        const std::string resources = path + ".resS";
        ShaderDescription description = DescribeUnlitTextureShader();
        // A reference into the description, so the changes below reach BuildShaderAsset.
        ShaderVariantDescription& variant = description.subShaders[0].passes[0].variants[0];
        // Both stages share one source, and the VERTEX or FRAGMENT define selects one. Each stage
        // string ends in a newline, which puts the following #endif at the start of a line, as the
        // preprocessor requires.
        const std::string code = std::string("#ifdef VERTEX\n") + kVertexCode + "#endif\n#ifdef FRAGMENT\n" + kFragmentCode + "#endif\n";
        variant.code = core::string(code.c_str(), code.size());
        // The vertex stage above reads in_COLOR0, so the colour channel is added to the
        // description's list.
        variant.channels.push_back(ShaderBindChannel{ kShaderChannelColor, kShaderChannelColor });
        ShaderAssetRecord asset;
        if (!BuildShaderAsset(description, asset))
            return "assets: the shader does not build";
        SerializedFileWriter writer(folder);
        WriteRemapper remapper;
        const int32_t file = remapper.AddFile("bench.assets");
        // An empty shader that only lends its instance ID to the remapper. Remapper and writer
        // receive the objects in the same order, shader first and then the pages.
        Shader* shaderReference = CreateObjectFromCode<Shader>();
        remapper.Assign(shaderReference->GetInstanceID(), file);
        AddShaderAsset(writer, asset);
        Texture2DWriter textures(resources.c_str());
        std::vector<int64_t> pageIDs;
        for (const Page& page : pages)
        {
            Texture2DDef def;
            def.name = page.name;
            def.width = page.width;
            def.height = page.height;
            def.format = 4;
            def.filterMode = 0;
            def.wrapMode = 1;
            std::string error;
            Texture2D* written = textures.AddTexture(def, page.texels, &error);
            if (written == nullptr)
                return "assets: a page does not write";
            remapper.Assign(written->GetInstanceID(), file);
            {
                // The scope covers just the AddObject call and ends with this block.
                WriteReferenceScope scope(remapper, file, writer);
                pageIDs.push_back(writer.AddObject(*written));
            }
            // The source texture has been added to the writer by now; the pages handed to the
            // caller are the ones loaded from the file.
            Object::DestroyObject(written);
        }
        Object::DestroyObject(shaderReference);
        dynamic_array<uint8_t> bytes(kMemSerialization);
        FILE* out = writer.Write(bytes) ? fopen(path.c_str(), "wb") : nullptr;
        // The close is part of the test because buffered bytes may fail to reach the disk only
        // then.
        if (out == nullptr || fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || fclose(out) != 0)
            return "assets: the asset file does not write";
        PersistentManager& manager = GetPersistentManager();
        // Local ID 1 is the shader, the first object added; the pages use the IDs that AddObject
        // returned. dynamic_cast yields null for a missing object as well as for one of another
        // type, so the checks below cover both.
        shader = dynamic_cast<Shader*>(Object::LoadFromPersistentManager(manager.GetInstanceIDFromPathAndLocalID(path.c_str(), 1)));
        loaded.clear();
        for (int64_t id : pageIDs)
            loaded.push_back(dynamic_cast<Texture2D*>(Object::LoadFromPersistentManager(manager.GetInstanceIDFromPathAndLocalID(path.c_str(), id))));
        // Loaded: the files may go.
        unlink(path.c_str());
        unlink(resources.c_str());
        // rmdir removes only an empty folder, so both files go first. This comes before the null
        // checks, so a failed load cleans up too.
        rmdir(folder);
        if (shader == nullptr)
            return "assets: the shader does not load back";
        for (Texture2D* page : loaded)
            if (page == nullptr)
                return "assets: a page does not load back";
        if (!shader->IsSupported())
            return "the benchmark shader is not supported by this OpenGL ES device";
        return nullptr;
    }

    // The framebuffer name is written before the completeness check, so it is set even when an
    // error is returned. Both the framebuffer and its renderbuffer are left bound.
    const char* MakeTarget(int width, int height, GLuint& framebuffer)
    {
        GLuint color = 0;
        glGenRenderbuffers(1, &color);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            return "the target framebuffer is incomplete";
        return nullptr;
    }

    void BeginTarget(GLuint framebuffer, int width, int height)
    {
        // Bound first, because the clear acts on whichever framebuffer is current.
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, width, height);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    Matrix4x4f PixelProjection(int size)
    {
        Matrix4x4f projection;
        projection.SetIdentity();
        // Maps 0 to size onto -1 to 1: with size 512, x = 0 gives -1, 256 gives 0 and 512 gives 1.
        // The scale sits on the diagonal and the shift in column 3; z passes through unchanged.
        projection.Get(0, 0) = 2.f / float(size);
        projection.Get(1, 1) = 2.f / float(size);
        projection.Get(0, 3) = -1.f;
        projection.Get(1, 3) = -1.f;
        return projection;
    }

    Program LinkProgram()
    {
        Program made;
        made.program = glCreateProgram();
        glAttachShader(made.program, Compile(GL_VERTEX_SHADER, kVertexCode));
        glAttachShader(made.program, Compile(GL_FRAGMENT_SHADER, kFragmentCode));
        glLinkProgram(made.program);
        // Locations exist only after linking, and a name that is not active in the program gives
        // -1.
        made.position = glGetAttribLocation(made.program, "in_POSITION0");
        made.color = glGetAttribLocation(made.program, "in_COLOR0");
        made.uv = glGetAttribLocation(made.program, "in_TEXCOORD0");
        // An array's plain name gives the location of its first element, from which all four
        // columns can be set in one call.
        made.objectToWorld = glGetUniformLocation(made.program, "hlslcc_mtx4x4trelm_ObjectToWorld");
        made.matrixVP = glGetUniformLocation(made.program, "hlslcc_mtx4x4trelm_MatrixVP");
        made.mainTexST = glGetUniformLocation(made.program, "_MainTex_ST");
        made.tint = glGetUniformLocation(made.program, "_Color");
        made.mainTex = glGetUniformLocation(made.program, "_MainTex");
        return made;
    }

    GLuint UploadTexture(const Page& page)
    {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // OpenGL reads width * height * 4 bytes without knowing the vector's size, so the page
        // must hold at least that many. Rows of 4-byte texels always meet the default unpack
        // alignment of 4.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, page.width, page.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, page.texels.data());
        // Needed for more than sharpness: the default minifying filter uses mipmaps, and with only
        // level 0 uploaded the texture would be incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        return texture;
    }

    // The offsets follow the vertex: three position floats at 0, four colour bytes at 12, two
    // texture coordinate floats at 16, ending at 24, which is kVertexStride. The buffer must be
    // bound beforehand, as each pointer call records the current one. The casts to unsigned need
    // locations that were found, not -1.
    void BindVertexLayout(const Program& program)
    {
        glEnableVertexAttribArray(GLuint(program.position));
        glVertexAttribPointer(GLuint(program.position), 3, GL_FLOAT, GL_FALSE, kVertexStride, reinterpret_cast<const void*>(0));
        glEnableVertexAttribArray(GLuint(program.color));
        // GL_TRUE normalises the bytes, so 255 reaches the shader as 1.0.
        glVertexAttribPointer(GLuint(program.color), 4, GL_UNSIGNED_BYTE, GL_TRUE, kVertexStride, reinterpret_cast<const void*>(12));
        glEnableVertexAttribArray(GLuint(program.uv));
        glVertexAttribPointer(GLuint(program.uv), 2, GL_FLOAT, GL_FALSE, kVertexStride, reinterpret_cast<const void*>(16));
    }
}
