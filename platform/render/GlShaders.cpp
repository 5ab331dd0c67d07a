// The renderer's GLSL sources, shared by the OpenGL 3.3 and OpenGL ES 3.0 paths (ShaderPreamble
// puts each path's #version and precisions in front; #defines pick a program's variant).

#include "platform/render/GlShaders.h"

namespace Engine::GlShaders {

// Colour handling shared by the lit, terrain and sky programs. Colours from content (material,
// light, ambient, fog and sky colours, textures) are sRGB values; lighting adds light in linear
// space, and the result is tone mapped and written back as sRGB, so the frame buffer holds sRGB
// values as the UI and the screenshot expect them.
const char* const kColourChunk = R"(
vec3 ToLinear(vec3 c) { return pow(max(c, vec3(0.0)), vec3(2.2)); }
// The sRGB curve within about 1/500 from three multiply-adds, for surface textures after
// filtering (see MakeTexture).
vec3 SrgbToLinear(vec3 c) { return c * (c * (c * 0.305306011 + 0.682171111) + 0.012522878); }
// Identity up to the knee, then a soft shoulder toward white: designers' colours come out as they
// chose them while a bright sun or the sun disc rolls off instead of clipping.
vec3 ToneMap(vec3 c) {
    const float knee = 0.6;
    vec3 over = max(c - knee, vec3(0.0));
    return min(c, vec3(knee)) + over / (1.0 + over * (1.0 / (1.0 - knee)));
}
// c^(1/2.2) within 1/255 from two square roots: a software renderer pays several times as much
// for pow. Within [0, 1] for c in [0, 1], which is all the tone map gives.
vec3 Encode(vec3 c) {
    vec3 s = sqrt(c);
    return 0.09553 * sqrt(s) + 0.95499 * s - 0.05114 * c;
}
// Fog worked out per vertex (VERTEX_FOG) needs the fog's mode built in.
#if defined(VERTEX_FOG) && (defined(NO_FOG) || !defined(FOG_MODE))
#undef VERTEX_FOG
#endif
#ifdef NO_TONE_MAP
vec3 ToDisplay(vec3 linear) { return linear; }
#else
vec3 ToDisplay(vec3 linear) { return Encode(ToneMap(max(linear, vec3(0.0)))); }
#endif
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uSkyBottom;
// The sky gradient along a direction (linear).
vec3 SkyAt(vec3 direction) {
    float s = sqrt(abs(direction.y));
    return mix(uSkyHorizon, direction.y >= 0.0 ? uSkyTop : uSkyBottom, s);
}
)";

const char* const kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec4 iColor;
layout(location = 9) in float aBone;
layout(location = 10) in vec4 iOcclusionLow;   // corners at -y: (-x -z), (+x -z), (-x +z), (+x +z)
layout(location = 11) in vec4 iOcclusionHigh;  // the same at +y
uniform mat4 uViewProjection;
uniform mat4 uShadowMatrix;
uniform vec4 uUvTransform;
uniform float uWorldTile;
uniform float uNormalBias;
uniform sampler2D uBones;
uniform int uFirstBone;
uniform int uBonesPerInstance;
#ifdef PLAIN_CELLS
// A terrain's plain cells: the one layer of the cell whose triangles end at this vertex.
layout(location = 12) in float aLayer;
uniform vec2 uLayerTiles[4];
flat out vec3 vLayer;  // the layer's tiles over the terrain, its index
#endif
out vec3 vView;      // camera to vertex
#if QUALITY >= 2
out vec3 vNormal;
#endif
out vec2 vUv;
out vec4 vBase;      // colour times ambient light and emission; alpha
out vec3 vSun;       // colour times the sunlight that reaches the surface unshadowed
out vec3 vShadow;
out vec3 vFogColor;
uniform vec3 uFogColor;
uniform vec3 uFogParams;
uniform float uShadowStrength;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform float uEmission;
uniform vec3 uLightColor;
uniform vec3 uLightDirection;
uniform vec3 uCameraPosition;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
#ifndef NO_BONES
    if (uBonesPerInstance > 0) {
        // Skinned: the vertex follows its bone, whose 3x4 placement is three texels (rows), 341
        // bones to a row of the bone texture.
        int bone = uFirstBone + gl_InstanceID * uBonesPerInstance + int(aBone + 0.5);
        ivec2 at = ivec2((bone % 341) * 3, bone / 341);
        vec4 r0 = texelFetch(uBones, at, 0);
        vec4 r1 = texelFetch(uBones, at + ivec2(1, 0), 0);
        vec4 r2 = texelFetch(uBones, at + ivec2(2, 0), 0);
        model = model * mat4(vec4(r0.x, r1.x, r2.x, 0.0), vec4(r0.y, r1.y, r2.y, 0.0),
                             vec4(r0.z, r1.z, r2.z, 0.0), vec4(r0.w, r1.w, r2.w, 1.0));
    }
#endif
    vec4 world = model * vec4(aPosition, 1.0);
    // Inverse transpose of a rotation-and-scale matrix: each column over its squared length.
    mat3 m = mat3(model);
    mat3 normalMatrix = mat3(m[0] / max(dot(m[0], m[0]), 1e-12), m[1] / max(dot(m[1], m[1]), 1e-12),
                             m[2] / max(dot(m[2], m[2]), 1e-12));
    vec3 normal = normalMatrix * aNormal;
    vec2 uv = aUv;
    if (uWorldTile > 0.0) {
        // Metres along the two axes the face spans, in the node's own axes, so the texture keeps
        // its size on a box of any scale and reads upright on its sides. The mesh's faces are
        // flat, so every vertex of one picks the same axis.
        vec3 p = aPosition * vec3(length(m[0]), length(m[1]), length(m[2]));
        vec3 a = abs(aNormal);
        if (a.x >= a.y && a.x >= a.z) uv = vec2(aNormal.x >= 0.0 ? p.z : -p.z, p.y);
        else if (a.y >= a.z) uv = vec2(p.x, aNormal.y >= 0.0 ? p.z : -p.z);
        else uv = vec2(aNormal.z >= 0.0 ? -p.x : p.x, p.y);
        uv /= uWorldTile;
    }
    vUv = uv * uUvTransform.xy + uUvTransform.zw;
#ifdef PLAIN_CELLS
    vLayer = vec3(uLayerTiles[int(aLayer + 0.5)], aLayer);
#endif
#ifdef NO_OCCLUSION
    float occlusion = 1.0;
#else
    vec3 t = clamp(aPosition + 0.5, 0.0, 1.0);
    vec2 low = mix(iOcclusionLow.xz, iOcclusionLow.yw, t.x);
    vec2 high = mix(iOcclusionHigh.xz, iOcclusionHigh.yw, t.x);
    float occlusion = mix(mix(low.x, low.y, t.z), mix(high.x, high.y, t.z), t.y);
#endif
    vec4 c = aColor * iColor;
    vec3 color = pow(max(c.rgb, vec3(0.0)), vec3(2.2));
    vec3 n = length(normal) > 0.0 ? normalize(normal) : vec3(0.0);
    // The light's clip space is orthographic (w = 1), so map coordinates interpolate as they are.
    vShadow = (uShadowMatrix * vec4(world.xyz + n * uNormalBias, 1.0)).xyz * 0.5 + 0.5;
    // Sky light from above, light bounced off the ground from below; baked occlusion takes sky
    // light from corners and the foot of walls, and a little sun (.w scales the sun). Both change
    // slowly across a face, so the vertices carry them.
#ifdef NO_HEMISPHERE
    vec3 ambient = uAmbientSky;
#else
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
#endif
    vBase = vec4(color * (ambient * occlusion + uEmission), c.a);
    // Diffuse light only, so low and medium light the vertices (the same on flat faces, which
    // most surfaces are); high lights each pixel with its interpolated normal.
#if QUALITY >= 2
    vNormal = normal;
    float ndl = 1.0;
#else
    float ndl = max(dot(n, -uLightDirection), 0.0);
#endif
    vSun = color * uLightColor * (ndl * (0.8 + 0.2 * occlusion));
#if QUALITY <= 1 && defined(NO_SHADOW_LOOKUPS)
    // Nothing to look up: the sun's light joins the rest, and the pixels read one colour.
    vBase.rgb += vSun;
    vSun = vec3(0.0);
#elif QUALITY <= 1 && defined(SHADOW_MODE)
    // The shadow's strength applied here: the pixel scales the sun's share by the lookup alone.
    vBase.rgb += vSun * (1.0 - uShadowStrength);
    vSun *= uShadowStrength;
#endif
    // The fog's colour along the view: toward the horizon the sky's colour there, so far walls
    // melt into the sky, with a little glow toward the sun. It changes slowly across a surface,
    // so the vertices carry it; how much fog a pixel gets is worked out per pixel.
    vec3 toVertex = world.xyz - uCameraPosition;
    vView = toVertex;
    vec3 direction = toVertex / max(length(toVertex), 1e-4);
    vec3 fog = mix(uFogColor, SkyAt(direction), 1.0 - min(abs(direction.y) * 4.0, 1.0));
    float glow = max(dot(direction, -uLightDirection), 0.0);
    glow *= glow;
    glow *= glow;
    vFogColor = fog + uLightColor * 0.12 * glow * glow;
#ifdef VERTEX_FOG
    // Where the triangles are small beside the fog's distances (the terrain's cells), the vertices
    // carry how much of the surface shows too: their light and fog colour come weighted by it.
    float distance = length(toVertex);
#if FOG_MODE == 0
    float visible = clamp(uFogParams.z - distance * uFogParams.y, 0.0, 1.0);
#elif FOG_MODE == 1
    float visible = exp(-uFogParams.x * distance);
#else
    float fd = uFogParams.x * distance;
    float visible = exp(-fd * fd);
#endif
    vBase.rgb *= visible;
    vSun *= visible;
    vFogColor *= 1.0 - visible;
#endif
    gl_Position = uViewProjection * world;
}
)";

// QUALITY 0 (low): one filtered shadow lookup (a texel-wide soft edge), the terrain's strongest
// layer only. 1 (medium): the same shadows, the terrain's two strongest layers. 2 (high): nine
// filtered lookups over a wider footprint. Textures are read at every distance: a fade to their
// mean colour past a distance cost a software renderer more in its branch than it spared.
const char* const kLitFragment = R"(
in vec3 vView;
#if QUALITY >= 2
in vec3 vNormal;
#endif
in vec2 vUv;
in vec4 vBase;
in vec3 vSun;
in vec3 vShadow;
in vec3 vFogColor;
out vec4 oColor;
uniform sampler2DShadow uShadowMap;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform int uShadowMode;
uniform float uShadowStrength;
uniform float uShadowTexel;
uniform int uReceiveShadows;
uniform int uFogMode;
uniform vec3 uFogColor;
uniform vec3 uFogParams;  // density; linear: 1 / (end - start), end / (end - start)
uniform vec3 uCameraPosition;
#ifdef PLAIN_CELLS
flat in vec3 vLayer;
#endif
#ifdef TERRAIN
uniform sampler2D uSplat;
uniform sampler2D uLayer0;
uniform sampler2D uLayer1;
uniform sampler2D uLayer2;
uniform sampler2D uLayer3;
uniform vec2 uLayerTiles[4];
uniform vec3 uLayerMeans[4];
uniform sampler2DArray uLayers;
#else
uniform sampler2D uMainTexture;
uniform vec3 uTextureMean;
#endif

float ShadowFactor() {
    vec3 c = vShadow;
    if (c.x <= 0.0 || c.x >= 1.0 || c.y <= 0.0 || c.y >= 1.0 || c.z >= 1.0) return 1.0;
#ifndef SHADOW_MODE
#define SHADOW_LOOKUP_MODE 0
#else
#define SHADOW_LOOKUP_MODE SHADOW_MODE
#endif
#if QUALITY <= 1 || SHADOW_LOOKUP_MODE == 1
    return texture(uShadowMap, c);
#else
#if SHADOW_LOOKUP_MODE == 0
    if (uShadowMode == 1) return texture(uShadowMap, c);
#endif
    {
    // Nine bilinear comparisons a texel apart, the middle weighted most: a soft 4x4-texel edge.
    float o = uShadowTexel;
    float s = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x) {
            float w = (x == 0 ? 2.0 : 1.0) * (y == 0 ? 2.0 : 1.0);
            s += w * texture(uShadowMap, c + vec3(float(x) * o, float(y) * o, 0.0));
        }
    return s / 16.0;
    }
#endif
}

vec2 Flip(vec2 uv) { return vec2(uv.x, 1.0 - uv.y); }

void main() {
#ifdef PLAIN_CELLS
    // A plain cell shows its one layer whole: no splat read.
    float total = 1.0;
#elif defined(TERRAIN)
    vec4 w = texture(uSplat, vUv);
    float total = max(w.r + w.g + w.b + w.a, 1e-4);
#endif
#if defined(NO_TEXTURES)
#ifdef PLAIN_CELLS
    vec3 albedo = uLayerMeans[int(vLayer.z + 0.5)];
#elif defined(TERRAIN)
    vec3 albedo = uLayerMeans[0] * w.r + uLayerMeans[1] * w.g + uLayerMeans[2] * w.b + uLayerMeans[3] * w.a;
#else
    vec4 tex = vec4(uTextureMean, 1.0);
#endif
#else
    // Textures at every distance: their mipmaps settle to about their mean colour far away.
#ifdef PLAIN_CELLS
    // The layer is the same over the whole triangle, so the quad's own gradients pick its mipmap.
    vec3 albedo = texture(uLayers, vec3(Flip(vUv * vLayer.xy), vLayer.z)).rgb;
#elif defined(TERRAIN)
    // Only the layers that weigh most (painted ground has one, a seam two), read from the layer
    // array: two reads instead of four textures, one at low. Gradients from the splat's own
    // coordinates, so pixels of one quad that pick different layers still agree on the mipmap.
    float m0 = max(max(w.r, w.g), max(w.b, w.a));
    int i0 = w.r == m0 ? 0 : (w.g == m0 ? 1 : (w.b == m0 ? 2 : 3));
    vec2 dx = dFdx(vUv) * vec2(1.0, -1.0), dy = dFdy(vUv) * vec2(1.0, -1.0);
    vec2 t0 = uLayerTiles[i0];
    vec3 albedo = textureGrad(uLayers, vec3(Flip(vUv * t0), float(i0)), dx * t0, dy * t0).rgb * m0;
#if QUALITY > 0 && !defined(NO_TERRAIN_BLEND)
    vec4 rest = w;
    rest[i0] = -1.0;
    float m1 = max(max(max(rest.r, rest.g), max(rest.b, rest.a)), 0.0);
    // Away from seams there is no second layer: a GPU skips the read for such pixels (llvmpipe
    // runs both sides of a branch, so there the second read costs as much as the first).
    if (m1 > 0.0) {
        int i1 = rest.r == m1 ? 0 : (rest.g == m1 ? 1 : (rest.b == m1 ? 2 : 3));
        vec2 t1 = uLayerTiles[i1];
        albedo += textureGrad(uLayers, vec3(Flip(vUv * t1), float(i1)), dx * t1, dy * t1).rgb * m1;
    }
    total = max(m0 + m1, 1e-4);
#else
    total = max(m0, 1e-4);
#endif
#else
    vec4 tex = texture(uMainTexture, Flip(vUv));
    tex.rgb = SrgbToLinear(tex.rgb);
#endif
#endif
#ifdef TERRAIN
#ifndef NO_TEXTURES
    albedo = SrgbToLinear(albedo / total);
    total = 1.0;
#endif
    albedo = albedo / total;
    float alpha = vBase.a;
#else
    vec3 albedo = tex.rgb;
    float alpha = tex.a * vBase.a;
#endif
    // Where n.l is 0 the sun adds nothing, shadowed or not: the lookup needs no test of it.
#if QUALITY <= 1 && defined(NO_SHADOW_LOOKUPS)
    vec3 color = albedo * vBase.rgb;
#elif QUALITY <= 1 && defined(SHADOW_MODE)
    vec3 color = albedo * (vBase.rgb + vSun * ShadowFactor());
#else
    float shadow = 1.0;
#if defined(NO_SHADOW_LOOKUPS)
#elif defined(SHADOW_MODE)
    shadow = mix(1.0, ShadowFactor(), uShadowStrength);
#else
    if (uShadowMode > 0 && uReceiveShadows != 0) shadow = mix(1.0, ShadowFactor(), uShadowStrength);
#endif
#if QUALITY >= 2
    float ndl = max(dot(normalize(vNormal), -uLightDirection), 0.0);
    vec3 color = albedo * (vBase.rgb + vSun * (ndl * shadow));
#else
    vec3 color = albedo * (vBase.rgb + vSun * shadow);
#endif
#endif
#if defined(VERTEX_FOG)
    color += vFogColor;
#elif defined(NO_FOG)
#elif defined(FOG_MODE)
    // The frame's fog mode built in: one curve instead of all three.
#if FOG_MODE == 0
    color = mix(vFogColor, color, clamp(uFogParams.z - length(vView) * uFogParams.y, 0.0, 1.0));
#elif FOG_MODE == 1
    color = mix(vFogColor, color, exp(-uFogParams.x * length(vView)));
#elif FOG_MODE == 2
    float fd = uFogParams.x * length(vView);
    color = mix(vFogColor, color, exp(-fd * fd));
#endif
#else
    float d = length(vView);
    if (uFogMode >= 0) {
        float visible;
        if (uFogMode == 0) visible = clamp(uFogParams.z - d * uFogParams.y, 0.0, 1.0);
        else if (uFogMode == 1) visible = exp(-uFogParams.x * d);
        else visible = exp(-(uFogParams.x * d) * (uFogParams.x * d));
        color = mix(vFogColor, color, visible);
    }
#endif
    oColor = vec4(ToDisplay(color), alpha);
}
)";

const char* const kDepthFragment = R"(
void main() {}
)";

const char* const kSkyVertex = R"(
uniform mat4 uInverseViewProjection;
uniform vec3 uCameraPosition;
NOPERSPECTIVE out vec3 vRay;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    // The points of the far plane lie on a plane, so the ray from the camera to them is an affine
    // function of the screen position: it interpolates as it is, no division or matrix per pixel.
    vec4 far = uInverseViewProjection * vec4(p, 1.0, 1.0);
    vRay = far.xyz / far.w - uCameraPosition;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The gradient, the sun's disc and glow, and (CLOUDS) a layer of clouds drifting overhead: a
// tiling cloud texture seen on a plane high above, fading out toward the horizon. The clouds are
// a program of their own: llvmpipe works out the body of a branch, texture read and all, for
// every pixel whether the branch is taken or not, so a clear sky would pay for them.
const char* const kSkyFragment = R"(
NOPERSPECTIVE in vec3 vRay;
out vec4 oColor;
uniform vec3 uSunDirection;  // toward the sun
uniform vec3 uSunColor;
#ifdef CLOUDS
uniform sampler2D uCloudTexture;
uniform vec2 uCloudOffset;
#endif
void main() {
    vec3 direction = normalize(vRay);
    vec3 color = SkyAt(direction);
    float mu = dot(direction, uSunDirection);
    float disc = 6.0 * smoothstep(0.99955, 0.9998, mu);
#ifdef CLOUDS
    // No branch for the sky below the horizon: the fade leaves no cover there, and llvmpipe would
    // work out the branch's body for every pixel anyway, and keep track of which pixels took it.
    vec2 p = direction.xz / (max(direction.y, 0.0) + 0.08) * 0.06 + uCloudOffset;
    float density = texture(uCloudTexture, p).r;
    float cover = smoothstep(0.42, 0.72, density) * smoothstep(0.0, 0.25, direction.y);
    vec3 lit = mix(uSkyHorizon * 0.8, vec3(1.0), 0.55 + 0.45 * max(mu, 0.0)) * (1.05 - 0.35 * density);
    color = mix(color, lit, cover * 0.9);
    disc *= 1.0 - cover;
#endif
    // mu^24 by squaring: pow costs a software renderer several times as much.
    float m = max(mu, 0.0);
    float m8 = m * m;
    m8 *= m8;
    m8 *= m8;
    color += uSunColor * (0.22 * m8 * m8 * m8 + disc);
    oColor = vec4(ToDisplay(color), 1.0);
}
)";

// The triangle is drawn at w = 1, so its uv needs no perspective division per pixel (a tenth of
// what llvmpipe spends scaling up).
const char* const kUpscaleVertex = R"(
NOPERSPECTIVE out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kUpscaleFragment = R"(
NOPERSPECTIVE in vec2 vUv;
out vec4 oColor;
uniform sampler2D uScene;
#ifdef SHADE
uniform vec4 uShade;  // a panel's full-screen shade: colour, alpha
#endif
void main() {
    oColor = texture(uScene, vUv);
#ifdef SHADE
    oColor.rgb = mix(oColor.rgb, uShade.rgb, uShade.a);
#endif
}
)";

const char* const kParticleVertex = R"(
layout(location = 0) in vec4 iPositionSize;
layout(location = 1) in vec4 iColor;
uniform mat4 uViewProjection;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vUv;
out vec4 vColor;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
    vUv = corner;
    vColor = iColor;
    vec2 o = (corner - 0.5) * iPositionSize.w;
    gl_Position = uViewProjection * vec4(iPositionSize.xyz + uRight * o.x + uUp * o.y, 1.0);
}
)";

const char* const kParticleFragment = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 oColor;
uniform sampler2D uTexture;
void main() {
    vec4 c = texture(uTexture, vec2(vUv.x, 1.0 - vUv.y)) * vColor;
    if (c.a < 0.004) discard;
    oColor = c;
}
)";

const char* const kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 oColor;
uniform sampler2D uTexture;
#ifdef FOLD
uniform vec4 uFold;  // the shade drawn by the scale-up over these quads: colour, alpha
#endif
void main() {
    oColor = texture(uTexture, vec2(vUv.x, 1.0 - vUv.y)) * vColor;
#ifdef FOLD
    oColor.rgb = mix(clamp(oColor.rgb, 0.0, 1.0), uFold.rgb, uFold.a);
#endif
}
)";

// Quads without a texture: the colour alone, no texel read (a software renderer's UI pixels cost
// about half as much).
const char* const kUiPlainFragment = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 oColor;
void main() { oColor = vColor; }
)";

}  // namespace Engine::GlShaders
