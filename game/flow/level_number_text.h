#pragma once
// Puts the level number shown to the player into the Text of its object each time the object is shown:
// `_format` with "{level}" replaced by GameManager::CurrentLevelBarId ("Level {level} complete"). A format
// without "{level}", or an object without a Text, is an error naming the object.

#include <string>

#include "engine/core/component.h"
#include "engine/core/type_registry.h"

namespace formhand {

class LevelNumberText : public engine::Component {
public:
    static constexpr const char* kPlaceholder = "{level}";
    static void Describe(engine::TypeBuilder<LevelNumberText>& t) {
        t.Field("_format", &LevelNumberText::_format);
    }
    void OnCreate() override;
    void OnEnable() override;

    // The format with the given level number in place of "{level}".
    std::string Format(int level) const;

private:
    std::string _format;
};

} // namespace formhand
