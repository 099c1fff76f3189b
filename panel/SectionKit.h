#pragma once
// Small helpers the panel's sections share.

#include "platform/sys/Dates.h"
#include "platform/ui/Fields.h"
#include "platform/ui/SystemColors.h"

#include <memory>
#include <optional>
#include <string>

namespace panel {

// A one-line label with its font, colour and alignment.
inline std::shared_ptr<platform::TextField> makeLabel(
    const std::string& text, const platform::Rect& frame, const platform::Font& font,
    const platform::Color& color = platform::systemColor(platform::SystemColor::Label),
    platform::TextAlignment alignment = platform::TextAlignment::Natural) {
    auto label = platform::TextField::label(text, frame);
    label->setFont(font);
    label->setTextColor(color);
    label->setAlignment(alignment);
    return label;
}

// An instant text of the state file read back; absent when absent or
// unparsable.
inline std::optional<double> instantOf(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return platform::dates::parseIso(*text);
}

}  // namespace panel
