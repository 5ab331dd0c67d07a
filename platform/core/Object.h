#pragma once

#include <cassert>
#include <memory>
#include <type_traits>

namespace Engine {

/// Base of everything a scene holds (nodes and components). Each object carries a life token
/// that `Ref` handles share, so a reference can tell that its target has been removed.
class Object {
public:
    Object() : _alive(std::make_shared<bool>(true)) {}
    virtual ~Object() { *_alive = false; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    /// False once the engine has removed the object (at the end of the frame of its removal).
    bool IsAlive() const { return *_alive; }
    const std::shared_ptr<bool>& LifeToken() const { return _alive; }

protected:
    void MarkRemoved() { *_alive = false; }

private:
    std::shared_ptr<bool> _alive;
};

/// A reference to a node or component that may be removed. It tests as empty from the moment
/// its target is gone; it never dangles.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : _target(target), _alive(TokenOf(target)) {}
    template <class U>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

    /// The target, or nullptr when unset or removed.
    T* Get() const { return (_target && *_alive) ? _target : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const {
        assert(Get() && "dereferencing a removed or unset reference");
        return Get();
    }
    T& operator*() const { return *operator->(); }
    /// True when the reference was set to something that has since been removed.
    bool IsDangling() const { return _target && !*_alive; }
    void Reset() { *this = Ref(); }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    // Interfaces (an observer list, say) reach the token through the object that implements them.
    static std::shared_ptr<bool> TokenOf(T* target) {
        if (!target) return nullptr;
        if constexpr (std::is_base_of_v<Object, T>) {
            return target->LifeToken();
        } else {
            const auto* object = dynamic_cast<const Object*>(target);
            return object ? object->LifeToken() : std::make_shared<bool>(true);
        }
    }

    T* _target = nullptr;
    std::shared_ptr<bool> _alive;
};

}  // namespace Engine
