/*
 * Keeps one process-wide table from names to callbacks, filled through SetMethod and read by Call,
 * which treats an unknown name and an empty callback alike.
 */
#include "ar/HostActivity.h"

#include <map>

#include "platform/engine/Debug.h"

namespace furnish {

namespace {

// A function-local static is built on first use, so registration also works during another file's
// static initialisation.
std::map<std::string, HostActivity::Method, std::less<>>& Methods() {
    static std::map<std::string, HostActivity::Method, std::less<>> methods;
    return methods;
}

}  // namespace

void HostActivity::SetMethod(std::string name, Method method) {
    Methods()[std::move(name)] = std::move(method);
}

void HostActivity::ClearMethods() {
    Methods().clear();
}

bool HostActivity::Call(std::string_view name) {
    auto it = Methods().find(name);
    if (it == Methods().end() || !it->second) {
        platform::Debug::LogWarning("HostActivity: the host has no method " + std::string(name));
        return false;
    }
    // A copy: the method may replace itself.
    Method method = it->second;
    method();
    return true;
}

}  // namespace furnish
