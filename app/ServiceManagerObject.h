#pragma once

namespace furnish {

// The first scene's service manager object. Kept apart from the scene builders because the
// service records and the style table both name a type Style.
void CreateServiceManagerObject();

}  // namespace furnish
