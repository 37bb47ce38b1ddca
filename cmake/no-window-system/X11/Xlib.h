#pragma once
// First on the include path of every library but the desktop host (platform/host), so that a
// window-system header anywhere else stops the build.
#error "window-system headers are not available outside the desktop host (platform/host)"
