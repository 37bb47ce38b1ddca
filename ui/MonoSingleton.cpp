/*
 * Keeps the logging out of the template, so its header needs no Debug.h.
 */
#include "ui/MonoSingleton.h"

#include "platform/engine/Debug.h"

namespace furnish::detail {

void LogMoreThanOne() {
    platform::Debug::Log("More than 1!");
}

}  // namespace furnish::detail
