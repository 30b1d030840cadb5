#pragma once
// The OpenGL 3.3 core entry points the renderer uses, loaded through SDL at run time, so the binary
// links no GL library and the same list serves a GLES port later. Call as gl::Clear(...).
#define GL_GLEXT_PROTOTYPES 1
#include <SDL2/SDL_opengl.h>

#define SCRAPYARD_GL_FUNCTIONS(X)                                                                          \
  X(ActiveTexture) X(AttachShader) X(BindBuffer) X(BindTexture) X(BindVertexArray) X(BlendFunc)              \
  X(BlendFuncSeparate) X(BufferData) X(BufferSubData) X(Clear) X(ClearColor) X(CompileShader)                \
  X(CreateProgram) X(CreateShader) X(CullFace) X(DeleteBuffers) X(DeleteProgram) X(DeleteShader)             \
  X(DeleteTextures) X(DeleteVertexArrays) X(DepthFunc) X(DepthMask) X(Disable) X(DrawArrays) X(DrawElements) \
  X(Enable) X(EnableVertexAttribArray) X(Finish) X(FrontFace) X(GenBuffers) X(GenerateMipmap) X(GenTextures) \
  X(GenVertexArrays) X(GetError) X(GetIntegerv) X(GetProgramInfoLog) X(GetProgramiv) X(GetShaderInfoLog)     \
  X(GetShaderiv) X(GetString) X(GetUniformLocation) X(LinkProgram) X(PixelStorei) X(PolygonOffset)           \
  X(ReadPixels) X(Scissor) X(ShaderSource) X(TexImage2D) X(TexParameteri) X(Uniform1f) X(Uniform1i)         \
  X(Uniform2f) X(Uniform3f) X(Uniform4f) X(UniformMatrix3fv) X(UniformMatrix4fv) X(UseProgram)               \
  X(VertexAttribPointer) X(Viewport) X(BindAttribLocation) X(ColorMask) X(TexSubImage2D)

namespace gl {

#define SCRAPYARD_GL_DECLARE(name) inline decltype(&::gl##name) name = nullptr;
SCRAPYARD_GL_FUNCTIONS(SCRAPYARD_GL_DECLARE)
#undef SCRAPYARD_GL_DECLARE

// Needs a current context. false with the first missing function's name in *missing.
bool Load(const char** missing);

}  // namespace gl
