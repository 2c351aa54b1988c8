#pragma once
// The label of a field or control: a name, a caption, a description and a help context.

#include <string>

#include "platform/runtime/value.h"

namespace zorv {

class HyperLabel : public Object {
public:
    HyperLabel(Symbol name, std::string caption = {}, std::string description = {},
               std::string helpContext = {})
        : name_(name),
          caption_(std::move(caption)),
          description_(std::move(description)),
          helpContext_(std::move(helpContext)) {}
    std::string className() const override { return "HYPERLABEL"; }
    const Symbol& Name() const { return name_; }
    const std::string& Caption() const { return caption_; }
    const std::string& Description() const { return description_; }
    const std::string& HelpContext() const { return helpContext_; }

private:
    Symbol name_;
    std::string caption_;
    std::string description_;
    std::string helpContext_;
};

}  // namespace zorv
