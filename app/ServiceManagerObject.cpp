/*
 * Puts a WWWManager component on a new object of the same name.
 */
#include "app/ServiceManagerObject.h"

#include "platform/engine/GameObject.h"
#include "service/WWWManager.h"

namespace furnish {

void CreateServiceManagerObject() {
    platform::GameObject::Create("WWWManager")->AddComponent<WWWManager>();
}

}  // namespace furnish
