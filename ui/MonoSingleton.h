#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Ref.h"

namespace furnish {

namespace detail {
void LogMoreThanOne();
}

// Base of the app's managers: one global access point, Instance(), to the manager the loaded
// scenes hold. It never creates one. The lookup result is cached until any object of T is
// destroyed (not only the cached one), so the next access searches again.
template <class T>
class MonoSingleton : public platform::Component {
public:
    // The cached manager, or the first live one of the loaded scenes (logging "More than 1!" when
    // that search finds several); none when there is none.
    static T* Instance() {
        if (!instance) {
            auto all = platform::Object::FindObjectsOfType<T>();
            instance = all.empty() ? nullptr : all.front();
            if (all.size() >= 2) detail::LogMoreThanOne();
        }
        return instance.Get();
    }

protected:
    // Derived classes that extend this call it first.
    void OnDestroy() override { instance = nullptr; }

    static inline platform::Ref<T> instance;
};

}  // namespace furnish
