#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "training/Module.h"

namespace platform {
class GameObject;
}

namespace furnish {

// One step of a training exercise. The module manager enters it (flashing its highlight objects,
// drawing its see-through objects see-through) and, once ConditionForOver() turns true while it
// is the current module, leaves it and enters the next one. Derived modules decide when they are
// finished in ConditionTrigger() (or with Over()).
class BaseModule : public platform::Component {
public:
    furnish::Module Module = furnish::Module::Null;
    bool isActive = false;
    std::vector<platform::Ref<platform::GameObject>> HighLightObjects;
    std::vector<platform::Ref<platform::GameObject>> TransparentObjects;
    int state = 1;       // free for derived modules
    float timer = 0.0f;  // free for derived modules
    bool isOver = false;
    bool isUpdate = true;

    void Start() override {}
    void Update() override;

    virtual void DoBeforeEnter();
    virtual void DoBeforeOver();
    virtual void ConditionTrigger() {}
    virtual bool ConditionForOver() { return isOver; }

    // Stops the condition checks now and finishes the module after `Time` seconds.
    platform::RoutineHandle Over(float Time);

private:
    static platform::Routine OverAfter(platform::Ref<BaseModule> self, float seconds);
};

}  // namespace furnish
