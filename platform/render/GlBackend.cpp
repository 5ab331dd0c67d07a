// The OpenGL 3.3 core and OpenGL ES 3.0 backend: one set of shader sources and calls that both
// have (ShaderPreamble puts each path's #version and precisions in front). Engine space stays
// engine space in here: positions, normals and the light direction are all left-handed; only the
// clip matrices (RenderMath) reach OpenGL's conventions, and front faces are the clockwise ones
// on screen.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/FrameProfiler.h"
#include "platform/core/Log.h"
#include "platform/render/GlApi.h"
#include "platform/render/GlShaders.h"
#include "platform/render/RenderFrame.h"
#include "platform/render/RenderMath.h"
#include "platform/render/RenderService.h"
#include "platform/render/ShaderPreamble.h"
#include "platform/render/Window.h"

namespace Engine {
namespace {

// ---------------------------------------------------------------------------------------------
// Shaders (GlShaders.cpp)

using GlShaders::kColourChunk;
using GlShaders::kDepthFragment;
using GlShaders::kLitFragment;
using GlShaders::kMeshVertex;
using GlShaders::kParticleFragment;
using GlShaders::kParticleVertex;
using GlShaders::kSkyFragment;
using GlShaders::kSkyVertex;
using GlShaders::kUiFragment;
using GlShaders::kUiPlainFragment;
using GlShaders::kUiVertex;
using GlShaders::kUpscaleFragment;
using GlShaders::kUpscaleVertex;

// Returns the shader's name, or 0 after logging the driver's message under the given name. The
// caller owns a non-zero result and has to delete it; on failure the shader object is already
// deleted here.
GLuint Compile(GLenum type, const std::string& source, const char* name) {
    const GLuint shader = glCreateShader(type);
    // OpenGL takes an array of strings, so a pointer variable is needed whose address can be
    // passed. A null length array tells it that the string ends at its terminating zero. The
    // source is copied by glShaderSource, so it need not live longer than that call.
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        Log::Error(std::string("Renderer: shader '") + name + "' does not compile: " + log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Builds a program from two sources, or returns 0 after an error has been logged. Both stages get
// the same preamble and the same defines, which matters where a switch changes code in both, as
// NO_TONE_MAP does through the shared colour chunk. No attribute locations are bound here, because
// the shaders state them in their layout qualifiers.
GLuint Link(GlFlavour flavour, const std::string& vertex, const std::string& fragment, const char* name,
            const std::string& defines = "") {
    const std::string header = ShaderPreamble(flavour, defines);
    const GLuint vs = Compile(GL_VERTEX_SHADER, header + vertex, name);
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, header + fragment, name);
    // Both stages are compiled before the check, so one run reports the errors of both. The stage
    // that did compile has to be deleted here, since no program has taken hold of it yet.
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Deleting an attached shader only marks it: OpenGL keeps it until the program that uses it is
    // deleted. From here on the program name is the one thing to clean up, on the failing path as
    // well.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof(log), nullptr, log);
        Log::Error(std::string("Renderer: program '") + name + "' does not link: " + log);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

/// A linked program with its uniform locations looked up once by name.
struct Program {
    GLuint id = 0;
    bool broken = false;  // a lazily linked variant that did not link: its full sibling draws instead
    mutable std::unordered_map<std::string, GLint> locations;
    // The setters below go through this lookup and then write to whichever program is in use, not
    // to `id`. glUseProgram with this id must therefore come first, or the value lands in another
    // program.
    GLint Loc(const char* name) const {
        auto it = locations.find(name);
        if (it != locations.end()) return it->second;
        const GLint loc = glGetUniformLocation(id, name);
        // A name that the linker dropped, for example one that a NO_ switch removed, gives -1.
        // That is remembered as well, and OpenGL ignores writes to location -1, so callers can set
        // uniforms without asking which variant was built.
        locations.emplace(name, loc);
        return loc;
    }
    void Int(const char* name, int v) const { glUniform1i(Loc(name), v); }
    void Float(const char* name, float v) const { glUniform1f(Loc(name), v); }
    void Vec2(const char* name, float x, float y) const { glUniform2f(Loc(name), x, y); }
    void Vec3(const char* name, Vector3 v) const { glUniform3f(Loc(name), v.x, v.y, v.z); }
    void Rgb(const char* name, Color c) const { glUniform3f(Loc(name), c.r, c.g, c.b); }
    /// An sRGB colour from content as the linear value the lit shaders add light in.
    void LinearRgb(const char* name, Color c, float scale = 1.0f) const {
        // The scale multiplies after the conversion, so it is linear in light: a channel of 0.5
        // becomes about 0.218, and an intensity of 2 gives 0.435 rather than the value for a
        // channel of 1.
        glUniform3f(Loc(name), Linear(c.r) * scale, Linear(c.g) * scale, Linear(c.b) * scale);
    }
    // A negative base with a fractional exponent gives NaN, so negative channels are raised to 0
    // first. Values above 1 pass through and stay brighter than white. The exponent matches
    // ToLinear in the shaders, so uniforms and vertex colours agree.
    static float Linear(float c) { return std::pow(std::max(c, 0.0f), 2.2f); }
    void Vec4(const char* name, Vector4 v) const { glUniform4f(Loc(name), v.x, v.y, v.z, v.w); }
    void Mat4(const char* name, const Matrix4x4& m) const {
        // GL_FALSE means no transposing: the array must hold the matrix column after column, which
        // is the order OpenGL reads it in.
        glUniformMatrix4fv(Loc(name), 1, GL_FALSE, m.m.data());
    }
};

/// Times one pass; with GPU pass timing on, the pass's work is finished before the clock stops.
class GpuPassTimer {
public:
    explicit GpuPassTimer(FramePhase phase) : _timer(phase) {}
    ~GpuPassTimer() {
        // OpenGL queues its work, so without this wait the clock would show only the time spent
        // issuing calls. The wait stalls the processor until the graphics work is done, which is
        // why it depends on a profiler setting.
        if (FrameProfiler::GpuPassTiming()) glFinish();
        _timer.Stop();
    }
    // A copy would wait for the GPU and stop a clock a second time when it is destroyed.
    GpuPassTimer(const GpuPassTimer&) = delete;
    GpuPassTimer& operator=(const GpuPassTimer&) = delete;

private:
    PhaseTimer _timer;
};

// Twelve floats, 48 bytes. MeshFor and TerrainFor write their vertex data in exactly this order,
// and SetVertexLayout describes it, so the three change together.
constexpr GLsizei kVertexStride = 12 * sizeof(float);  // position 3, normal 3, uv 2, colour 4
// Skinned batches read their bones from an RGBA32F texture: three texels (the rows of a 3x4
// placement) per bone, kBonesPerRow bones to a row. The vertex shader has the same figure.
constexpr int kBonesPerRow = 341;
// Units 0 to 6 are taken by the main texture, the shadow map, the splat map and the four layer
// textures, as SetFrameUniforms assigns them. The bone texture can then stay bound through a whole
// frame without being replaced.
constexpr GLuint kBoneUnit = 7;

/// OpenGL takes offsets into the bound buffer as pointers.
const void* Offset(std::size_t bytes) {
    return reinterpret_cast<const void*>(bytes);  // NOLINT(performance-no-int-to-ptr)
}

// Describes the interleaved vertex to the vertex array that is bound now, reading from the array
// buffer that is bound now. Both bindings must be made before the call, because OpenGL records the
// buffer at the moment of glVertexAttribPointer.
void SetVertexLayout() {
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kVertexStride, Offset(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, kVertexStride, Offset(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, kVertexStride, Offset(6 * sizeof(float)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, kVertexStride, Offset(8 * sizeof(float)));
}

/// `defines` with each of `names` defined to 1 where it is not already.
std::string WithSwitches(std::string defines, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (defines.find(name) == std::string::npos) defines += std::string("#define ") + name + " 1\n";
    return defines;
}

/// The next mipmap level of `layers` RGBA8 images of w x h, one after another: each texel the mean
/// of 2x2 texels of the level above.
void HalveRgba(const std::uint8_t* from, int w, int h, int layers, std::vector<std::uint8_t>& next) {
    const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
    next.resize(static_cast<std::size_t>(nw) * nh * layers * 4);
    for (int layer = 0; layer < layers; ++layer) {
        const std::uint8_t* in = from + static_cast<std::size_t>(layer) * w * h * 4;
        std::uint8_t* to = next.data() + static_cast<std::size_t>(layer) * nw * nh * 4;
        for (int y = 0; y < nh; ++y)
            for (int x = 0; x < nw; ++x) {
                const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
                const int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
                const std::uint8_t* a = in + (static_cast<std::size_t>(y0) * w + x0) * 4;
                const std::uint8_t* b = in + (static_cast<std::size_t>(y0) * w + x1) * 4;
                const std::uint8_t* c = in + (static_cast<std::size_t>(y1) * w + x0) * 4;
                const std::uint8_t* d = in + (static_cast<std::size_t>(y1) * w + x1) * 4;
                std::uint8_t* out = to + (static_cast<std::size_t>(y) * nw + x) * 4;
                for (int k = 0; k < 4; ++k)
                    out[k] = static_cast<std::uint8_t>((a[k] + b[k] + c[k] + d[k] + 2) / 4);
            }
    }
}

/// Uploads an RGBA8 image (`layers` images one after another for an array texture) with its
/// whole mipmap chain, each level the mean of 2x2 texels of the one above. Built here rather than
/// by glGenerateMipmap: a software renderer draws the levels as a render pass and afterwards
/// treats the texture as a target it must finish drawing before a later pass may sample it, which
/// made the main pass wait for the pixels drawn before it every frame.
void UploadWithMipmaps(GLenum target, int width, int height, int layers, const std::uint8_t* rgba) {
    const std::uint8_t* level = rgba;  // the caller's pixels, then `current`
    std::vector<std::uint8_t> current, next;
    int w = width, h = height;
    for (GLint l = 0;; ++l) {
        if (target == GL_TEXTURE_2D_ARRAY)
            glTexImage3D(target, l, GL_RGBA8, w, h, layers, 0, GL_RGBA, GL_UNSIGNED_BYTE, level);
        else
            glTexImage2D(target, l, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, level);
        if (w == 1 && h == 1) return;
        HalveRgba(level, w, h, layers, next);
        current.swap(next);
        level = current.data();
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
}

/// (Re)allocates a frame buffer with an RGBA8 colour texture (nearest filtering) and a
/// depth-stencil render buffer of width x height, creating the three objects on first use; logs
/// one error line naming `what` when the result is incomplete. Leaves the frame buffer bound.
void AllocateColorDepthTarget(GLuint& fbo, GLuint& color, GLuint& depth, int width, int height,
                              bool clampToEdge, const std::string& what) {
    // The three names are made together, so a non-zero frame buffer stands for all of them. Later
    // calls keep the names and replace only the storage, so attachments and cached names stay
    // usable after a change of size.
    if (!fbo) {
        glGenFramebuffers(1, &fbo);
        glGenTextures(1, &color);
        glGenRenderbuffers(1, &depth);
    }
    glBindTexture(GL_TEXTURE_2D, color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // OpenGL textures repeat by default. A target that is later sampled with linear filtering
    // would then mix in the opposite border along its edges.
    if (clampToEdge) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Error("Renderer: " + what + " of " + std::to_string(width) + "x" + std::to_string(height) +
                   " is incomplete");
}

/// UI quads drawn by one draw: the same texture, all under the folded shade or none.
struct UiRun {
    GLuint texture;  // 0: plain colour
    GLuint sampler;  // 0: the texture's own filtering
    bool shaded;
    std::size_t first, count;  // quads in the vertex buffer
};

/// What a UI quad is drawn from: a texture (0: its colour alone), the sampler that reads it (0: the
/// texture's own filtering) and the part of it.
struct UiSource {
    GLuint texture, sampler;
    Vector2 uvMin, uvMax;
};

/// Texels per pixel up to which a UI image counts as drawn at its size (text, whose atlas is drawn
/// at the size it shows, lands within rounding of one).
constexpr float kUiTexelsAtSize = 1.03f;

/// A UI image as its quad shows it, filtered once: see TrilinearCopy.
struct UiCopy {
    std::weak_ptr<const Texture> source;
    std::uint64_t version = 0;
    std::int64_t lastUsed = 0;  // frame
    GLuint id = 0;
};
using UiCopyKey = std::tuple<const Texture*, int, int, float, float, float, float>;  // size, uv rectangle

// The cached GPU copy of one mesh. The cache is keyed by address, and a new mesh may be given the
// address of a deleted one, so the weak pointer shows whether the entry still belongs to the mesh
// it was made from. The version shows whether that mesh has changed since the upload.
struct GpuMesh {
    std::weak_ptr<const Mesh> source;
    std::uint64_t version = 0;
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLuint boneVbo = 0;  // skinned meshes: each vertex's bone index as a float
    GLsizei indexCount = 0;
    // Remembers that this version has a bad index, so the mesh is skipped without checking and
    // logging again on each draw. A new version clears it.
    bool broken = false;
};

// One uploaded texture, checked by weak pointer and version like a mesh. The same source may have
// two of these, one in _textures read as plain values and one in _surfaceTextures decoded from
// sRGB, because the internal format is fixed at upload.
struct GpuTexture {
    std::weak_ptr<const Texture> source;
    std::uint64_t version = 0;
    GLuint id = 0;
    Vector3 mean{1.0f, 1.0f, 1.0f};  // linear mean colour (surface textures): what far pixels show
};

/// The mean of an RGBA8 image's colour in linear space.
Vector3 LinearMean(const std::vector<std::uint8_t>& rgba) {
    double sum[3] = {0, 0, 0};
    const std::size_t count = rgba.size() / 4;
    // Averages after the conversion to linear, so one black and one white pixel give 0.5 in light,
    // not the darker result of averaging the bytes and converting. Alpha takes no part.
    for (std::size_t i = 0; i < count; ++i)
        for (int k = 0; k < 3; ++k) sum[k] += std::pow(rgba[i * 4 + static_cast<std::size_t>(k)] / 255.0, 2.2);
    // Comes before the division, so an image without pixels yields white, which leaves a surface's
    // own colour as it is.
    if (count == 0) return {1.0f, 1.0f, 1.0f};
    return {static_cast<float>(sum[0] / static_cast<double>(count)), static_cast<float>(sum[1] / static_cast<double>(count)),
            static_cast<float>(sum[2] / static_cast<double>(count))};
}

struct GpuTerrain {
    std::weak_ptr<const TerrainData> source;
    std::uint64_t version = 0;
    GLuint vao = 0, vbo = 0, ebo = 0, splat = 0;
    GLuint layerVbo = 0;  // per vertex: the layer of the plain cell whose triangles end there
    GLsizei indexCount = 0;
    /// Square blocks of cells with their box in the terrain's own space: only the blocks in view
    /// are drawn. A block's plain cells (one layer under all their splat texels) are a run in the
    /// first part of the index buffer, its seam cells a run in the second, so each part is drawn
    /// by its own program and neighbouring blocks still go in one draw.
    struct Block {
        GLsizei first[2] = {0, 0}, count[2] = {0, 0};  // [0] plain cells, [1] seam cells
        Vector3 centre, extents;
    };
    std::vector<Block> blocks;
    /// The four layers' textures as one sRGB array (slice = layer), at the largest layer's size,
    /// so a pixel can read just the layers it shows; rebuilt when a layer's texture changes.
    GLuint layers = 0;
    // These addresses are only compared with the current ones, not followed, so holding them does
    // not keep a texture alive.
    std::vector<const Texture*> layerSources;
    std::vector<std::uint64_t> layerVersions;
};

/// Texture unit of the terrain's layer array.
constexpr GLuint kLayerArrayUnit = 8;
/// Vertex attribute of a terrain vertex's plain-cell layer (the mesh vertex shader's aLayer).
constexpr GLuint kTerrainLayerAttribute = 12;

/// Cells per side of a terrain block: small enough that a view skips most of a large terrain,
/// large enough that the draws stay few.
constexpr int kTerrainBlockCells = 16;

class GlBackend final : public RenderBackend {
public:
    // Only stores the settings and makes no OpenGL calls; Init does that work and can report
    // failure. The window is kept by reference and has to outlive the backend.
    GlBackend(Window& window, int shadowMapSize, int msaaSamples, std::uint32_t featuresOff)
        : _window(window), _shadowSize(shadowMapSize), _samples(msaaSamples), _featuresOff(featuresOff) {}
    ~GlBackend() override;
    bool Init();
    void Draw(const RenderFrame& frame, const UiDrawList& ui) override;
    void Present() override;
    bool ReadLastFrame(int& width, int& height, std::vector<std::uint8_t>& rgba) override;

private:
    void EnsureTarget(int width, int height);
    void EnsureSceneTarget(int width, int height);
    GLuint SceneTarget() const;
    const GpuMesh* MeshFor(const std::shared_ptr<const Mesh>& mesh);
    GLuint TextureFor(const std::shared_ptr<const Texture>& texture, GLuint fallback);
    /// A surface texture (material, terrain layer): sampled as sRGB, so filtering and mipmaps
    /// work on linear values; `mean` gets its mean colour (white without a texture).
    GLuint SurfaceTextureFor(const std::shared_ptr<const Texture>& texture, Vector3& mean);
    const GpuTerrain* TerrainFor(const std::shared_ptr<const TerrainData>& terrain);
    void EnsureLayerArray(GpuTerrain& g, const TerrainData& d);
    void UploadInstances(const RenderFrame& frame);
    /// The batches of the main pass (material) or the shadow pass, each by the mesh program
    /// variant it needs (MeshProgram), with that variant's frame uniforms set on first use.
    void DrawBatches(const RenderFrame& frame, const std::vector<RenderBatch>& batches, bool material);
    /// Mesh program variants by the per-vertex work they keep (kSkinned, kOccluded): llvmpipe runs
    /// a vertex shader's bone lookups and corner-occlusion mix for every vertex whether a batch
    /// uses them or not, so batches that need neither take a variant compiled without them. The
    /// depth programs differ by kSkinned only. Lit variants also have the frame's fog mode and the
    /// batch's shadow lookup built in (Switches), which a software renderer would otherwise run
    /// every side of. Lean variants are linked on first use.
    const Program& MeshProgram(int quality, int variant, bool depth);
    /// `variant` (the mesh vertex shader with `fragment` and `defines`), linked on its first use;
    /// `full` when it did not link, which is not tried again.
    const Program& LinkVariant(Program& variant, const Program& full, const std::string& fragment,
                               const char* name, const std::string& defines);
    void SetDepthUniforms(const Program& p, const RenderFrame& frame);
    /// The terrains' blocks in view: plain cells by `plain`, seam cells by `seam` (the same
    /// program in the shadow pass), each with its frame uniforms already set.
    void DrawTerrains(const RenderFrame& frame, const Program& plain, const Program& seam, bool shadowPass);
    void SetFrameUniforms(const Program& p, const RenderFrame& frame);
    void ShadowPass(const RenderFrame& frame);
    void SkyPass(const RenderFrame& frame);
    void ParticlePass(const RenderFrame& frame);
    void UiPass(const RenderFrame& frame, const UiDrawList& ui, std::optional<std::size_t> folded);
    GLuint UiCopyFor(const UiQuad& q, int width, int height, float lod);
    /// The texture, sampler and uv rectangle `q` is drawn from (a filtered copy when it is shrunk).
    UiSource UiSourceFor(const UiQuad& q, float screenW, float screenH);
    void Sweep();
    void UploadBones(const RenderFrame& frame);
    /// Where the finished frame goes: the window's back buffer when it has the frame's size (no
    /// copy to present), else the off-screen frame buffer that Present scales onto the window.
    GLuint FinalTarget() const { return _toWindow ? 0 : _fbo; }
    /// `redraw`: the last frame once more (for a screenshot), with the shadow map it sampled.
    void DrawInto(const RenderFrame& frame, const UiDrawList& ui, bool toWindow, bool redraw = false);
    /// Whether the map drawn at the end of the last frame can stand in for this frame's: same light,
    /// and the camera neither jumped nor turned far (not a cut, a respawn or the first frame).
    bool LatestShadowMapFits(const RenderFrame& frame) const;
    /// Draws the frame's shadow map into the map not drawn last.
    void DrawShadowMap(const RenderFrame& frame);
    GLuint MakeTexture(int width, int height, const std::uint8_t* rgba, bool repeat, bool srgb = false);
    /// The terrain program with the frame's switches built in, linked on first use: for seam
    /// cells (two layers; the full terrain program if it fails) or for plain cells, whose one
    /// layer comes from the cells' vertices, so a pixel reads neither the splat nor a second layer
    /// (llvmpipe runs both sides of the second layer's branch for every pixel; the seam program if
    /// it fails).
    const Program& TerrainProgram(const RenderFrame& frame, bool plainCells);
    /// The lit programs' build-time switches for `frame` and a batch that does or does not
    /// receive shadows: the shadow lookup's mode and the fog's, as bits above kFullVariant.
    int Switches(const RenderFrame& frame, bool receiveShadows) const;
    /// `defines` with the #defines of Switches' bits.
    static std::string WithFrameSwitches(const std::string& defines, int switches);
    /// The longest triangle edge that low and medium fog per vertex (0: none), within about 2 %
    /// of fogging each pixel: linear fog is exact where every corner is nearer than its start, and
    /// over a short edge farther off the distance is as good as linear; the exponential curves
    /// bend from the camera on. High fogs every pixel.
    static float VertexFogEdge(const RenderFrame& frame);
    /// Whether the frame's terrains all have cells that short (a couple of metres in the levels),
    /// so the terrain programs fog per vertex.
    static bool TerrainFogsPerVertex(const RenderFrame& frame);

    Window& _window;
    Program _litQuality[3], _terrainQuality[3], _depth, _sky, _skyClouds, _particle, _ui, _uiPlain, _uiFolded,
        _upscale, _upscaleShaded;
    static constexpr int kSkinned = 1, kOccluded = 2, kFullVariant = kSkinned | kOccluded;
    // Switches: shadow lookup mode (0 none, 1 hard, 2 soft) at bit 2, fog (0 off, else 1 + the
    // FogMode) at bit 4, fog per vertex at bit 6.
    static constexpr int kShadowShift = 2, kFogShift = 4, kVertexFog = 1 << 6, kSwitchKeys = 32,
                         kVariants = 4 * kSwitchKeys;
    Program _litLean[3][kVariants], _depthLean;  // by variant | switches; the full ones are above
    Program _terrainPlain[3][kSwitchKeys], _terrainSeam[3][kSwitchKeys];  // by switches >> kShadowShift
    std::string _measureDefines;                    // the NO_... switches of featuresOff
    GLuint _instanceVbo = 0;
    std::size_t _instanceCapacity = 0;
    GLuint _boneTexture = 0;
    int _boneRows = 0;
    GLuint _emptyVao = 0;
    GLuint _particleVao = 0, _particleVbo = 0;
    std::size_t _particleCapacity = 0;
    GLuint _uiVao = 0, _uiVbo = 0;
    std::size_t _uiCapacity = 0;
    GLuint _white = 0, _dot = 0, _clear = 0;
    GLuint _fbo = 0, _fboColor = 0, _fboDepth = 0;
    // A 3D view smaller than the frame buffer (the render scale) is drawn here (colour as a
    // texture) and scaled up into _fbo before the UI.
    GLuint _sceneFbo = 0, _sceneColor = 0, _sceneDepth = 0;
    int _sceneWidth = 0, _sceneHeight = 0;
    bool _scaled = false;
    // With multisampling the scene is drawn here (at the 3D view's size) and resolved before the UI.
    GLuint _msFbo = 0, _msColor = 0, _msDepth = 0;
    int _msWidth = 0, _msHeight = 0;
    int _fboWidth = 0, _fboHeight = 0;
    // Two shadow maps used in turn: a frame samples the one the previous frame drew at its end
    // while its own is drawn into the other, and a redraw of the last frame finds the map it used.
    struct ShadowMap {
        GLuint fbo = 0, map = 0;
        bool ready = false;  // holds the light view below
        Matrix4x4 matrix;
        float texelWorld = 0.05f;
        Vector3 camera, cameraRight, cameraUp, light;  // of the frame it was drawn for
    };
    ShadowMap _shadow[2];
    int _shadowLatest = 0;  // the map drawn last
    int _shadowUsed = -1;   // the map the last drawn frame sampled (-1: none)
    int _shadowSize;
    int _samples;
    std::uint32_t _featuresOff;
    bool _drewFrame = false;
    bool _windowDepth = false;  // the window's own frame buffer has a depth buffer to draw into
    bool _toWindow = false;     // the last frame was drawn straight into the window's back buffer
    // The last frame, for a screenshot of a frame that went to the window (drawn again off screen).
    const RenderFrame* _lastFrame = nullptr;
    UiDrawList _lastUi;
    std::int64_t _frames = 0;
    std::unordered_map<const Mesh*, GpuMesh> _meshes;
    std::unordered_map<const Texture*, GpuTexture> _textures;
    std::unordered_map<const Texture*, GpuTexture> _surfaceTextures;
    std::unordered_map<const TerrainData*, GpuTerrain> _terrainCache;
    std::vector<float> _uiVertices;
    std::vector<UiRun> _uiRuns;
    std::map<UiCopyKey, UiCopy> _uiCopies;
    std::int64_t _uiCopiedAt = -1;  // the frame that last made a copy
    // UI images at their texels' size: bilinear without mipmaps (clamped, repeated).
    GLuint _uiLinear[2] = {};
    GLuint _uiNearest = 0;  // copies drawn texel for texel
};

GLuint GlBackend::MakeTexture(int width, int height, const std::uint8_t* rgba, bool repeat, bool srgb) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    UploadWithMipmaps(GL_TEXTURE_2D, width, height, 1, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    // Surface textures take the nearer mipmap level rather than blending two: half the texel
    // reads for a software renderer, and the levels' seams fade into the fog.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, srgb ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return id;
}

bool GlBackend::Init() {
    const GlFlavour flavour = _window.Flavour();
    const std::string lit = std::string(kColourChunk) + kLitFragment;
    const std::string meshVertex = std::string(kColourChunk) + kMeshVertex;
    // Features left out for a measurement, as the shaders' NO_... switches.
    std::string off;
    static constexpr std::pair<RenderFeature, const char*> kSwitches[] = {
        {RenderFeature::ShadowLookups, "NO_SHADOW_LOOKUPS"}, {RenderFeature::Textures, "NO_TEXTURES"},
        {RenderFeature::TerrainBlend, "NO_TERRAIN_BLEND"},   {RenderFeature::ToneMap, "NO_TONE_MAP"},
        {RenderFeature::Fog, "NO_FOG"},                      {RenderFeature::HemisphereAmbient, "NO_HEMISPHERE"},
        {RenderFeature::CornerOcclusion, "NO_OCCLUSION"},    {RenderFeature::Bones, "NO_BONES"}};
    for (const auto& [feature, name] : kSwitches)
        if (_featuresOff & RenderFeatureBit(feature)) off += std::string("#define ") + name + " 1\n";
    _measureDefines = off;
    // A terrain has neither bones nor baked occlusion.
    const std::string terrainOff = WithSwitches(off, {"NO_BONES", "NO_OCCLUSION"});
    for (int q = 0; q < 3; ++q) {
        const std::string quality = off + "#define QUALITY " + std::to_string(q) + "\n";
        _litQuality[q].id = Link(flavour, meshVertex, lit, "lit", quality);
        _terrainQuality[q].id =
            Link(flavour, meshVertex, lit, "terrain",
                 terrainOff + "#define QUALITY " + std::to_string(q) + "\n#define TERRAIN 1\n");
        if (!_litQuality[q].id || !_terrainQuality[q].id) return false;
    }
    _depth.id = Link(flavour, meshVertex, kDepthFragment, "depth", off + "#define QUALITY 0\n");
    _sky.id = Link(flavour, kSkyVertex, std::string(kColourChunk) + kSkyFragment, "sky", off);
    _skyClouds.id = Link(flavour, kSkyVertex, std::string(kColourChunk) + kSkyFragment, "sky",
                         WithSwitches(off, {"CLOUDS"}));
    _particle.id = Link(flavour, kParticleVertex, kParticleFragment, "particles");
    _ui.id = Link(flavour, kUiVertex, kUiFragment, "ui");
    _uiPlain.id = Link(flavour, kUiVertex, kUiPlainFragment, "plain ui");
    _uiFolded.id = Link(flavour, kUiVertex, kUiFragment, "ui under a shade", "#define FOLD 1\n");
    _upscale.id = Link(flavour, kUpscaleVertex, kUpscaleFragment, "upscale");
    _upscaleShaded.id =
        Link(flavour, kUpscaleVertex, kUpscaleFragment, "shaded upscale", "#define SHADE 1\n");
    if (!_depth.id || !_sky.id || !_skyClouds.id || !_particle.id || !_ui.id || !_uiPlain.id ||
        !_uiFolded.id || !_upscale.id || !_upscaleShaded.id)
        return false;

    glGenBuffers(1, &_instanceVbo);
    glGenVertexArrays(1, &_emptyVao);
    GLint depthBits = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE,
                                          &depthBits);
    _windowDepth = depthBits >= 16;

    glGenVertexArrays(1, &_particleVao);
    glGenBuffers(1, &_particleVbo);
    glBindVertexArray(_particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, _particleVbo);
    for (GLuint i = 0; i < 2; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                              Offset(i * 4 * sizeof(float)));
        glVertexAttribDivisor(i, 1);
    }

    glGenSamplers(2, _uiLinear);
    glGenSamplers(1, &_uiNearest);
    for (int i = 0; i < 2; ++i) {
        glSamplerParameteri(_uiLinear[i], GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glSamplerParameteri(_uiLinear[i], GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        const GLint wrap = i ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glSamplerParameteri(_uiLinear[i], GL_TEXTURE_WRAP_S, wrap);
        glSamplerParameteri(_uiLinear[i], GL_TEXTURE_WRAP_T, wrap);
    }
    glSamplerParameteri(_uiNearest, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(_uiNearest, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glSamplerParameteri(_uiNearest, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(_uiNearest, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenVertexArrays(1, &_uiVao);
    glGenBuffers(1, &_uiVbo);
    glBindVertexArray(_uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, _uiVbo);
    constexpr GLsizei uiStride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, uiStride, Offset(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, uiStride, Offset(2 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, uiStride, Offset(4 * sizeof(float)));
    glBindVertexArray(0);

    const std::uint8_t white[4] = {255, 255, 255, 255};
    _white = MakeTexture(1, 1, white, true);
    const std::uint8_t clear[4] = {255, 255, 255, 0};
    _clear = MakeTexture(1, 1, clear, true);
    // The default particle: a white dot whose alpha falls off smoothly to the rim.
    constexpr int dotSize = 32;
    std::vector<std::uint8_t> dot(dotSize * dotSize * 4, 255);
    for (int y = 0; y < dotSize; ++y)
        for (int x = 0; x < dotSize; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f) / dotSize * 2.0f - 1.0f;
            const float dy = (static_cast<float>(y) + 0.5f) / dotSize * 2.0f - 1.0f;
            const float a = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            dot[(static_cast<std::size_t>(y) * dotSize + static_cast<std::size_t>(x)) * 4 + 3] =
                static_cast<std::uint8_t>(a * a * 255.0f);
        }
    _dot = MakeTexture(dotSize, dotSize, dot.data(), false);

    bool shadowOk = true;
    for (ShadowMap& s : _shadow) {
        glGenTextures(1, &s.map);
        glBindTexture(GL_TEXTURE_2D, s.map);
        // 16 bits resolve a few millimetres over the light's depth range, finer than the bias, and
        // halve what the shadow pass writes and the lookups read.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, _shadowSize, _shadowSize, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_SHORT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &s.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, s.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, s.map, 0);
        const GLenum noColor = GL_NONE;
        glDrawBuffers(1, &noColor);  // ES has no glDrawBuffer
        glReadBuffer(GL_NONE);
        shadowOk = shadowOk && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!shadowOk) {
        Log::Error("Renderer: the shadow map frame buffer is incomplete");
        return false;
    }
    return true;
}

GlBackend::~GlBackend() {
    for (auto& [key, m] : _meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ebo);
        glDeleteBuffers(1, &m.boneVbo);
    }
    for (auto& [key, t] : _textures) glDeleteTextures(1, &t.id);
    for (auto& [key, t] : _surfaceTextures) glDeleteTextures(1, &t.id);
    for (auto& [key, c] : _uiCopies) glDeleteTextures(1, &c.id);
    glDeleteSamplers(2, _uiLinear);
    glDeleteSamplers(1, &_uiNearest);
    for (auto& [key, t] : _terrainCache) {
        glDeleteVertexArrays(1, &t.vao);
        glDeleteBuffers(1, &t.vbo);
        glDeleteBuffers(1, &t.ebo);
        glDeleteBuffers(1, &t.layerVbo);
        glDeleteTextures(1, &t.splat);
        glDeleteTextures(1, &t.layers);
    }
    for (Program* p : {&_litQuality[0], &_litQuality[1], &_litQuality[2], &_terrainQuality[0],
                       &_terrainQuality[1], &_terrainQuality[2], &_depth, &_depthLean, &_sky, &_skyClouds,
                       &_particle, &_ui, &_uiPlain, &_uiFolded, &_upscale, &_upscaleShaded})
        if (p->id) glDeleteProgram(p->id);
    for (auto& quality : _litLean)
        for (Program& p : quality)
            if (p.id) glDeleteProgram(p.id);
    for (auto* terrain : {&_terrainPlain, &_terrainSeam})
        for (auto& quality : *terrain)
            for (Program& p : quality)
                if (p.id) glDeleteProgram(p.id);
    const GLuint buffers[] = {_instanceVbo, _particleVbo, _uiVbo};
    glDeleteBuffers(3, buffers);
    const GLuint arrays[] = {_emptyVao, _particleVao, _uiVao};
    glDeleteVertexArrays(3, arrays);
    const GLuint textures[] = {_white,         _dot,           _clear,      _fboColor,
                               _shadow[0].map, _shadow[1].map, _sceneColor, _boneTexture};
    glDeleteTextures(8, textures);
    const GLuint renderbuffers[] = {_fboDepth, _msColor, _msDepth, _sceneDepth};
    glDeleteRenderbuffers(4, renderbuffers);
    const GLuint fbos[] = {_fbo, _shadow[0].fbo, _shadow[1].fbo, _msFbo, _sceneFbo};
    glDeleteFramebuffers(5, fbos);
}

// Allocated even when the frame goes straight to the window, because _fboWidth and _fboHeight hold
// the frame size for the rest of the class and ReadLastFrame draws into this buffer.
void GlBackend::EnsureTarget(int width, int height) {
    if (_fbo && width == _fboWidth && height == _fboHeight) return;
    AllocateColorDepthTarget(_fbo, _fboColor, _fboDepth, width, height, false, "the frame buffer");
    _fboWidth = width;
    _fboHeight = height;
    // New storage has undefined contents, so there is no finished frame until DrawInto completes.
    _drewFrame = false;
}

// Prepares whatever the 3D view needs besides the final target. It compares with the size stored
// by EnsureTarget, which therefore has to run first. With a 1920 by 1080 frame, a 1920 by 1080
// view needs no extra target, while a 1440 by 810 view turns scaling on.
void GlBackend::EnsureSceneTarget(int width, int height) {
    _scaled = width != _fboWidth || height != _fboHeight;
    // When scaling goes off, the target is kept with its size, so switching back to the same scale
    // allocates nothing.
    if (_scaled && (!_sceneFbo || width != _sceneWidth || height != _sceneHeight)) {
        AllocateColorDepthTarget(_sceneFbo, _sceneColor, _sceneDepth, width, height, true,
                                 "the 3D view's frame buffer");
        _sceneWidth = width;
        _sceneHeight = height;
    }
    // The multisampled storage follows the size of the 3D view, not of the frame, since it is
    // resolved before the upscale.
    if (_samples > 1 && (!_msFbo || width != _msWidth || height != _msHeight)) {
        if (!_msFbo) {
            glGenFramebuffers(1, &_msFbo);
            glGenRenderbuffers(1, &_msColor);
            glGenRenderbuffers(1, &_msDepth);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, _msColor);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, _samples, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, _msDepth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, _samples, GL_DEPTH24_STENCIL8, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, _msFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _msColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _msDepth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            Log::Error("Renderer: no " + std::to_string(_samples) +
                       "x multisampling here; drawing without it");
            // With this at 0, SceneTarget picks the scaled or final target in the same frame, and
            // both are ready because they were set up earlier. Later frames do not try
            // multisampling again.
            _samples = 0;
        }
        _msWidth = width;
        _msHeight = height;
    }
}

// Multisampling wins over scaling: with both, the scene goes to the multisampled buffer, is
// resolved into the scene buffer and is then scaled up.
GLuint GlBackend::SceneTarget() const {
    if (_samples > 1) return _msFbo;
    return _scaled ? _sceneFbo : FinalTarget();
}

// Returns the mesh's GPU copy, uploading it on first use or when its version has changed, and null
// when it cannot be drawn. It binds the mesh's own vertex array while uploading, so a caller has
// to bind the one it wants after this call. The pointer must not be null, since the version is
// read through it.
const GpuMesh* GlBackend::MeshFor(const std::shared_ptr<const Mesh>& mesh) {
    GpuMesh& g = _meshes[mesh.get()];
    const bool stale = g.source.expired() || g.version != mesh->version;
    // A brand-new entry has an empty weak pointer, which counts as expired, so first use and a
    // reused address both lead to an upload.
    if (!stale) return g.broken ? nullptr : &g;
    g.source = mesh;
    g.version = mesh->version;
    g.broken = false;
    const std::size_t count = mesh->vertices.size();
    // An index past the last vertex would make the GPU read outside the buffer, so the whole mesh
    // is refused before anything is uploaded.
    for (const std::uint32_t i : mesh->indices)
        if (i >= count) {
            Log::Error("Renderer: mesh '" + mesh->Path() + "' has an index past its " +
                       std::to_string(count) + " vertices; not drawn");
            g.broken = true;
            return nullptr;
        }
    std::vector<Vector3> normals = mesh->normals;
    // The source mesh is const, so missing or mismatched normals are computed on a temporary copy
    // that holds just the positions and triangles they depend on.
    if (normals.size() != count) {
        Mesh copy;
        copy.vertices = mesh->vertices;
        copy.indices = mesh->indices;
        copy.RecalculateNormals();
        normals = std::move(copy.normals);
    }
    std::vector<float> data;
    data.reserve(count * 12);
    for (std::size_t i = 0; i < count; ++i) {
        const Vector3 p = mesh->vertices[i];
        const Vector3 n = normals[i];
        // Texture coordinates and colours may be shorter than the vertex list: the vertices beyond
        // their end get (0, 0) and white.
        const Vector2 uv = i < mesh->uv.size() ? mesh->uv[i] : Vector2{};
        const Color c = i < mesh->colors.size() ? mesh->colors[i] : Color::White();
        data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y, c.r, c.g, c.b, c.a});
    }
    // The layout is recorded once per mesh, because the vertex array keeps it when the buffers get
    // new data. The instance attributes are enabled here without a source; DrawBatches points them
    // at the instance buffer before each draw.
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ebo);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        SetVertexLayout();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
        // Per instance: the model matrix, colour and corner occlusion (9 is the vertex's bone).
        for (const GLuint a : {4u, 5u, 6u, 7u, 8u, 10u, 11u}) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
    }
    // The index buffer is part of the vertex array's state, so binding the array brings it back
    // and the index upload below reaches the right buffer. The array buffer binding is not part of
    // it and has to be made separately.
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(std::uint32_t)), mesh->indices.data(),
                 GL_STATIC_DRAW);
    g.indexCount = static_cast<GLsizei>(mesh->indices.size());
    // Without its own bone indices a mesh reads the attribute's constant value (bone 0).
    if (mesh->bones.size() == count) {
        if (!g.boneVbo) glGenBuffers(1, &g.boneVbo);
        const std::vector<float> bones(mesh->bones.begin(), mesh->bones.end());
        glBindBuffer(GL_ARRAY_BUFFER, g.boneVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bones.size() * sizeof(float)), bones.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(9);
        glVertexAttribPointer(9, 1, GL_FLOAT, GL_FALSE, sizeof(float), Offset(0));
    } else {
        // A new version of a mesh may have lost its bones while the vertex array still has the
        // attribute enabled and pointing at old data.
        glDisableVertexAttribArray(9);
    }
    return &g;
}

// Returns the plain-value copy of a texture for UI, particles and clouds, or the fallback when
// there is nothing to show. An upload binds the new texture to the active unit, and callers then
// bind the returned name there.
GLuint GlBackend::TextureFor(const std::shared_ptr<const Texture>& texture, GLuint fallback) {
    if (!texture || texture->Width() <= 0 || texture->Height() <= 0) return fallback;
    GpuTexture& g = _textures[texture.get()];
    if (!g.source.expired() && g.version == texture->Version()) return g.id;
    // The old name is non-zero both when the texture has changed and when a new one took a deleted
    // one's address; without this the old GPU copy would be lost with its name overwritten.
    if (g.id) glDeleteTextures(1, &g.id);
    g.source = texture;
    g.version = texture->Version();
    g.id = MakeTexture(texture->Width(), texture->Height(), texture->Pixels().data(), texture->Repeat());
    return g.id;
}

GLuint GlBackend::SurfaceTextureFor(const std::shared_ptr<const Texture>& texture, Vector3& mean) {
    mean = {1.0f, 1.0f, 1.0f};
    if (!texture || texture->Width() <= 0 || texture->Height() <= 0) return _white;
    GpuTexture& g = _surfaceTextures[texture.get()];
    // The mean is computed only together with the upload, as it reads each pixel of the image. It
    // is cached beside the name, so later draws cost one lookup.
    if (g.source.expired() || g.version != texture->Version()) {
        if (g.id) glDeleteTextures(1, &g.id);
        g.source = texture;
        g.version = texture->Version();
        g.id = MakeTexture(texture->Width(), texture->Height(), texture->Pixels().data(), texture->Repeat(), true);
        g.mean = LinearMean(texture->Pixels());
    }
    mean = g.mean;
    return g.id;
}

const GpuTerrain* GlBackend::TerrainFor(const std::shared_ptr<const TerrainData>& terrain) {
    GpuTerrain& g = _terrainCache[terrain.get()];
    if (!g.source.expired() && g.version == terrain->version) return &g;
    g.source = terrain;
    g.version = terrain->version;
    const TerrainData& d = *terrain;
    const int res = d.heightResolution;
    const float cell = static_cast<float>(res - 1);
    const float dx = d.size.x / cell;
    const float dz = d.size.z / cell;
    std::vector<float> data;
    data.reserve(static_cast<std::size_t>(res * res) * 12);
    for (int z = 0; z < res; ++z)
        for (int x = 0; x < res; ++x) {
            const float h = d.HeightAt(x, z) * d.size.y;
            // Normal from the slopes across neighbouring samples.
            const float sx = (d.HeightAt(x + 1, z) - d.HeightAt(x - 1, z)) * d.size.y /
                             (dx * static_cast<float>((x > 0 && x < res - 1) ? 2 : 1));
            const float sz = (d.HeightAt(x, z + 1) - d.HeightAt(x, z - 1)) * d.size.y /
                             (dz * static_cast<float>((z > 0 && z < res - 1) ? 2 : 1));
            const Vector3 n = Vector3{-sx, 1.0f, -sz}.Normalized();
            const float u = static_cast<float>(x) / cell;
            const float v = static_cast<float>(z) / cell;
            data.insert(data.end(), {u * d.size.x, h, v * d.size.z, n.x, n.y, n.z, u, v, 1, 1, 1, 1});
        }
    // The first four layers' weights as one RGBA texture, row z = 0 first (so v follows z).
    const int w = std::max(1, d.alphamapWidth);
    const int h = std::max(1, d.alphamapHeight);
    std::vector<std::uint8_t> splat(static_cast<std::size_t>(w * h) * 4, 0);
    if (d.layers.empty()) {
        for (std::size_t i = 0; i < splat.size(); i += 4) splat[i] = 255;
    } else {
        for (int z = 0; z < d.alphamapHeight; ++z)
            for (int x = 0; x < d.alphamapWidth; ++x) {
                const auto weights = d.GetAlphamap(x, z);
                for (std::size_t l = 0; l < std::min<std::size_t>(4, weights.size()); ++l)
                    splat[static_cast<std::size_t>((z * w + x) * 4) + l] =
                        static_cast<std::uint8_t>(std::lround(std::clamp(weights[l], 0.0f, 1.0f) * 255.0f));
            }
    }
    if (d.layers.size() > 4)
        Log::Error("Renderer: terrain '" + d.Path() + "' has " + std::to_string(d.layers.size()) +
                   " layers; only the first 4 are drawn");
    // A cell is plain when the splat texels its pixels can filter from (the bilinear taps over
    // its uv span, one texel of margin) weigh at most one layer between them.
    const auto layerMask = [&](int x, int z) {
        const std::uint8_t* t = &splat[static_cast<std::size_t>((z * w + x) * 4)];
        return (t[0] ? 1 : 0) | (t[1] ? 2 : 0) | (t[2] ? 4 : 0) | (t[3] ? 8 : 0);
    };
    const auto texelSpan = [&](int c, int texels, int& lo, int& hi) {
        lo = static_cast<int>(std::floor(static_cast<float>(c) / cell * static_cast<float>(texels) - 0.5f)) - 1;
        hi = static_cast<int>(std::floor(static_cast<float>(c + 1) / cell * static_cast<float>(texels) - 0.5f)) + 2;
        lo = std::clamp(lo, 0, texels - 1);
        hi = std::clamp(hi, 0, texels - 1);
    };
    // The cell's one layer (0-3), or -1 for a seam (or a cell without any layer, whose pixels
    // the seam program works out as before).
    const auto plainLayer = [&](int x, int z) {
        int x0, x1, z0, z1;
        texelSpan(x, w, x0, x1);
        texelSpan(z, h, z0, z1);
        int mask = 0;
        for (int tz = z0; tz <= z1; ++tz)
            for (int tx = x0; tx <= x1; ++tx) mask |= layerMask(tx, tz);
        if (mask == 0 || (mask & (mask - 1)) != 0) return -1;
        int layer = 0;
        while (!(mask & (1 << layer))) ++layer;
        return layer;
    };
    // Each cell's two triangles end at its (x, z) corner, which ends no other cell's: a flat
    // attribute there gives the plain cell's layer to its pixels.
    std::vector<float> cellLayers(static_cast<std::size_t>(res * res), 0.0f);
    std::vector<std::uint32_t> parts[2];
    parts[0].reserve(static_cast<std::size_t>((res - 1) * (res - 1)) * 6);
    g.blocks.clear();
    for (int bz = 0; bz + 1 < res; bz += kTerrainBlockCells)
        for (int bx = 0; bx + 1 < res; bx += kTerrainBlockCells) {
            GpuTerrain::Block block;
            for (int k = 0; k < 2; ++k) block.first[k] = static_cast<GLsizei>(parts[k].size());
            const int endZ = std::min(res - 1, bz + kTerrainBlockCells);
            const int endX = std::min(res - 1, bx + kTerrainBlockCells);
            float low = d.HeightAt(bx, bz) * d.size.y;
            float high = low;
            for (int z = bz; z < endZ; ++z)
                for (int x = bx; x < endX; ++x) {
                    const auto i = static_cast<std::uint32_t>(z * res + x);
                    const auto up = i + static_cast<std::uint32_t>(res);
                    // Clockwise seen from above (+y) in engine space.
                    const int layer = plainLayer(x, z);
                    if (layer >= 0) cellLayers[i] = static_cast<float>(layer);
                    auto& part = parts[layer < 0 ? 1 : 0];
                    part.insert(part.end(), {up, up + 1, i, up + 1, i + 1, i});
                }
            for (int z = bz; z <= endZ; ++z)
                for (int x = bx; x <= endX; ++x) {
                    const float y = d.HeightAt(x, z) * d.size.y;
                    low = std::min(low, y);
                    high = std::max(high, y);
                }
            for (int k = 0; k < 2; ++k) block.count[k] = static_cast<GLsizei>(parts[k].size()) - block.first[k];
            const Vector3 min{static_cast<float>(bx) * dx, low, static_cast<float>(bz) * dz};
            const Vector3 max{static_cast<float>(endX) * dx, high, static_cast<float>(endZ) * dz};
            block.centre = (min + max) * 0.5f;
            block.extents = (max - min) * 0.5f + Vector3::One() * 0.01f;
            g.blocks.push_back(block);
        }
    const auto seamStart = static_cast<GLsizei>(parts[0].size());
    for (GpuTerrain::Block& b : g.blocks) b.first[1] += seamStart;
    std::vector<std::uint32_t>& indices = parts[0];
    indices.insert(indices.end(), parts[1].begin(), parts[1].end());
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ebo);
        glGenBuffers(1, &g.layerVbo);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        SetVertexLayout();
        glBindBuffer(GL_ARRAY_BUFFER, g.layerVbo);
        glEnableVertexAttribArray(kTerrainLayerAttribute);
        glVertexAttribPointer(kTerrainLayerAttribute, 1, GL_FLOAT, GL_FALSE, sizeof(float), Offset(0));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    }
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.layerVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(cellLayers.size() * sizeof(float)),
                 cellLayers.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    g.indexCount = static_cast<GLsizei>(indices.size());

    if (!g.splat) glGenTextures(1, &g.splat);
    glBindTexture(GL_TEXTURE_2D, g.splat);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, splat.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return &g;
}

void GlBackend::EnsureLayerArray(GpuTerrain& g, const TerrainData& d) {
    std::vector<const Texture*> sources;
    std::vector<std::uint64_t> versions;
    int size = 1;
    for (std::size_t l = 0; l < 4; ++l) {
        const Texture* t = l < d.layers.size() ? d.layers[l].texture.get() : nullptr;
        if (t && (t->Width() <= 0 || t->Height() <= 0)) t = nullptr;
        sources.push_back(t);
        versions.push_back(t ? t->Version() : 0);
        if (t) size = std::max({size, t->Width(), t->Height()});
    }
    if (g.layers && sources == g.layerSources && versions == g.layerVersions) return;
    g.layerSources = sources;
    g.layerVersions = versions;
    // Each layer at the common size: a smaller one is scaled up bilinearly, wrapping round as
    // it tiles; a missing one is white, as the layer's own texture unit would show it.
    const auto side = static_cast<std::size_t>(size);
    std::vector<std::uint8_t> slices(side * side * 4 * 4, 255);
    for (std::size_t l = 0; l < 4; ++l) {
        const Texture* t = sources[l];
        if (!t) continue;
        const int w = t->Width(), h = t->Height();
        const auto& px = t->Pixels();
        std::uint8_t* out = slices.data() + l * side * side * 4;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const float u = (static_cast<float>(x) + 0.5f) * static_cast<float>(w) / static_cast<float>(size) - 0.5f;
                const float v = (static_cast<float>(y) + 0.5f) * static_cast<float>(h) / static_cast<float>(size) - 0.5f;
                const int x0 = static_cast<int>(std::floor(u)), y0 = static_cast<int>(std::floor(v));
                const float fx = u - static_cast<float>(x0), fy = v - static_cast<float>(y0);
                const auto at = [&](int ix, int iy, int k) {
                    const int cx = ((ix % w) + w) % w, cy = ((iy % h) + h) % h;
                    return static_cast<float>(px[(static_cast<std::size_t>(cy) * static_cast<std::size_t>(w) +
                                                  static_cast<std::size_t>(cx)) * 4 + static_cast<std::size_t>(k)]);
                };
                for (int k = 0; k < 4; ++k) {
                    const float top = at(x0, y0, k) * (1.0f - fx) + at(x0 + 1, y0, k) * fx;
                    const float bottom = at(x0, y0 + 1, k) * (1.0f - fx) + at(x0 + 1, y0 + 1, k) * fx;
                    out[(static_cast<std::size_t>(y) * side + static_cast<std::size_t>(x)) * 4 + static_cast<std::size_t>(k)] =
                        static_cast<std::uint8_t>(std::lround(std::clamp(top * (1.0f - fy) + bottom * fy, 0.0f, 255.0f)));
                }
            }
    }
    if (!g.layers) glGenTextures(1, &g.layers);
    glActiveTexture(GL_TEXTURE0 + kLayerArrayUnit);
    glBindTexture(GL_TEXTURE_2D_ARRAY, g.layers);
    UploadWithMipmaps(GL_TEXTURE_2D_ARRAY, size, size, 4, slices.data());
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glActiveTexture(GL_TEXTURE0);
}

// Sends the instances of the whole frame in one go, and the shadow and lit passes then read their
// own ranges from it. It has to run before either pass.
void GlBackend::UploadInstances(const RenderFrame& frame) {
    const std::size_t bytes = frame.instances.size() * sizeof(RenderInstance);
    glBindBuffer(GL_ARRAY_BUFFER, _instanceVbo);
    if (bytes > _instanceCapacity) {
        // At least doubles, so a slowly growing scene does not reallocate each frame: with 4096
        // bytes in place, a need of 5000 allocates 8192, and a need of 10000 allocates 10000.
        _instanceCapacity = std::max<std::size_t>(bytes, _instanceCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_instanceCapacity), nullptr, GL_STREAM_DRAW);
    } else {
        // Orphan last frame's storage so the driver need not wait for it.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_instanceCapacity), nullptr, GL_STREAM_DRAW);
    }
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), frame.instances.data());
    UploadBones(frame);
}

// Fills the bone texture row by row. Batches refer to bones by their index in this list, which the
// vertex shader turns into a row and a column. A frame without bones returns early, because no
// batch then reads the texture.
void GlBackend::UploadBones(const RenderFrame& frame) {
    if (frame.bones.empty()) return;
    // The list is uploaded as raw floats, so the bone structure must have no padding and no
    // further members.
    static_assert(sizeof(RenderBone) == 12 * sizeof(float), "three RGBA32F texels per bone");
    const auto count = static_cast<int>(frame.bones.size());
    // Rounds up: 700 bones need 3 rows, two full ones and one with 18 bones, which is 54 texels.
    const int rows = (count + kBonesPerRow - 1) / kBonesPerRow;
    glActiveTexture(GL_TEXTURE0 + kBoneUnit);
    if (!_boneTexture) {
        glGenTextures(1, &_boneTexture);
        glBindTexture(GL_TEXTURE_2D, _boneTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glBindTexture(GL_TEXTURE_2D, _boneTexture);
    // Reallocating throws away the old texels, which does no harm since the frame's bones are
    // written in full below.
    if (rows > _boneRows) {
        _boneRows = std::max(rows, _boneRows * 2);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kBonesPerRow * 3, _boneRows, 0, GL_RGBA, GL_FLOAT,
                     nullptr);
    }
    const int full = count / kBonesPerRow;
    const int rest = count % kBonesPerRow;
    // Full rows go up as one rectangle. The last, partial row needs its own upload, because a
    // full-width one would read past the end of the list.
    if (full > 0)
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kBonesPerRow * 3, full, GL_RGBA, GL_FLOAT,
                        frame.bones.data());
    if (rest > 0)
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, full, rest * 3, 1, GL_RGBA, GL_FLOAT,
                        frame.bones.data() + static_cast<std::ptrdiff_t>(full) * kBonesPerRow);
    // Makes unit 0 active again and leaves the bone texture bound to its own unit for both passes.
    glActiveTexture(GL_TEXTURE0);
}

const Program& GlBackend::MeshProgram(int quality, int variant, bool depth) {
    quality = std::clamp(quality, 0, 2);
    variant &= depth ? kSkinned : kVariants - 1;
    Program& full = depth ? _depth : _litQuality[quality];
    if (depth && variant == kSkinned) return full;
    Program& lean = depth ? _depthLean : _litLean[quality][variant];
    if (lean.id || lean.broken) return lean.id ? lean : full;  // asked for every batch: no strings
    std::string defines = _measureDefines;
    if (!(variant & kSkinned)) defines = WithSwitches(defines, {"NO_BONES"});
    if (!(variant & kOccluded)) defines = WithSwitches(defines, {"NO_OCCLUSION"});
    if (depth) return LinkVariant(lean, full, kDepthFragment, "depth", defines + "#define QUALITY 0\n");
    return LinkVariant(
        lean, full, std::string(kColourChunk) + kLitFragment, "lit",
        WithFrameSwitches(defines, variant) + "#define QUALITY " + std::to_string(quality) + "\n");
}

int GlBackend::Switches(const RenderFrame& frame, bool receiveShadows) const {
    const int shadow = receiveShadows && frame.shadowMode > 0 ? std::min(frame.shadowMode, 2) : 0;
    const int fog = frame.fogMode < 0 ? 0 : 1 + std::min(frame.fogMode, 2);
    return shadow << kShadowShift | fog << kFogShift;
}

std::string GlBackend::WithFrameSwitches(const std::string& defines, int switches) {
    const int shadow = (switches >> kShadowShift) & 3, fog = (switches >> kFogShift) & 3;
    // A measurement that leaves fog or the lookups out has the NO_ switch already, which wins.
    std::string out = shadow == 0 ? WithSwitches(defines, {"NO_SHADOW_LOOKUPS"})
                                  : defines + "#define SHADOW_MODE " + std::to_string(shadow) + "\n";
    if (switches & kVertexFog) out += "#define VERTEX_FOG 1\n";
    return fog == 0 ? WithSwitches(out, {"NO_FOG"})
                    : out + "#define FOG_MODE " + std::to_string(fog - 1) + "\n";
}

float GlBackend::VertexFogEdge(const RenderFrame& frame) {
    if (frame.quality > 1 || frame.fogMode < 0) return 0.0f;
    if (frame.fogMode == 0) return 0.5f * std::max(frame.fogStart, 0.0f);
    return 0.04f / std::max(frame.fogDensity, 1e-4f);
}

bool GlBackend::TerrainFogsPerVertex(const RenderFrame& frame) {
    const float edge = VertexFogEdge(frame);
    for (const TerrainDraw& t : frame.terrains) {
        const float cells = static_cast<float>(std::max(t.data->heightResolution - 1, 1));
        const float x = t.data->size.x / cells, z = t.data->size.z / cells;
        if (std::sqrt(x * x + z * z) > edge) return false;
    }
    return edge > 0.0f;
}

const Program& GlBackend::LinkVariant(Program& variant, const Program& full, const std::string& fragment,
                                      const char* name, const std::string& defines) {
    if (!variant.id && !variant.broken) {
        variant.id = Link(_window.Flavour(), std::string(kColourChunk) + kMeshVertex, fragment, name, defines);
        variant.broken = !variant.id;
    }
    return variant.id ? variant : full;
}

void GlBackend::DrawBatches(const RenderFrame& frame, const std::vector<RenderBatch>& batches, bool material) {
    const Program* current = nullptr;
    // Frame uniforms set in this pass: a frame's batches differ by variant and receiving shadows.
    std::array<const Program*, 2 * (kFullVariant + 1)> ready{};
    const int switches[2] = {Switches(frame, false), Switches(frame, true)};
    for (const RenderBatch& batch : batches) {
        const GpuMesh* mesh = MeshFor(batch.mesh);
        if (!mesh || mesh->indexCount == 0) continue;
        const int variant = (batch.bonesPerInstance > 0 ? kSkinned : 0) | (batch.occlusion ? kOccluded : 0) |
                            (material ? switches[batch.receiveShadows ? 1 : 0] : 0);
        const Program& program = MeshProgram(frame.quality, variant, !material);
        if (&program != current) {
            current = &program;
            const auto slot = std::find(ready.begin(), ready.end(), &program);
            if (slot != ready.end()) {
                glUseProgram(program.id);
            } else {
                if (material)
                    SetFrameUniforms(program, frame);
                else
                    SetDepthUniforms(program, frame);
                *std::find(ready.begin(), ready.end(), nullptr) = &program;
            }
        }
        glBindVertexArray(mesh->vao);
        glBindBuffer(GL_ARRAY_BUFFER, _instanceVbo);
        const std::size_t base = batch.firstInstance * sizeof(RenderInstance);
        for (GLuint a = 0; a < 4; ++a)
            glVertexAttribPointer(4 + a, 4, GL_FLOAT, GL_FALSE, sizeof(RenderInstance),
                                  Offset(base + a * 4 * sizeof(float)));
        glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(RenderInstance),
                              Offset(base + offsetof(RenderInstance, color)));
        program.Int("uFirstBone", static_cast<int>(batch.firstBone));
        program.Int("uBonesPerInstance", static_cast<int>(batch.bonesPerInstance));
        for (GLuint a = 0; a < 2; ++a)
            glVertexAttribPointer(10 + a, 4, GL_FLOAT, GL_FALSE, sizeof(RenderInstance),
                                  Offset(base + offsetof(RenderInstance, occlusion) + a * 4 * sizeof(float)));
        if (material) {
            glActiveTexture(GL_TEXTURE0);
            Vector3 mean;
            glBindTexture(GL_TEXTURE_2D, SurfaceTextureFor(batch.texture, mean));
            program.Vec3("uTextureMean", mean);
            program.Vec4("uUvTransform", batch.uvTransform);
            program.Float("uWorldTile", batch.worldTile);
            program.Float("uEmission", batch.emission);
            program.Int("uReceiveShadows", batch.receiveShadows ? 1 : 0);
        }
        glDrawElementsInstanced(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(batch.instanceCount));
        if (FrameProfiler::Enabled())
            FrameProfiler::AddDraw(material ? FramePhase::OpaquePass : FramePhase::ShadowPass,
                                   static_cast<std::int64_t>(mesh->indexCount / 3) * batch.instanceCount);
    }
}

const Program& GlBackend::TerrainProgram(const RenderFrame& frame, bool plainCells) {
    const int quality = std::clamp(frame.quality, 0, 2);
    const int switches = Switches(frame, true) | (TerrainFogsPerVertex(frame) ? kVertexFog : 0);
    Program& variant = (plainCells ? _terrainPlain : _terrainSeam)[quality][switches >> kShadowShift];
    const auto fallback = [&]() -> const Program& {
        return plainCells ? TerrainProgram(frame, false) : _terrainQuality[quality];
    };
    if (variant.id || variant.broken) return variant.id ? variant : fallback();
    std::string defines = WithSwitches(_measureDefines, {"NO_BONES", "NO_OCCLUSION"});
    if (plainCells) defines = WithSwitches(defines, {"NO_TERRAIN_BLEND", "PLAIN_CELLS"});
    return LinkVariant(variant, fallback(), std::string(kColourChunk) + kLitFragment, "terrain",
                       WithFrameSwitches(defines, switches) + "#define QUALITY " + std::to_string(quality) +
                           "\n#define TERRAIN 1\n");
}

void GlBackend::DrawTerrains(const RenderFrame& frame, const Program& plain, const Program& seam, bool shadowPass) {
    for (const TerrainDraw& t : frame.terrains) {
        if (shadowPass && !t.castShadows) continue;
        const GpuTerrain* g = TerrainFor(t.data);
        glBindVertexArray(g->vao);
        // One instance: the model matrix and colour come from constant attribute values.
        glVertexAttrib4f(4, 1, 0, 0, 0);
        glVertexAttrib4f(5, 0, 1, 0, 0);
        glVertexAttrib4f(6, 0, 0, 1, 0);
        glVertexAttrib4f(7, t.origin.x, t.origin.y, t.origin.z, 1);
        glVertexAttrib4f(8, 1, 1, 1, 1);
        glVertexAttrib4f(10, 1, 1, 1, 1);
        glVertexAttrib4f(11, 1, 1, 1, 1);
        float tiles[8];
        float means[12];
        if (!shadowPass) {
            glActiveTexture(GL_TEXTURE2);
            glBindTexture(GL_TEXTURE_2D, g->splat);
            for (std::size_t l = 0; l < 4; ++l) {
                const bool has = l < t.data->layers.size();
                glActiveTexture(static_cast<GLenum>(GL_TEXTURE3 + l));
                Vector3 mean;
                glBindTexture(GL_TEXTURE_2D, SurfaceTextureFor(has ? t.data->layers[l].texture : nullptr, mean));
                const Vector2 tile = has ? t.data->layers[l].tileSize : Vector2{1, 1};
                tiles[l * 2] = t.data->size.x / std::max(1e-3f, tile.x);
                tiles[l * 2 + 1] = t.data->size.z / std::max(1e-3f, tile.y);
                means[l * 3] = mean.x;
                means[l * 3 + 1] = mean.y;
                means[l * 3 + 2] = mean.z;
            }
            EnsureLayerArray(*const_cast<GpuTerrain*>(g), *t.data);
            glActiveTexture(GL_TEXTURE0 + kLayerArrayUnit);
            glBindTexture(GL_TEXTURE_2D_ARRAY, g->layers);
            glActiveTexture(GL_TEXTURE0);
        }
        const auto view =
            RenderMath::Frustum::FromClip(shadowPass ? frame.shadowViewProjection : frame.viewProjection);
        for (int part = 0; part < 2; ++part) {
            const Program& program = part == 0 ? plain : seam;
            glUseProgram(program.id);
            program.Int("uBonesPerInstance", 0);
            if (!shadowPass) {
                program.Vec4("uUvTransform", {1, 1, 0, 0});
                program.Float("uWorldTile", 0.0f);
                program.Float("uEmission", 0.0f);
                program.Int("uReceiveShadows", 1);
                glUniform2fv(program.Loc("uLayerTiles"), 4, tiles);
                glUniform3fv(program.Loc("uLayerMeans"), 4, means);
            }
            // The part's runs of the blocks inside the pass's view box; neighbours in the index
            // buffer go in one draw.
            GLsizei runFirst = 0, runCount = 0;
            const auto flush = [&]() {
                if (runCount == 0) return;
                glDrawElements(GL_TRIANGLES, runCount, GL_UNSIGNED_INT,
                               Offset(static_cast<std::size_t>(runFirst) * sizeof(std::uint32_t)));
                if (FrameProfiler::Enabled())
                    FrameProfiler::AddDraw(shadowPass ? FramePhase::ShadowPass : FramePhase::OpaquePass, runCount / 3);
                runCount = 0;
            };
            for (const GpuTerrain::Block& b : g->blocks) {
                if (b.count[part] == 0) continue;
                const bool inView = view.Intersects(t.origin + b.centre, b.extents);
                if (!inView || runFirst + runCount != b.first[part]) flush();
                if (!inView) continue;
                if (runCount == 0) runFirst = b.first[part];
                runCount += b.count[part];
            }
            flush();
        }
    }
}

void GlBackend::SetFrameUniforms(const Program& p, const RenderFrame& frame) {
    glUseProgram(p.id);
    p.Mat4("uViewProjection", frame.viewProjection);
    // Light clip space to shadow-map texture space happens in the shader (* 0.5 + 0.5).
    // The light view of the map being sampled: this frame's, or the last frame's when it lags.
    const ShadowMap& shadow = _shadow[std::max(_shadowUsed, 0)];
    p.Mat4("uShadowMatrix", shadow.matrix);
    p.Float("uNormalBias", shadow.texelWorld * 1.5f);
    p.Vec3("uLightDirection", frame.lightDirection);
    p.LinearRgb("uLightColor", frame.hasLight ? frame.lightColor : Color::Black(), frame.lightIntensity);
    // The sky's light from above leans to the sky's colour; the ground bounces back less of it,
    // tinted by the ground.
    const auto tint = [](Color c, float toward) {
        const float luma = std::max(0.05f, 0.3f * c.r + 0.59f * c.g + 0.11f * c.b);
        return Color{1.0f + (c.r / luma - 1.0f) * toward, 1.0f + (c.g / luma - 1.0f) * toward,
                     1.0f + (c.b / luma - 1.0f) * toward, 1.0f};
    };
    const Color sky = tint(frame.skyTop, 0.15f);
    const Color ground = tint(frame.skyBottom, 0.5f);
    const Color a = frame.ambient;
    p.LinearRgb("uAmbientSky", {a.r * sky.r, a.g * sky.g, a.b * sky.b, 1.0f});
    p.LinearRgb("uAmbientGround", {a.r * ground.r, a.g * ground.g, a.b * ground.b, 1.0f}, 0.75f);
    p.LinearRgb("uSkyTop", frame.skyTop);
    p.LinearRgb("uSkyHorizon", frame.skyHorizon);
    p.LinearRgb("uSkyBottom", frame.skyBottom);
    p.Int("uShadowMode", frame.shadowMode);
    p.Float("uShadowStrength", frame.shadowStrength);
    p.Float("uShadowTexel", 1.0f / static_cast<float>(_shadowSize));
    p.Int("uFogMode", frame.fogMode);
    p.LinearRgb("uFogColor", frame.fogColor);
    const float fogRange = std::max(frame.fogEnd - frame.fogStart, 1e-4f);
    p.Vec3("uFogParams", {frame.fogDensity, 1.0f / fogRange, frame.fogEnd / fogRange});
    p.Vec3("uCameraPosition", frame.cameraPosition);
    p.Int("uShadowMap", 1);
    p.Int("uMainTexture", 0);
    p.Int("uSplat", 2);
    p.Int("uLayer0", 3);
    p.Int("uLayer1", 4);
    p.Int("uLayer2", 5);
    p.Int("uLayer3", 6);
    p.Int("uBones", static_cast<int>(kBoneUnit));
    p.Int("uLayers", static_cast<int>(kLayerArrayUnit));
}

void GlBackend::SetDepthUniforms(const Program& p, const RenderFrame& frame) {
    glUseProgram(p.id);
    p.Mat4("uViewProjection", frame.shadowViewProjection);
    p.Mat4("uShadowMatrix", frame.shadowViewProjection);
    p.Float("uNormalBias", 0.0f);
    p.Int("uBones", static_cast<int>(kBoneUnit));
    p.Vec4("uUvTransform", {1, 1, 0, 0});
    p.Float("uWorldTile", 0.0f);
}

void GlBackend::ShadowPass(const RenderFrame& frame) {
    glBindFramebuffer(GL_FRAMEBUFFER, _shadow[_shadowLatest].fbo);
    glViewport(0, 0, _shadowSize, _shadowSize);
    glClear(GL_DEPTH_BUFFER_BIT);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);  // not sampled while it is being written
    glActiveTexture(GL_TEXTURE0);
    // Casters are drawn by their back faces: half the triangles of a closed mesh, and the depth
    // kept is the far side's, so lit faces do not shadow themselves. An open mesh (a plane, a
    // quad) casts only when the light reaches its back. The offset takes care of the rest.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    glFrontFace(GL_CW);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    DrawBatches(frame, frame.shadowBatches, false);
    // A terrain is an open surface seen from above: both faces.
    glDisable(GL_CULL_FACE);
    const Program& terrainDepth = MeshProgram(frame.quality, 0, true);
    SetDepthUniforms(terrainDepth, frame);
    DrawTerrains(frame, terrainDepth, terrainDepth, true);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glCullFace(GL_BACK);
}

void GlBackend::SkyPass(const RenderFrame& frame) {
    const bool clouds = frame.cloudTexture && frame.quality > 0;
    const Program& sky = clouds ? _skyClouds : _sky;
    glUseProgram(sky.id);
    sky.Mat4("uInverseViewProjection", frame.inverseViewProjection);
    sky.Vec3("uCameraPosition", frame.cameraPosition);
    sky.LinearRgb("uSkyTop", frame.skyTop);
    sky.LinearRgb("uSkyHorizon", frame.skyHorizon);
    sky.LinearRgb("uSkyBottom", frame.skyBottom);
    sky.Vec3("uSunDirection", -frame.lightDirection);
    sky.LinearRgb("uSunColor", frame.hasLight ? frame.lightColor : Color::Black(), frame.lightIntensity);
    if (clouds) {
        sky.Int("uCloudTexture", 0);
        sky.Vec2("uCloudOffset", frame.cloudOffset.x, frame.cloudOffset.y);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, clouds ? TextureFor(frame.cloudTexture, _white) : _white);
    // Seen from below, the clouds are magnified nearly everywhere they show (they fade out toward
    // the horizon before their texels shrink): one level and no mipmap choice per pixel.
    if (clouds) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(_emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    if (FrameProfiler::Enabled()) FrameProfiler::AddDraw(FramePhase::SkyPass, 1);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
}

// Uploads the particles of the frame together and draws them in the order of the draw list. They
// are tested against the scene's depth but do not write their own, so one transparent square does
// not cut a hole into another. What is drawn later lies on top.
void GlBackend::ParticlePass(const RenderFrame& frame) {
    if (frame.particles.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, _particleVbo);
    const std::size_t bytes = frame.particles.size() * sizeof(ParticleInstance);
    if (bytes > _particleCapacity) _particleCapacity = std::max<std::size_t>(bytes, _particleCapacity * 2);
    // Asking for new storage before filling it lets the driver finish earlier draws from the old
    // storage without a wait.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_particleCapacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), frame.particles.data());
    glUseProgram(_particle.id);
    _particle.Mat4("uViewProjection", frame.viewProjection);
    _particle.Vec3("uRight", frame.cameraRight);
    _particle.Vec3("uUp", frame.cameraUp);
    _particle.Int("uTexture", 0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(_particleVao);
    glActiveTexture(GL_TEXTURE0);
    for (const ParticleDraw& d : frame.particleDraws) {
        glBindTexture(GL_TEXTURE_2D, TextureFor(d.texture, _dot));
        const std::size_t base = d.first * sizeof(ParticleInstance);
        // Moves both attributes to the draw's first particle, for the same reason as with mesh
        // batches: the draw call itself cannot start at a later instance.
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance), Offset(base));
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                              Offset(base + offsetof(ParticleInstance, color)));
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(d.count));
        if (FrameProfiler::Enabled()) FrameProfiler::AddDraw(FramePhase::ParticlePass, 2 * d.count);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

std::optional<std::size_t> FullScreenShade(const UiDrawList& ui, int width, int height) {
    for (std::size_t i = 0; i < ui.quads.size(); ++i) {
        const UiQuad& q = ui.quads[i];
        if (!q.texture && q.rotation == 0.0f && q.min.x <= 0.0f && q.min.y <= 0.0f &&
            q.max.x >= static_cast<float>(width) && q.max.y >= static_cast<float>(height))
            return i;
    }
    return std::nullopt;
}

Color ClampedColor(Color c) {
    return {std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f), std::clamp(c.b, 0.0f, 1.0f),
            std::clamp(c.a, 0.0f, 1.0f)};
}

/// The copy of a UI image at its quad's `width` x `height` pixels, with what trilinear filtering at
/// level of detail `lod` gives each pixel's centre (two mipmap levels, each bilinear, mixed), rows
/// from the top. Drawn from it texel for texel, a software renderer reads one texel a pixel instead
/// of eight, and the image looks as before.
std::vector<std::uint8_t> TrilinearCopy(const Texture& source, Vector2 uvMin, Vector2 uvMax, int width,
                                        int height, float lod) {
    const int first = static_cast<int>(std::floor(lod));
    const float between = lod - static_cast<float>(first);
    struct Level {
        std::vector<std::uint8_t> pixels;
        int w, h;
    };
    std::vector<Level> levels{{source.Pixels(), source.Width(), source.Height()}};
    while (static_cast<int>(levels.size()) <= first + 1 && (levels.back().w > 1 || levels.back().h > 1)) {
        const Level& above = levels.back();
        Level next{{}, std::max(1, above.w / 2), std::max(1, above.h / 2)};
        HalveRgba(above.pixels.data(), above.w, above.h, 1, next.pixels);
        levels.push_back(std::move(next));
    }
    const auto wrap = [&](int i, int n) {
        return source.Repeat() ? ((i % n) + n) % n : std::clamp(i, 0, n - 1);
    };
    // s, t as the sampler takes them: t = 0 is the image's top row.
    const auto bilinear = [&](const Level& l, float s, float t, float out[4]) {
        const float x = s * static_cast<float>(l.w) - 0.5f, y = t * static_cast<float>(l.h) - 0.5f;
        const float x0 = std::floor(x), y0 = std::floor(y);
        const float fx = x - x0, fy = y - y0;
        const int xs[2] = {wrap(static_cast<int>(x0), l.w), wrap(static_cast<int>(x0) + 1, l.w)};
        const int ys[2] = {wrap(static_cast<int>(y0), l.h), wrap(static_cast<int>(y0) + 1, l.h)};
        for (int k = 0; k < 4; ++k) {
            const auto at = [&](int xi, int yi) {
                return static_cast<float>(
                    l.pixels[(static_cast<std::size_t>(ys[yi]) * l.w + xs[xi]) * 4 + k]);
            };
            const float top = at(0, 0) + (at(1, 0) - at(0, 0)) * fx;
            const float bottom = at(0, 1) + (at(1, 1) - at(0, 1)) * fx;
            out[k] = top + (bottom - top) * fy;
        }
    };
    const Level& near = levels[std::min<std::size_t>(first, levels.size() - 1)];
    const Level& far = levels[std::min<std::size_t>(first + 1, levels.size() - 1)];
    std::vector<std::uint8_t> copy(static_cast<std::size_t>(width) * height * 4);
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col) {
            const float u =
                uvMin.x + (static_cast<float>(col) + 0.5f) / static_cast<float>(width) * (uvMax.x - uvMin.x);
            const float v = uvMin.y + (static_cast<float>(height - row) - 0.5f) / static_cast<float>(height) *
                                          (uvMax.y - uvMin.y);
            float a[4], b[4];
            bilinear(near, u, 1.0f - v, a);
            bilinear(far, u, 1.0f - v, b);
            std::uint8_t* out = copy.data() + (static_cast<std::size_t>(row) * width + col) * 4;
            for (int k = 0; k < 4; ++k)
                out[k] = static_cast<std::uint8_t>(
                    std::clamp(std::lround(a[k] + (b[k] - a[k]) * between), 0L, 255L));
        }
    return copy;
}

GLuint GlBackend::UiCopyFor(const UiQuad& q, int width, int height, float lod) {
    const Texture& t = *q.texture;
    UiCopy& c = _uiCopies[{&t, width, height, q.uvMin.x, q.uvMin.y, q.uvMax.x, q.uvMax.y}];
    if (c.source.expired() || c.version != t.Version()) {
        if (c.id) glDeleteTextures(1, &c.id);
        c = {q.texture, t.Version(), _frames, 0};
        return 0;
    }
    // Made once the image was drawn so two frames running: one that grows or shrinks makes none.
    // One a frame (a 200 px copy takes the CPU about 2 ms): a screen of new images does not stall.
    const bool steady = c.lastUsed >= _frames - 1;
    c.lastUsed = _frames;
    if (!c.id && steady && _uiCopiedAt != _frames) {
        _uiCopiedAt = _frames;
        const std::vector<std::uint8_t> pixels = TrilinearCopy(t, q.uvMin, q.uvMax, width, height, lod);
        glGenTextures(1, &c.id);
        glBindTexture(GL_TEXTURE_2D, c.id);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    }
    return c.id;
}

UiSource GlBackend::UiSourceFor(const UiQuad& q, float screenW, float screenH) {
    const GLuint texture = TextureFor(q.texture, 0);
    if (!texture) return {0, 0, q.uvMin, q.uvMax};
    // Texels per pixel as the sampler works it out: up to about one, no mipmap is read.
    const float width = q.max.x - q.min.x, height = q.max.y - q.min.y;
    const float texels =
        std::max(std::fabs((q.uvMax.x - q.uvMin.x) * static_cast<float>(q.texture->Width()) / width),
                 std::fabs((q.uvMax.y - q.uvMin.y) * static_cast<float>(q.texture->Height()) / height));
    if (texels <= kUiTexelsAtSize) return {texture, _uiLinear[q.texture->Repeat() ? 1 : 0], q.uvMin, q.uvMax};
    // Copies only of images on the screen's whole pixels, not mirrored, and no larger than it.
    const bool whole = q.rotation == 0.0f && std::floor(q.min.x) == q.min.x &&
                       std::floor(q.min.y) == q.min.y && std::floor(width) == width &&
                       std::floor(height) == height && width >= 1.0f && height >= 1.0f && width <= screenW &&
                       height <= screenH;
    const GLuint copy =
        whole ? UiCopyFor(q, static_cast<int>(width), static_cast<int>(height), std::log2(texels)) : 0;
    if (copy) return {copy, _uiNearest, {0.0f, 0.0f}, {1.0f, 1.0f}};
    return {texture, 0, q.uvMin, q.uvMax};
}

void GlBackend::UiPass(const RenderFrame& frame, const UiDrawList& ui, std::optional<std::size_t> folded) {
    if (ui.quads.empty()) return;
    // The quads under a shade the scale-up drew take it on here: the folded quad is left out.
    const std::size_t under = folded.value_or(0);
    const Color shade = folded ? ClampedColor(ui.quads[*folded].color) : Color{};
    const float screenW = static_cast<float>(frame.width), screenH = static_cast<float>(frame.height);
    _uiRuns.clear();
    _uiVertices.clear();
    _uiVertices.reserve(ui.quads.size() * 6 * 8);
    std::size_t emitted = 0;
    for (std::size_t n = 0; n < ui.quads.size(); ++n) {
        if (folded && n == *folded) continue;
        const UiQuad& q = ui.quads[n];
        const bool shaded = n < under;
        Color color = q.color;
        if (shaded && !q.texture) {
            color = Color::Lerp(ClampedColor(q.color), shade, shade.a);
            color.a = q.color.a;
        }
        const UiSource source = UiSourceFor(q, screenW, screenH);
        // Runs of quads with the same texture go in one draw.
        if (_uiRuns.empty() || _uiRuns.back().texture != source.texture ||
            _uiRuns.back().sampler != source.sampler || _uiRuns.back().shaded != shaded)
            _uiRuns.push_back({source.texture, source.sampler, shaded, emitted, 0});
        ++_uiRuns.back().count;
        ++emitted;
        const Vector2 uvMin = source.uvMin, uvMax = source.uvMax;
        const Vector2 uv[4] = {uvMin, {uvMax.x, uvMin.y}, uvMax, {uvMin.x, uvMax.y}};
        const Vector2 corner[4] = {q.Corner(0), q.Corner(1), q.Corner(2), q.Corner(3)};
        for (const int i : {0, 1, 2, 0, 2, 3})
            _uiVertices.insert(_uiVertices.end(), {corner[i].x, corner[i].y, uv[i].x, uv[i].y, color.r,
                                                   color.g, color.b, color.a});
    }
    if (_uiRuns.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, _uiVbo);
    const std::size_t bytes = _uiVertices.size() * sizeof(float);
    if (bytes > _uiCapacity) _uiCapacity = std::max<std::size_t>(bytes, _uiCapacity * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_uiCapacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), _uiVertices.data());

    glUseProgram(_uiPlain.id);
    _uiPlain.Vec2("uScreen", screenW, screenH);
    if (folded) {
        glUseProgram(_uiFolded.id);
        _uiFolded.Vec2("uScreen", screenW, screenH);
        _uiFolded.Int("uTexture", 0);
        glUniform4f(_uiFolded.Loc("uFold"), shade.r, shade.g, shade.b, shade.a);
    }
    glUseProgram(_ui.id);
    _ui.Vec2("uScreen", screenW, screenH);
    _ui.Int("uTexture", 0);
    GLuint used = _ui.id;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Colour blends over the scene; the frame's alpha stays opaque.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glBindVertexArray(_uiVao);
    glActiveTexture(GL_TEXTURE0);
    GLuint sampler = 0;
    for (const UiRun& run : _uiRuns) {
        const GLuint program = !run.texture ? _uiPlain.id : run.shaded ? _uiFolded.id : _ui.id;
        if (program != used) glUseProgram(used = program);
        if (run.texture) {
            glBindTexture(GL_TEXTURE_2D, run.texture);
            if (run.sampler != sampler) glBindSampler(0, sampler = run.sampler);
        }
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(run.first * 6), static_cast<GLsizei>(run.count * 6));
        if (FrameProfiler::Enabled()) FrameProfiler::AddDraw(FramePhase::UiPass, 2 * run.count);
    }
    glBindSampler(0, 0);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

void GlBackend::Sweep() {
    for (auto it = _meshes.begin(); it != _meshes.end();) {
        if (it->second.source.expired()) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ebo);
            glDeleteBuffers(1, &it->second.boneVbo);
            it = _meshes.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = _textures.begin(); it != _textures.end();) {
        if (it->second.source.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = _uiCopies.begin(); it != _uiCopies.end();) {
        if (it->second.source.expired() || it->second.lastUsed < _frames - 60) {
            glDeleteTextures(1, &it->second.id);
            it = _uiCopies.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = _surfaceTextures.begin(); it != _surfaceTextures.end();) {
        if (it->second.source.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = _surfaceTextures.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = _terrainCache.begin(); it != _terrainCache.end();) {
        if (it->second.source.expired()) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ebo);
            glDeleteBuffers(1, &it->second.layerVbo);
            glDeleteTextures(1, &it->second.splat);
            glDeleteTextures(1, &it->second.layers);
            it = _terrainCache.erase(it);
        } else {
            ++it;
        }
    }
}

void GlBackend::Draw(const RenderFrame& frame, const UiDrawList& ui) {
    // Straight into the window when nothing needs scaling on the way: a software renderer spends
    // a millisecond or two on every full-screen copy.
    const bool toWindow =
        _windowDepth && _window.DrawableWidth() == frame.width && _window.DrawableHeight() == frame.height;
    DrawInto(frame, ui, toWindow);
    // Only the address is stored, and ReadLastFrame draws from it again, so the caller has to keep
    // the frame alive and unchanged until the next Draw. A frame drawn off screen needs no second
    // drawing and clears the pointer.
    _lastFrame = toWindow ? &frame : nullptr;
    if (toWindow) _lastUi = ui;
}

bool GlBackend::LatestShadowMapFits(const RenderFrame& frame) const {
    const ShadowMap& s = _shadow[_shadowLatest];
    if (!s.ready) return false;
    return (frame.cameraPosition - s.camera).SqrMagnitude() < 2.0f * 2.0f &&
           Vector3::Dot(frame.cameraRight, s.cameraRight) > 0.9f && Vector3::Dot(frame.cameraUp, s.cameraUp) > 0.9f &&
           Vector3::Dot(frame.lightDirection, s.light) > 0.9999f;
}

void GlBackend::DrawShadowMap(const RenderFrame& frame) {
    _shadowLatest = 1 - _shadowLatest;
    {
        GpuPassTimer timer(FramePhase::ShadowPass);
        ShadowPass(frame);
    }
    ShadowMap& s = _shadow[_shadowLatest];
    s.ready = true;
    s.matrix = frame.shadowViewProjection;
    s.texelWorld = frame.shadowTexelWorld;
    s.camera = frame.cameraPosition;
    s.cameraRight = frame.cameraRight;
    s.cameraUp = frame.cameraUp;
    s.light = frame.lightDirection;
}

void GlBackend::DrawInto(const RenderFrame& frame, const UiDrawList& ui, bool toWindow, bool redraw) {
    _toWindow = toWindow;
    {
        PhaseTimer submit(FramePhase::RenderSubmit);
        EnsureTarget(frame.width, frame.height);
        EnsureSceneTarget(std::min(frame.sceneWidth, frame.width), std::min(frame.sceneHeight, frame.height));
        if (++_frames % 60 == 0) Sweep();
        UploadInstances(frame);
    }

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    // A software renderer draws none of a pass that samples the shadow map before every pixel of
    // the map is drawn. So the main pass samples the map the previous frame drew after its 3D view
    // (drawn while that frame's scale-up and UI were submitted), with that frame's light view: a
    // moving shadow is a frame late, which no one sees.
    const bool shadows = frame.hasCamera && frame.shadowMode > 0;
    bool lagged = false;
    if (!redraw) {
        lagged = shadows && LatestShadowMapFits(frame);
        if (shadows && !lagged) DrawShadowMap(frame);
        if (!shadows) _shadow[0].ready = _shadow[1].ready = false;
        _shadowUsed = shadows ? _shadowLatest : -1;
    }

    auto opaqueTimer = std::make_optional<GpuPassTimer>(FramePhase::OpaquePass);
    glBindFramebuffer(GL_FRAMEBUFFER, SceneTarget());
    const int sceneWidth = _scaled ? _sceneWidth : _fboWidth;
    const int sceneHeight = _scaled ? _sceneHeight : _fboHeight;
    glViewport(0, 0, sceneWidth, sceneHeight);
    const Color clear = frame.skybox ? frame.skyHorizon : frame.background;
    glClearColor(clear.r, clear.g, clear.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (frame.hasCamera) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CW);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, _shadow[std::max(_shadowUsed, 0)].map);
        // Uploads bind to the active unit: keep it off the shadow map's.
        glActiveTexture(GL_TEXTURE0);
        DrawBatches(frame, frame.batches, true);
        // A software renderer draws a pass's pixels only once it is flushed: this lets its threads
        // start on the meshes while the terrain is set up.
        glFlush();
        if (!frame.terrains.empty()) {
            const Program& plain = TerrainProgram(frame, true);
            const Program& seam = TerrainProgram(frame, false);
            if (&plain != &seam) SetFrameUniforms(plain, frame);
            SetFrameUniforms(seam, frame);
            DrawTerrains(frame, plain, seam, false);
        }
        opaqueTimer.reset();
        if (frame.skybox) {
            GpuPassTimer timer(FramePhase::SkyPass);
            SkyPass(frame);
        }
        GpuPassTimer timer(FramePhase::ParticlePass);
        ParticlePass(frame);
    }
    opaqueTimer.reset();
    // Before the scale-up, which waits for the 3D view's pixels: the map is submitted meanwhile.
    if (lagged) DrawShadowMap(frame);
    if (_samples > 1) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, _msFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _scaled ? _sceneFbo : FinalTarget());
        glBlitFramebuffer(0, 0, sceneWidth, sceneHeight, 0, 0, sceneWidth, sceneHeight, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
    }
    // A panel's full-screen shade costs a software renderer a blend of every pixel; the scale-up
    // writes every pixel anyway and takes the shade on for a mix.
    const std::optional<std::size_t> shade =
        _scaled ? FullScreenShade(ui, frame.width, frame.height) : std::nullopt;
    if (_scaled) {
        // Counted with the present: the other half of showing a smaller view.
        GpuPassTimer timer(FramePhase::Present);
        // A textured triangle over the frame buffer: the software renderer scales faster this
        // way than through a scaling blit, and point sampling costs it half of bilinear.
        glBindFramebuffer(GL_FRAMEBUFFER, FinalTarget());
        glViewport(0, 0, frame.width, frame.height);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        const Program& upscale = shade ? _upscaleShaded : _upscale;
        glUseProgram(upscale.id);
        upscale.Int("uScene", 0);
        if (shade) {
            const Color c = ClampedColor(ui.quads[*shade].color);
            glUniform4f(upscale.Loc("uShade"), c.r, c.g, c.b, c.a);
        }
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, _sceneColor);
        const GLint filter = frame.smoothUpscale ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glBindVertexArray(_emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glEnable(GL_DEPTH_TEST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, FinalTarget());
    glViewport(0, 0, frame.width, frame.height);
    {
        GpuPassTimer timer(FramePhase::UiPass);
        UiPass(frame, ui, shade);
    }
    glBindVertexArray(0);
    _drewFrame = true;
}

// Shows the last finished frame, and does nothing when there is none. A frame drawn into the
// window needs just the swap, while an off-screen one is first copied onto the back buffer and
// stretched if the sizes differ.
void GlBackend::Present() {
    if (!_drewFrame) return;
    GpuPassTimer timer(FramePhase::Present);
    if (_toWindow) {
        _window.Present();
        return;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // A window without an area is treated as one pixel, so the copy has a valid rectangle.
    const int w = std::max(1, _window.DrawableWidth());
    const int h = std::max(1, _window.DrawableHeight());
    glViewport(0, 0, w, h);
    glBlitFramebuffer(0, 0, _fboWidth, _fboHeight, 0, 0, w, h, GL_COLOR_BUFFER_BIT,
                      (w == _fboWidth && h == _fboHeight) ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    _window.Present();
}

bool GlBackend::ReadLastFrame(int& width, int& height, std::vector<std::uint8_t>& rgba) {
    if (!_drewFrame) return false;
    // A frame that went to the window is gone with the swap: draw it once more off screen. The
    // same frame and UI give the same pixels.
    if (_toWindow && _lastFrame) {
        const bool profiling = FrameProfiler::Enabled();
        FrameProfiler::SetEnabled(false);
        DrawInto(*_lastFrame, _lastUi, false, true);
        FrameProfiler::SetEnabled(profiling);
        _toWindow = true;
    }
    width = _fboWidth;
    height = _fboHeight;
    std::vector<std::uint8_t> bottomUp(static_cast<std::size_t>(width * height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // OpenGL's rows start at the bottom; images start at the top.
    rgba.resize(bottomUp.size());
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        std::copy_n(
            bottomUp.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(height - 1 - y) * row),
            row, rgba.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * row));
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

}  // namespace

// Needs the window's OpenGL context to be current on this thread, since Init starts making calls
// at once.
std::unique_ptr<RenderBackend> CreateGlBackend(Window& window, int shadowMapSize, int msaaSamples,
                                               std::uint32_t featuresOff) {
    auto backend = std::make_unique<GlBackend>(window, shadowMapSize, msaaSamples, featuresOff);
    // Init has already logged the cause. Returning null destroys the half-built backend, whose
    // destructor deletes what was created.
    if (!backend->Init()) {
        Log::Error("Renderer: cannot start OpenGL drawing; nothing will be shown");
        return nullptr;
    }
    return backend;
}

}  // namespace Engine
