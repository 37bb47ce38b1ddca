#pragma once

namespace furnish {

// The outcome of one service call.
enum class WebResponds {
    Success = 0,     // status 200 and "ReturnCode" reads "0"
    Fail = 1,        // status 200 and any other "ReturnCode": the service refused
    Disconnect = 2,  // no answer, any other status, or a reply that cannot be read
};

}  // namespace furnish
