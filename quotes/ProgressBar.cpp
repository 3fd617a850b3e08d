/*
 * Draws a labelled percentage bar into a PictureBox. DrawProgressBar sets a 100 by 100 scale
 * first, so the percent serves directly as the bar's right edge and the label is measured and
 * placed in the same units. The bar goes down before the text because Print writes over what is
 * already there.
 */
#include "ProgressBar.h"

#include "common/Guarded.h"
#include "common/Logging.h"
#include "common/NumberText.h"
#include "common/Rounding.h"

QString ProgressLabel(const QString& text, qint16 percent) {
    const QString number = WholeNumberText(percent) + QStringLiteral(" %");
    return text.isEmpty() ? number : text + u' ' + number;
}

QPoint ProgressLabelPosition(qint32 alignment, double labelWidth, double labelHeight, double boxWidth,
                             double boxHeight) {
    switch (alignment) {
    case 1:
        return QPoint(RoundToInt16(boxWidth - labelWidth), RoundToInt16(boxHeight - labelHeight));
    case 2:
        // A label 30 wide and 15 high in a 100 by 100 box gives 35 and 42.5, which lands at (35,
        // 42).
        return QPoint(RoundToInt16((boxWidth - labelWidth) / 2), RoundToInt16((boxHeight - labelHeight) / 2));
    default:
        return QPoint(0, 0);
    }
}

void DrawProgressBar(PictureBox& box, qint16 percent, uint textColour, uint barColour, uint backColour,
                     qint32 alignment, const QString& text) {
    // A bar is only a picture: a failed drawing keeps what it drew so far and the caller goes on.
    Guarded(lcRefresh(), "drawing the progress bar", [&] {
        const QString label = ProgressLabel(text, percent);
        box.Scale(0, 0, 100, 100);
        box.SetBackColor(backColour);
        box.SetForeColor(textColour);
        // Needs the scale and back colour set above: it fills with that colour and moves the text
        // position to that scale's corner.
        box.Cls();
        box.FillRect(0, 0, percent, 100, barColour);
        const QPoint at = ProgressLabelPosition(alignment, box.TextWidth(label), box.TextHeight(label),
                                                box.ScaleWidth(), box.ScaleHeight());
        box.SetCurrentX(at.x());
        box.SetCurrentY(at.y());
        box.Print(label);
    });
}
