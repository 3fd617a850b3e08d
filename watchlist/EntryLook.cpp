#include "EntryLook.h"

#include "common/Colours.h"
#include "core/Columns.h"
#include "core/GridAlignment.h"

namespace {

std::optional<std::uint32_t> moveColour(QuoteMove move) {
    switch (move) {
    case QuoteMove::Up:
        return ColourValue::Green;
    case QuoteMove::Down:
        return ColourValue::Red;
    case QuoteMove::None:
        return ColourValue::WindowText;
    case QuoteMove::Unset:
        break;
    }
    return std::nullopt;
}

EntryLook changeLook(QuoteMove move, const LookPictures& pictures) {
    EntryLook look;
    look.foreColor = moveColour(move);
    if (move == QuoteMove::Up || move == QuoteMove::Down) {
        look.picture = move == QuoteMove::Up ? pictures.up : pictures.down;
        look.pictureAlignment = GridAlignLeftCentre;
    } else if (move == QuoteMove::None) {
        look.picture = QPixmap();
    }
    return look;
}

} // namespace

EntryLook LookOf(const EntryQuote& quote, int column, const LookPictures& pictures) {
    switch (column) {
    case ChangeColumn:
        return changeLook(quote.change, pictures);
    case MoveColumn:
        return {std::nullopt, std::nullopt, moveColour(quote.percentage)};
    case CodeColumn:
        // Left and centred in height, so the code stays centred beside it.
        if (!quote.alertLine.isEmpty()) {
            return {pictures.bell, int(GridAlignLeftCentre), std::nullopt};
        }
        return {};
    default:
        return {};
    }
}
