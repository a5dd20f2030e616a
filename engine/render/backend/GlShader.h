#pragma once
// GlShader: a linked GL program from one GLSL source per stage. Sources are written without a
// version line; the right one ("330 core" or "300 es" with precision) is put in front at load,
// so desktop and phones share every shader. Programs are taken from the ShaderCache when it has
// them for these sources and this driver, and kept there when they are compiled.
#include "engine/render/backend/Gl.h"

#include <string>
#include <unordered_map>

namespace Engine {

class GlShader {
public:
    GlShader() = default;
    ~GlShader();
    GlShader(const GlShader&) = delete;
    GlShader& operator=(const GlShader&) = delete;

    /// Compiles and links; on failure returns false with the stage and the driver's log in `error`.
    bool Build(const std::string& name, const std::string& vertex, const std::string& fragment, bool gles,
               std::string& error);
    void Use() const { glUseProgram(program_); }
    /// Uniform location, cached; -1 for a uniform the compiler removed.
    GLint Location(const char* uniform);
    GLuint program() const { return program_; }

    /// The version header for a stage: what the swap at load puts in front of a source.
    static std::string Header(bool gles);

private:
    void Adopt(GLuint program);
    GLuint program_ = 0;
    std::unordered_map<std::string, GLint> locations_;
};

}  // namespace Engine
