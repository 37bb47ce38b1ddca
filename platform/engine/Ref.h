#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

namespace platform {

class Object;

// Shared between an object and every handle to it; the object clears it when it is destroyed.
struct RefBlock {
    Object* object = nullptr;
};

class RefBase;

namespace detail {

// While Instantiate copies components, handles copied into the copies are noted here so that
// those pointing into the copied subtree can be re-pointed at the matching copies afterwards.
class CloneRemap;
inline thread_local CloneRemap* activeCloneRemap = nullptr;
void NoteCopiedRef(RefBase* ref);
void ForgetCopiedRef(RefBase* ref);
void MoveCopiedRef(RefBase* from, RefBase* to);
[[noreturn]] void DeadRefAccess();
const std::shared_ptr<RefBlock>& BlockOf(const Object* object);

}  // namespace detail

class RefBase {
public:
    Object* GetObject() const { return block_ ? block_->object : nullptr; }

protected:
    RefBase() = default;
    explicit RefBase(std::shared_ptr<RefBlock> block) : block_(std::move(block)) {}
    RefBase(const RefBase& o) : block_(o.block_) {
        if (detail::activeCloneRemap && block_) detail::NoteCopiedRef(this);
    }
    RefBase(RefBase&& o) noexcept : block_(std::move(o.block_)) {
        if (detail::activeCloneRemap) detail::MoveCopiedRef(&o, this);
    }
    RefBase& operator=(const RefBase& o) {
        block_ = o.block_;
        if (detail::activeCloneRemap && block_) detail::NoteCopiedRef(this);
        return *this;
    }
    RefBase& operator=(RefBase&& o) noexcept {
        block_ = std::move(o.block_);
        if (detail::activeCloneRemap) detail::MoveCopiedRef(&o, this);
        return *this;
    }
    ~RefBase() {
        if (detail::activeCloneRemap) detail::ForgetCopiedRef(this);
    }

private:
    friend class detail::CloneRemap;
    std::shared_ptr<RefBlock> block_;
};

// A weak handle to a scene object or component: reads as none (nullptr) once the object is
// destroyed. Cheap to copy. Use it for every pointer held across frames.
template <class T>
class Ref : public RefBase {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : RefBase(object ? detail::BlockOf(object) : nullptr) {}
    template <class U>
    requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>) Ref(const Ref<U>& o) : RefBase(o) {}

    T* Get() const {
        Object* o = GetObject();
        return o ? static_cast<T*>(o) : nullptr;
    }
    operator T*() const { return Get(); }
    T* operator->() const {
        T* p = Get();
        if (!p) detail::DeadRefAccess();
        return p;
    }
    T& operator*() const { return *operator->(); }
    void Reset() { *this = Ref(); }
};

// A handle of a base type narrowed to a derived type; none when the object is not of that type.
template <class T, class U>
Ref<T> RefCast(const Ref<U>& ref) {
    return Ref<T>(dynamic_cast<T*>(ref.Get()));
}

}  // namespace platform
