#pragma once
// Class-wide values of the framework's class templates (the registered instance and quitting flag of each
// Singleton<T>, the instance of each SingletonAutoInitialize<T> and SingletonAsset<T>). No list of the
// classes exists before they are used, so each instantiation enlists its reset the first time it stores a
// value, and the framework registers one process-wide reset of them all.

namespace TovrinTools::Core::DesignPatterns::Helpers {

class ClassState {
public:
    using Reset = void (*)();
    // Enlists `reset` once, however often it is called.
    static void Enlist(Reset reset);
    // Runs every enlisted reset, in the order enlisted.
    static void ResetAll();

    // Enlists `reset` for the class template instantiation that calls it, once.
    template <Reset reset>
    static void EnlistOnce() {
        static const bool enlisted = (Enlist(reset), true);
        (void)enlisted;
    }
};

} // namespace TovrinTools::Core::DesignPatterns::Helpers
