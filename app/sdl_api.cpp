#include "app/sdl_api.h"

#include <dlfcn.h>

#include <mutex>

namespace sdl {

namespace {

struct Table {
#define SCRAPYARD_SDL_FIELD(name) decltype(&::SDL_##name) name = nullptr;
  SCRAPYARD_SDL_FUNCTIONS(SCRAPYARD_SDL_FIELD)
#undef SCRAPYARD_SDL_FIELD
};

// Into a table of its own first: the published pointers are all set or all null, never half of them.
bool Resolve(Table& t, std::string* error) {
  dlerror();
  // Never closed: SDL's own threads run its code until the process ends.
  void* h = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    const char* why = dlerror();
    *error = std::string("cannot load ") + kLibrary + ": " + (why ? why : "unknown error");
    return false;
  }
#define SCRAPYARD_SDL_RESOLVE(name)                                                   \
  t.name = reinterpret_cast<decltype(t.name)>(dlsym(h, "SDL_" #name));               \
  if (!t.name) {                                                                      \
    *error = std::string("cannot load ") + kLibrary + ": it has no SDL_" #name;       \
    dlclose(h);                                                                       \
    return false;                                                                     \
  }
  SCRAPYARD_SDL_FUNCTIONS(SCRAPYARD_SDL_RESOLVE)
#undef SCRAPYARD_SDL_RESOLVE
  return true;
}

std::once_flag once;
bool loaded = false;
std::string loadError;

}  // namespace

bool Load(std::string* error) {
  std::call_once(once, [] {
    Table t;
    if (!Resolve(t, &loadError)) return;
#define SCRAPYARD_SDL_PUBLISH(name) name = t.name;
    SCRAPYARD_SDL_FUNCTIONS(SCRAPYARD_SDL_PUBLISH)
#undef SCRAPYARD_SDL_PUBLISH
    loaded = true;
  });
  if (!loaded && error) *error = loadError;
  return loaded;
}

}  // namespace sdl
