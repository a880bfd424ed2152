#pragma once
// A component state machine: a machine component and state components on the same object. The machine has
// at most one current state and passes its per-frame, per-physics-step and late per-frame calls to that
// state alone; switching ends the old state before the new one starts. A state reaches its machine through
// the machine's own class.
//
//   class Door : public StateMachineComponent<Door> { ... };
//   class DoorOpen : public State<Door> { void StartState() override { State<Door>::StartState(); ... } };

#include <algorithm>
#include <vector>

#include "engine/core/scene_object.h"

namespace TovrinTools::Core::DesignPatterns {

template <class M>
class State;

template <class M>
class StateMachineComponent : public engine::Component {
public:
    using StateType = DesignPatterns::State<M>;

    const std::vector<engine::Handle<StateType>>& States() const { return states; }
    engine::Handle<StateType> State() const { return state; }

    // Appends the state and tells it its machine.
    void AddState(StateType* _state) {
        if (!_state)
            return;
        states.emplace_back(_state);
        _state->InitializeState(static_cast<M*>(this));
    }

    // Removes the first occurrence; the current state stays current even when it is the one removed.
    void RemoveState(StateType* _state) {
        auto it = std::find(states.begin(), states.end(), engine::Handle<StateType>(_state));
        if (it != states.end())
            states.erase(it);
    }

    // The first state, in list order, whose exact class is `_type`; empty when there is none.
    engine::Handle<StateType> GetState(const engine::TypeInfo& _type) const {
        for (const auto& s : states)
            if (s && s->Type() == &_type)
                return s;
        return {};
    }
    template <class S>
    engine::Handle<S> GetState() const {
        for (const auto& s : states)
            if (s && typeid(*s.Get()) == typeid(S))
                return engine::Handle<S>(static_cast<S*>(s.Get()));
        return {};
    }

    void SwitchToState(const engine::TypeInfo& _type) {
        if (engine::Handle<StateType> found = GetState(_type))
            SwitchToState(found.Get());
    }

    // Ends the current state (during which State() still gives it), then starts `_state`; empty leaves the
    // machine without a current state. Switching to the current state does nothing.
    void SwitchToState(StateType* _state = nullptr) {
        if (state == _state)
            return;
        if (StateType* old = state.Get())
            old->EndState();
        state = engine::Handle<StateType>(_state);
        if (_state)
            _state->StartState();
    }

protected:
    // Adds the object's states in the order of its components; none is started.
    void OnCreate() override {
        for (StateType* s : Owner().template GetComponents<StateType>())
            AddState(s);
    }
    void OnFrame() override {
        if (StateType* s = state.Get())
            s->UpdateState();
    }
    void OnPhysicsStep() override {
        if (StateType* s = state.Get())
            s->FixedUpdateState();
    }
    void OnLateFrame() override {
        if (StateType* s = state.Get())
            s->LateUpdateState();
    }

private:
    std::vector<engine::Handle<StateType>> states;
    engine::Handle<StateType> state;
};

template <class M>
class State : public engine::Component {
public:
    engine::Handle<M> Context() const { return context; }
    bool Activate() const { return activate; }

    virtual void InitializeState(M* _stateMachine) { context = engine::Handle<M>(_stateMachine); }
    // Subclasses that override these two call the base.
    virtual void StartState() { activate = true; }
    virtual void UpdateState() {}
    virtual void FixedUpdateState() {}
    virtual void LateUpdateState() {}
    virtual void EndState() { activate = false; }

    // Asks the machine to switch to this state, or to no state.
    void EnableState() {
        if (M* machine = context.Get())
            machine->SwitchToState(this);
    }
    void DisableState() {
        if (M* machine = context.Get())
            machine->SwitchToState(nullptr);
    }

private:
    engine::Handle<M> context;
    bool activate = false;
};

} // namespace TovrinTools::Core::DesignPatterns
