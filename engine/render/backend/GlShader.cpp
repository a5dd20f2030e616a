#include "engine/render/backend/GlShader.h"

#include <vector>

#include <fmt/format.h>

#include "engine/render/backend/ShaderCache.h"

namespace Engine {

std::string GlShader::Header(bool gles) {
    return gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
}

namespace {

/// The info log of a shader or program, read with its own pair of GL getters.
template <class GetIv, class GetLog>
std::string InfoLog(GLuint id, GetIv getIv, GetLog getLog) {
    GLint len = 0;
    getIv(id, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> buf(static_cast<size_t>(len > 0 ? len : 1));
    getLog(id, len, nullptr, buf.data());
    return buf.data();
}

GLuint Compile(GLenum stage, const std::string& source, bool gles, std::string& log) {
    std::string full = GlShader::Header(gles) + source;
    const char* text = full.c_str();
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        log = InfoLog(shader, glGetShaderiv, glGetShaderInfoLog);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GlShader::~GlShader() {
    if (program_) glDeleteProgram(program_);
}

bool GlShader::Build(const std::string& name, const std::string& vertex, const std::string& fragment,
                     bool gles, std::string& error) {
    // Compiling is most of a software rasteriser's start: a program kept from the last run skips it.
    const bool cache = ShaderCache::Usable();
    const uint64_t key = cache ? ShaderCache::Key(Header(gles) + vertex, Header(gles) + fragment) : 0;
    if (GLuint kept = cache ? ShaderCache::Load(name, key) : 0) {
        Adopt(kept);
        return true;
    }
    std::string log;
    GLuint vs = Compile(GL_VERTEX_SHADER, vertex, gles, log);
    if (!vs) {
        error = fmt::format("shader {} (vertex): {}", name, log);
        return false;
    }
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, gles, log);
    if (!fs) {
        glDeleteShader(vs);
        error = fmt::format("shader {} (fragment): {}", name, log);
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    if (cache) glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        error =
            fmt::format("shader {} (link): {}", name, InfoLog(program, glGetProgramiv, glGetProgramInfoLog));
        glDeleteProgram(program);
        return false;
    }
    if (cache) ShaderCache::Store(name, key, program);
    Adopt(program);
    return true;
}

void GlShader::Adopt(GLuint program) {
    if (program_) glDeleteProgram(program_);
    program_ = program;
    locations_.clear();
}

GLint GlShader::Location(const char* uniform) {
    auto it = locations_.find(uniform);
    if (it != locations_.end()) return it->second;
    GLint loc = glGetUniformLocation(program_, uniform);
    locations_.emplace(uniform, loc);
    return loc;
}

}  // namespace Engine
