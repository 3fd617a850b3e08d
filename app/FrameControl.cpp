#include "FrameControl.h"

FrameControl::FrameControl(const QString& text, QWidget* parent) : QGroupBox(text, parent) {
    setAutoFillBackground(true);
}

void FrameControl::paintEvent(QPaintEvent*) {}
