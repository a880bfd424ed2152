#pragma once
// The "current" object of a class (the world, the runtime, the tween manager...): the newest live one. An
// object becomes current by holding a CurrentScope member, built with the object and gone with it. Objects
// may go in any order: the one that goes is taken out wherever it is, and the newest of those left is
// current again.
//
//     class World {
//     public:
//         static World& Current() { return CurrentScope<World>::Get("no world exists"); }
//     private:
//         CurrentScope<World> _current{*this};
//     };

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace engine {

template <class T>
class CurrentScope {
public:
    // Makes `self` current until this scope goes; a scope built with `enlist` false makes nothing current.
    explicit CurrentScope(T& self, bool enlist = true) : _self(enlist ? &self : nullptr) {
        if (_self)
            Live().push_back(_self);
    }
    ~CurrentScope() {
        if (!_self)
            return;
        std::vector<T*>& live = Live();
        if (auto it = std::find(live.rbegin(), live.rend(), _self); it != live.rend())
            live.erase(std::next(it).base());
    }
    CurrentScope(const CurrentScope&) = delete;
    CurrentScope& operator=(const CurrentScope&) = delete;

    // The newest live object; null when there is none.
    static T* Find() { return Live().empty() ? nullptr : Live().back(); }
    static bool Any() { return !Live().empty(); }
    // The newest live object; throws std::logic_error with `noneMessage` ("no world exists") when there is
    // none.
    static T& Get(const char* noneMessage) {
        if (T* current = Find())
            return *current;
        throw std::logic_error(noneMessage);
    }

private:
    static std::vector<T*>& Live() {
        static std::vector<T*> live;
        return live;
    }
    T* _self;
};

} // namespace engine
