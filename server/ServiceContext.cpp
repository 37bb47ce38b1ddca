/*
 * Gives request handlers local-time text from the service clock and a log whose concurrent lines
 * do not interleave.
 */
#include "server/ServiceContext.h"

#include <ctime>
#include <iostream>

namespace furnish::server {

std::string ServiceContext::NowText() const {
    std::time_t seconds = static_cast<std::time_t>(Now());
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

void ServiceContext::Log(std::string_view line) {
    // The callback runs under this lock, so it must not call Log again.
    std::lock_guard lock(logMutex);
    if (options.log) {
        options.log(line);
    } else {
        std::cerr << "[furnish-service] " << line << '\n';
    }
}

}  // namespace furnish::server
