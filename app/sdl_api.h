#pragma once
// The SDL2 entry points the app uses, resolved at run time from the system's libSDL2 the first time a
// window or a sound device is wanted. The binary links no SDL library, so a headless run, the driver
// and every test start without the fifty-odd libraries SDL pulls in (X11, Wayland, PulseAudio, ...).
// Call as sdl::CreateWindow(...) once Load has succeeded.
#include <string>

#include <SDL2/SDL.h>

#define SCRAPYARD_SDL_FUNCTIONS(X)                                                                          \
  X(SetHint) X(InitSubSystem) X(QuitSubSystem) X(GetError) X(CreateWindow) X(DestroyWindow)                 \
  X(GetWindowSize) X(PollEvent) X(WaitEventTimeout) X(GL_SetAttribute) X(GL_CreateContext)                  \
  X(GL_DeleteContext) X(GL_MakeCurrent) X(GL_SetSwapInterval) X(GL_GetDrawableSize) X(GL_SwapWindow)        \
  X(GL_GetProcAddress) X(OpenAudioDevice) X(CloseAudioDevice) X(PauseAudioDevice)

namespace sdl {

// The library opened: the soname of SDL 2, which every SDL 2.x release keeps.
inline constexpr const char* kLibrary = "libSDL2-2.0.so.0";

#define SCRAPYARD_SDL_DECLARE(name) inline decltype(&::SDL_##name) name = nullptr;
SCRAPYARD_SDL_FUNCTIONS(SCRAPYARD_SDL_DECLARE)
#undef SCRAPYARD_SDL_DECLARE

// Opens kLibrary and resolves every function, once per process; later calls give the first answer.
// false with one line in *error ("cannot load libSDL2-2.0.so.0: <why>"); every pointer stays null then.
bool Load(std::string* error);

}  // namespace sdl
