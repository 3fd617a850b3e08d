#include "Colours.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

QPalette::ColorRole systemRole(std::uint32_t index) {
    switch (index) {
    case 0x0F:
        return QPalette::Button;
    case 0x0D:
        return QPalette::Highlight;
    case 0x0E:
        return QPalette::HighlightedText;
    case 0x05:
        return QPalette::Base;
    case 0x12:
        return QPalette::ButtonText;
    default:
        return QPalette::WindowText;
    }
}

} // namespace

QColor ColourFromValue(std::uint32_t value) {
    if (value & 0x80000000u) {
        return QGuiApplication::palette().color(systemRole(value & 0xFFu));
    }
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}
