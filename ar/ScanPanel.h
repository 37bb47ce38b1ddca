#pragma once

#include "ui/BasePanel.h"

namespace furnish {

// The floor-scanning panel of the AR scene. For now it is the panel the sign-in hands over to;
// the scanning itself comes with the AR controller.
class ScanPanel : public BasePanel {};

}  // namespace furnish
