#include "AlignmentCode.h"

namespace {

// Three across of three down, as GridAlignment counts them.
Qt::Alignment fromCode(int code) {
    static constexpr Qt::AlignmentFlag horizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    static constexpr Qt::AlignmentFlag vertical[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    // Code 5 gives 5 / 3 = 1, centred across, and 5 % 3 = 2, bottom. Callers check the range
    // first.
    return horizontal[code / 3] | vertical[code % 3];
}

bool isPlaced(int code) {
    return code >= GridAlignLeftTop && code <= GridAlignRightBottom;
}

} // namespace

Qt::Alignment TextAlignment(int code, bool isNumber) {
    if (isPlaced(code)) {
        return fromCode(code);
    }
    return (isNumber ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

Qt::Alignment PictureAlignment(int code) {
    return fromCode(isPlaced(code) ? code : GridAlignLeftCentre);
}
