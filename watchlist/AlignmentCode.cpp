#include "AlignmentCode.h"

namespace {

Qt::Alignment fromCode(int code) {
    static constexpr Qt::AlignmentFlag horizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    static constexpr Qt::AlignmentFlag vertical[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    return horizontal[code / 3] | vertical[code % 3];
}

bool isPlaced(int code) {
    return code >= 0 && code <= 8;
}

} // namespace

Qt::Alignment TextAlignment(int code, bool isNumber) {
    if (isPlaced(code))
        return fromCode(code);
    return (isNumber ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

Qt::Alignment PictureAlignment(int code) {
    return fromCode(isPlaced(code) ? code : 1);
}
