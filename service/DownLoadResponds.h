#pragma once

namespace furnish {

// The state a download or a load reports: Loading once a frame with its progress, then Success
// or Fail exactly once, both with progress 1.
enum class DownLoadResponds {
    Success = 0,
    Fail = 1,
    Loading = 2,
};

}  // namespace furnish
