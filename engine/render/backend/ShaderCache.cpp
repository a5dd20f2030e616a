#include "engine/render/backend/ShaderCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/files/LocalFile.h"

namespace Engine {

namespace {

constexpr char kMagic[8] = {'B', 'R', 'V', 'P', 'R', 'O', 'G', '1'};
// A program's binary is tens of kilobytes; a file past this is not one of ours.
constexpr size_t kMaxFileBytes = 16u << 20;

struct Header {
    char magic[8];
    uint64_t key;
    uint32_t format;
    uint32_t length;
    uint64_t checksum;
};
static_assert(sizeof(Header) == 32, "the file's header has no padding");

std::string& FolderSetting() {
    static std::string folder;
    return folder;
}

uint64_t Fnv1a(const void* data, size_t size, uint64_t h = 14695981039346656037ull) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

uint64_t Mix(uint64_t h, const std::string& s) {
    const uint64_t size = s.size();
    h = Fnv1a(&size, sizeof size, h);  // "ab"+"c" and "a"+"bc" differ
    return Fnv1a(s.data(), s.size(), h);
}

std::string GlString(GLenum name) {
    const GLubyte* s = glGetString(name);
    return s ? reinterpret_cast<const char*>(s) : "";
}

// mkdir -p: each folder of the path made unless it is there.
bool MakeFolders(const std::string& path) {
    for (size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
        const std::string part = path.substr(0, at);
        if (!part.empty() && ::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
        if (at == std::string::npos) return true;
    }
}

bool WriteAll(int fd, const void* data, size_t size) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

void ShaderCache::SetFolder(std::string folder) {
    FolderSetting() = std::move(folder);
}

const std::string& ShaderCache::Folder() {
    return FolderSetting();
}

bool ShaderCache::Usable() {
#ifdef __EMSCRIPTEN__
    return false;  // WebGL has no program binaries
#else
    if (Folder().empty()) return false;
    const bool api = epoxy_is_desktop_gl()
                         ? epoxy_gl_version() >= 41 || epoxy_has_gl_extension("GL_ARB_get_program_binary")
                         : epoxy_gl_version() >= 30;
    if (!api) return false;
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    return formats > 0;
#endif
}

uint64_t ShaderCache::Key(const std::string& vertex, const std::string& fragment) {
    uint64_t h = Fnv1a(kMagic, sizeof kMagic);
    for (GLenum s : {GL_VENDOR, GL_RENDERER, GL_VERSION, GL_SHADING_LANGUAGE_VERSION})
        h = Mix(h, GlString(s));
    h = Mix(h, vertex);
    return Mix(h, fragment);
}

std::string ShaderCache::FileFor(const std::string& name) {
    return Folder() + "/" + name + ".program";
}

GLuint ShaderCache::Load(const std::string& name, uint64_t key) {
    const std::string path = FileFor(name);
    LocalFile::ReadResult read = LocalFile::Read(path, kMaxFileBytes, true);
    if (!read.text) {
        // None kept yet is the first start; anything else the path names is not ours to read.
        if (read.problem != LocalFile::Problem::Missing)
            Log::Warning(fmt::format("[Render] Shader cache {} cannot be read ({}): compiling afresh", path,
                                     read.error));
        return 0;
    }
    const std::string& bytes = *read.text;
    auto damaged = [&](const std::string& why) {
        Log::Warning(fmt::format("[Render] Shader cache {} is damaged ({}): compiling afresh", path, why));
        return GLuint{0};
    };
    Header h;
    if (bytes.size() < sizeof h) return damaged("shorter than its header");
    std::memcpy(&h, bytes.data(), sizeof h);
    if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0) return damaged("not a program file");
    if (h.key != key) return 0;  // another driver or another shader: stale, replaced after compiling
    if (h.length != bytes.size() - sizeof h) return damaged("its length does not match");
    const char* binary = bytes.data() + sizeof h;
    if (Fnv1a(binary, h.length) != h.checksum) return damaged("its checksum does not match");

    while (glGetError() != GL_NO_ERROR) {
    }
    GLuint program = glCreateProgram();
    glProgramBinary(program, static_cast<GLenum>(h.format), binary, static_cast<GLsizei>(h.length));
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (glGetError() != GL_NO_ERROR || !linked) {
        glDeleteProgram(program);
        return damaged("the driver refused it");
    }
    return program;
}

bool ShaderCache::Store(const std::string& name, uint64_t key, GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0) return false;
    std::vector<char> binary(static_cast<size_t>(length));
    GLenum format = 0;
    GLsizei written = 0;
    glGetProgramBinary(program, length, &written, &format, binary.data());
    if (written <= 0) return false;
    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.key = key;
    h.format = static_cast<uint32_t>(format);
    h.length = static_cast<uint32_t>(written);
    h.checksum = Fnv1a(binary.data(), h.length);

    const std::string path = FileFor(name);
    auto fail = [&](const std::string& why) {
        Log::Warning(fmt::format("[Render] Shader cache {} not written ({})", path, why));
        return false;
    };
    if (!MakeFolders(Folder())) return fail(std::strerror(errno));
    // A name of its own per process: two games starting at once never write one file together.
    const std::string temp = path + ".tmp" + std::to_string(::getpid());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return fail(std::strerror(errno));
    // No fsync: a file a crash cut short is a damaged cache, compiled afresh at the next start, and
    // waiting for the disk would cost every first start more than the cache saves it.
    const bool ok = WriteAll(fd, &h, sizeof h) && WriteAll(fd, binary.data(), h.length);
    const int error = errno;
    ::close(fd);
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        const std::string why = std::strerror(ok ? errno : error);
        ::unlink(temp.c_str());
        return fail(why);
    }
    return true;
}

}  // namespace Engine
