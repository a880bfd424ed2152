#pragma once
// Listeners with an identity, and events that hold an ordered list of them.
//
// A listener is a callable that can be found again for removal: a free function (identified by its
// address), a member function on an object (identified by both), or any other callable wrapped with
// Listener::Of (identified by the wrapper; copies of it compare equal). The list is a value that every
// change replaces, so an invocation always runs the list as it stood when it began.

#include <array>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace TovrinTools::Core::DesignPatterns {

template <class... Args>
class Listener {
public:
    // A free function, found again by its address.
    Listener(void (*function)(Args...)) : _call(function) {
        std::memcpy(_key.data(), &function, sizeof(function));
    }

    // A member function of `object`, found again by the pair.
    template <class C>
    Listener(C* object, void (C::*method)(Args...))
        : _call([object, method](Args... args) { (object->*method)(std::forward<Args>(args)...); }),
          _object(object) {
        static_assert(sizeof(method) <= kKeySize);
        std::memcpy(_key.data(), &method, sizeof(method));
    }

    // Any callable; the returned listener and its copies are one listener.
    template <class F>
    static Listener Of(F callable) {
        Listener l;
        l._call = std::move(callable);
        l._token = std::make_shared<char>();
        l._object = l._token.get();
        return l;
    }

    void operator()(Args... args) const { _call(std::forward<Args>(args)...); }
    bool operator==(const Listener& other) const { return _object == other._object && _key == other._key; }

private:
    static constexpr size_t kKeySize = 2 * sizeof(void*);
    Listener() = default;
    std::function<void(Args...)> _call;
    std::array<unsigned char, kKeySize> _key{};
    const void* _object = nullptr;
    std::shared_ptr<char> _token;
};

template <class... Args>
class Event {
public:
    using ListenerType = Listener<Args...>;

    // Appends a listener; one added twice is called twice.
    void AddListener(ListenerType listener) {
        auto next = std::make_shared<std::vector<ListenerType>>(*_listeners);
        next->push_back(std::move(listener));
        _listeners = std::move(next);
    }

    // Removes the most recently added occurrence of `listener`; nothing when it is not there.
    void RemoveListener(const ListenerType& listener) {
        const auto& current = *_listeners;
        for (size_t i = current.size(); i-- > 0;) {
            if (current[i] == listener) {
                auto next = std::make_shared<std::vector<ListenerType>>(current);
                next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
                _listeners = std::move(next);
                return;
            }
        }
    }

    void RemoveAllListener() { _listeners = std::make_shared<std::vector<ListenerType>>(); }

    // Calls the listeners in the order added. A listener that throws stops the rest; the error goes on to
    // the caller. Listeners added or removed meanwhile count from the next invocation.
    void Invoke(Args... args) const {
        const auto snapshot = _listeners;
        for (const auto& listener : *snapshot)
            listener(args...);
    }

    size_t ListenerCount() const { return _listeners->size(); }

private:
    std::shared_ptr<const std::vector<ListenerType>> _listeners =
        std::make_shared<std::vector<ListenerType>>();
};

} // namespace TovrinTools::Core::DesignPatterns
