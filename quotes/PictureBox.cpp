#include "PictureBox.h"

#include "common/Colours.h"
#include "common/Errors.h"

#include <QPainter>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

namespace {

constexpr std::size_t MostStrokesKept = 16;
// Enough for every label of a progress bar; a box that prints ever new texts starts its widths afresh.
constexpr qsizetype MostWidthsKept = 256;
// The first letter past Cyrillic and Armenian: Hebrew, Arabic and the scripts after them join or combine.
constexpr QChar LaidOutWhole(u'\u0590');

} // namespace

PictureBox::PictureBox(QWidget* parent)
    : QWidget(parent), backColour_(ColourValue::ButtonFace), foreColour_(ColourValue::WindowText) {
    // The image covers the whole widget, so Qt need not erase the background before paintEvent.
    setAttribute(Qt::WA_OpaquePaintEvent);
    canvas();
}

// Changes only how later coordinates are mapped: the existing picture and the current position
// stay as they are. y1 may exceed y2, which makes the height negative and the y axis point up.
void PictureBox::Scale(double x1, double y1, double x2, double y2) {
    userScale_ = QRectF(QPointF(x1, y1), QPointF(x2, y2));
}

double PictureBox::ScaleLeft() const {
    return userScale_ ? userScale_->left() : 0.0;
}
double PictureBox::ScaleTop() const {
    return userScale_ ? userScale_->top() : 0.0;
}
double PictureBox::ScaleWidth() const {
    return userScale_ ? userScale_->width() : double(width());
}
double PictureBox::ScaleHeight() const {
    return userScale_ ? userScale_->height() : double(height());
}

void PictureBox::SetBackColor(std::uint32_t colour) {
    // Existing pixels keep their colour; the new one shows at the next Cls or in an area uncovered
    // by resizing.
    backColour_ = colour;
}
void PictureBox::SetForeColor(std::uint32_t colour) {
    foreColour_ = colour;
}

void PictureBox::Cls() {
    draw(Stroke{Stroke::Clear, backColour_, {}, 0, 0, {}, {}});
    currentX_ = ScaleLeft();
    currentY_ = ScaleTop();
    setAccessibleDescription(QString());
    update();
}

void PictureBox::FillRect(double x1, double y1, double x2, double y2, std::uint32_t colour) {
    // Whole pixels, both corners included, as an outline and fill of one pixel's pen would cover.
    const QPointF a = toPixels(x1, y1);
    const QPointF b = toPixels(x2, y2);
    const QRect pixels(
        QPoint(int(std::lround(std::min(a.x(), b.x()))), int(std::lround(std::min(a.y(), b.y())))),
        QPoint(int(std::lround(std::max(a.x(), b.x()))), int(std::lround(std::max(a.y(), b.y())))));
    draw(Stroke{Stroke::Fill, colour, pixels, 0, 0, {}, {}});
    update();
}

double PictureBox::TextWidth(const QString& text) const {
    return advance(text) / pixelsPerUnitX();
}

double PictureBox::advance(const QString& text) const {
    // A bar's label is new with every percent, and laying a whole text out costs more than the rest of a
    // row's drawing. Letters of the alphabetic scripts (Latin, Greek, Cyrillic) keep their shapes side by
    // side, so their widths are added up, each letter measured once; only kerning is left aside, which moves
    // a label by under a pixel. A text in any other script is laid out whole.
    const bool alphabetic = std::all_of(text.begin(), text.end(), [](QChar c) { return c < LaidOutWhole; });
    if (alphabetic) {
        double sum = 0;
        for (const QChar c : text) {
            const auto known = letterAdvances_.constFind(c.unicode());
            sum += known != letterAdvances_.constEnd()
                       ? *known
                       : *letterAdvances_.insert(c.unicode(), measures().metrics.horizontalAdvance(c));
        }
        return sum;
    }
    if (const auto known = advances_.constFind(text); known != advances_.constEnd()) {
        return *known;
    }
    if (advances_.size() >= MostWidthsKept) {
        advances_.clear();
    }
    return *advances_.insert(text, measures().metrics.horizontalAdvance(text));
}

const PictureBox::FontMeasures& PictureBox::measures() const {
    if (!measures_) {
        measures_.emplace(font());
    }
    return *measures_;
}

double PictureBox::TextHeight(const QString& text) const {
    Q_UNUSED(text); // one line: every text is as high as the font
    return measures().height / pixelsPerUnitY();
}

void PictureBox::Print(const QString& text) {
    const QPointF at = toPixels(currentX_, currentY_);
    draw(Stroke{Stroke::Text, foreColour_, {}, at.x(), at.y() + measures().ascent, font(), text});
    currentX_ = ScaleLeft();
    currentY_ += TextHeight(text);
    setAccessibleDescription(text);
    update();
    emit Printed(text);
}

void PictureBox::paintEvent(QPaintEvent*) {
    catchUp();
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), image_);
}

void PictureBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    canvas();
}

void PictureBox::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        measures_.reset();
        advances_.clear();
        letterAdvances_.clear();
    }
    QWidget::changeEvent(event);
}

QPointF PictureBox::toPixels(double x, double y) const {
    // With Scale(0, 100, 50, 0) on a box 200 pixels high, a unit is -2 pixels: y = 100 maps to 0
    // and y = 0 to 200.
    return QPointF((x - ScaleLeft()) * pixelsPerUnitX(), (y - ScaleTop()) * pixelsPerUnitY());
}

double PictureBox::pixelsPerUnitX() const {
    const double units = ScaleWidth();
    if (units == 0.0 || width() == 0) {
        throw OverflowError("the picture box has no width to measure in");
    }
    return width() / units;
}

double PictureBox::pixelsPerUnitY() const {
    const double units = ScaleHeight();
    if (units == 0.0 || height() == 0) {
        throw OverflowError("the picture box has no height to measure in");
    }
    return height() / units;
}

QImage& PictureBox::canvas() {
    // A hidden box hears of a new size only when it is shown, so every drawing checks the size itself.
    // A new size keeps what was drawn at its place; the uncovered part takes the background colour.
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = size() * ratio;
    canvasSize_ = size();
    if (!image_.isNull() && image_.size() == pixels && image_.devicePixelRatio() == ratio) {
        return image_;
    }
    catchUp();
    shown_.clear(); // what the new image shows is no drawing since a clear
    QImage resized(pixels, QImage::Format_RGB32);
    resized.setDevicePixelRatio(ratio);
    resized.fill(ColourFromValue(backColour_));
    if (!image_.isNull()) {
        QPainter painter(&resized);
        painter.drawImage(QPointF(0, 0), image_);
    }
    image_ = resized;
    update();
    return image_;
}

void PictureBox::draw(const Stroke& stroke) {
    // Asking a hidden box for its pixel ratio costs more than the rest of a stroke, so a ratio of its own
    // (the window moved to another screen) is taken in from the next clear on; a new size at once.
    if (stroke.kind == Stroke::Clear || size() != canvasSize_) {
        canvas();
    }
    // A clear covers all that was drawn before it.
    if (stroke.kind == Stroke::Clear) {
        pending_.clear();
    }
    pending_.push_back(stroke);
    // Only a drawing from a clear on can repeat; one that goes on for long is painted as it goes.
    if (pending_.size() > MostStrokesKept) {
        catchUp();
    }
}

void PictureBox::catchUp() {
    if (pending_.empty()) {
        return;
    }
    // The image already shows a drawing that the pending one begins with: only the rest is painted.
    const bool continuesShown = !shown_.empty() && pending_.size() >= shown_.size() &&
                                std::equal(shown_.begin(), shown_.end(), pending_.begin());
    for (auto stroke = pending_.begin() + (continuesShown ? qsizetype(shown_.size()) : 0);
         stroke != pending_.end(); ++stroke) {
        paint(*stroke);
    }
    if (pending_.front().kind == Stroke::Clear) {
        shown_ = std::move(pending_);
    } else if (!shown_.empty()) {
        shown_.insert(shown_.end(), pending_.begin(), pending_.end());
    }
    if (shown_.size() > MostStrokesKept) {
        shown_.clear();
    }
    pending_.clear();
}

void PictureBox::paint(const Stroke& stroke) {
    switch (stroke.kind) {
    case Stroke::Clear:
        image_.fill(ColourFromValue(stroke.colour));
        return;
    case Stroke::Fill: {
        QPainter painter(&image_);
        painter.fillRect(stroke.pixels, ColourFromValue(stroke.colour));
        return;
    }
    case Stroke::Text: {
        QPainter painter(&image_);
        painter.setFont(stroke.font);
        painter.setPen(ColourFromValue(stroke.colour));
        painter.drawText(QPointF(stroke.x, stroke.y), stroke.text);
        return;
    }
    }
}
