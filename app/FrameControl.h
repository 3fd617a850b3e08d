#pragma once

#include <QGroupBox>

// A borderless frame: it groups its controls (its text names the group for a screen reader) and, having
// no border, draws no caption; what lies behind it shows through.
class FrameControl : public QGroupBox {
    Q_OBJECT
public:
    FrameControl(const QString& text, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};
