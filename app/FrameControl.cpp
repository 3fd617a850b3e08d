/*
 * Leaves the paint event empty, so only the child widgets draw.
 */
#include "FrameControl.h"

FrameControl::FrameControl(const QString& text, QWidget* parent) : QGroupBox(text, parent) {}

void FrameControl::paintEvent(QPaintEvent*) {}
