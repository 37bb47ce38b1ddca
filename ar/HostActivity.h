#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace furnish {

// The activity that hosts the app: methods the app calls on it by name, with no arguments and
// nothing back. The host registers what it offers at start; a call to a method it does not
// offer is logged and does nothing.
class HostActivity {
public:
    using Method = std::function<void()>;

    static void SetMethod(std::string name, Method method);
    static void ClearMethods();
    // True when the host had the method.
    static bool Call(std::string_view name);
};

}  // namespace furnish
