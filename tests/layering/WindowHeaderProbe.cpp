// Built only by the Layering.WindowHeadersStopABuildOutsideTheHost test, which expects it to fail:
// outside the desktop host, the window system's headers are not on the include path.
#include <EGL/egl.h>
#include <SDL2/SDL.h>
