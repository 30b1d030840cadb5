/*
 * Fills the gl:: function pointers by asking SDL for each name in SCRAPYARD_GL_FUNCTIONS, stopping
 * at the first it can't find.
 */
#include "app/gl_api.h"

#include "app/sdl_api.h"

namespace gl {

bool Load(const char** missing) {
// Expands inside Load, so its return leaves the later pointers null.
#define SCRAPYARD_GL_LOAD(name)                                                          \
  name = reinterpret_cast<decltype(name)>(sdl::GL_GetProcAddress("gl" #name));            \
  if (!name) {                                                                           \
    *missing = "gl" #name;                                                               \
    return false;                                                                        \
  }
  SCRAPYARD_GL_FUNCTIONS(SCRAPYARD_GL_LOAD)
#undef SCRAPYARD_GL_LOAD
  return true;
}

}  // namespace gl
