#pragma once
// Control classes by name: the loader creates each control of a template as
// the class its kind (or the template's "class") names.

#include <functional>
#include <map>
#include <string>
#include <string_view>

class QWidget;

namespace zorv {

class Control;
struct ControlTemplate;

/// Control class names by control id, to create instead of the template's kinds.
using ControlClasses = std::map<int, std::string>;

class ControlFactory {
public:
    using Creator = std::function<Control*(QWidget* parent)>;

    /// Registers a control class under a name (case ignored).
    static void registerClass(std::string_view name, Creator creator);
    /// Whether a class of this name is registered.
    static bool hasClass(std::string_view name);
    /// A new control of the class `className` (the template's class, or the
    /// kind's own class when both are empty) as a child of `parent`; null for an unknown class.
    static Control* create(const ControlTemplate& t, std::string_view className, QWidget* parent);
};

/// Registers a control class when the library is loaded.
struct ControlClassRegistration {
    ControlClassRegistration(std::string_view name, ControlFactory::Creator creator) {
        ControlFactory::registerClass(name, std::move(creator));
    }
};

}  // namespace zorv
