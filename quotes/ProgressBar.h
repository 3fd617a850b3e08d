#pragma once

#include "quotes/PictureBox.h"

#include <QPoint>
#include <QString>
#include <QtGlobal>

// The words, then the percent and " %": "Updating Watchlist 45 %", or "45 %" for no words.
QString ProgressLabel(const QString& text, qint16 percent);

// Where a label of the given size goes in a box of the given scale size: 1 bottom-right, 2 centred, any
// other alignment top-left. Each coordinate is rounded to a 16-bit whole number, halves to even; throws
// OverflowError when one does not fit.
QPoint ProgressLabelPosition(qint32 alignment, double labelWidth, double labelHeight, double boxWidth,
                             double boxHeight);

// Clears the box and draws a bar over percent of its width with the label over it. A step that fails ends
// the drawing silently; what was drawn before stays.
void DrawProgressBar(PictureBox& box, qint16 percent, uint textColour, uint barColour, uint backColour,
                     qint32 alignment, const QString& text);
