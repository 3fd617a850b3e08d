#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <vector>

// A surface drawn into in a coordinate scale of the caller's choosing. What is drawn lands in an image the
// box keeps, so the box repaints it itself whenever the window needs it. The accessible description is the
// text printed last since the box was cleared, so a screen reader speaks what the eye sees. What is drawn is
// painted into the image only when the image is to be seen: a box off screen (a minimised window's bar during
// a refresh on the timer) paints nothing, and of the drawings made between two looks only the last is
// painted, and only where it differs from the one the image shows.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    // The user scale: (x1, y1) is the top-left corner of the box, (x2, y2) its bottom-right corner.
    // Until it is set the box counts in logical pixels.
    void Scale(double x1, double y1, double x2, double y2);
    double ScaleLeft() const;
    double ScaleTop() const;
    double ScaleWidth() const;
    double ScaleHeight() const;

    // Colour values (blue-green-red or system colours).
    void SetBackColor(std::uint32_t colour);
    void SetForeColor(std::uint32_t colour);

    // Clears to the background colour and puts the text position at the scale's top-left corner.
    void Cls();
    // Fills the rectangle between the two corners, its edges included, in the colour.
    void FillRect(double x1, double y1, double x2, double y2, std::uint32_t colour);

    // Size of a text in the box's font, in the user scale. Throws OverflowError when the box has no area.
    double TextWidth(const QString& text) const;
    double TextHeight(const QString& text) const;

    void SetCurrentX(double x) { currentX_ = x; }
    void SetCurrentY(double y) { currentY_ = y; }

    // Writes the text in the foreground colour with its top-left corner at the text position, over what is
    // there, then moves the text position to the start of the next line.
    void Print(const QString& text);

signals:
    void Printed(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // One step of a drawing since the box was last cleared: the clear itself, a filled rectangle or a text.
    struct Stroke {
        enum Kind { Clear, Fill, Text } kind;
        std::uint32_t colour;
        QRect pixels;
        double x; // where a text's baseline starts, in pixels: compared exactly, unlike a QPointF
        double y;
        QFont font;
        QString text;
        bool operator==(const Stroke&) const = default;
    };

    QPointF toPixels(double x, double y) const;
    double pixelsPerUnitX() const;
    double pixelsPerUnitY() const;
    QImage& canvas(); // the kept image, fitted to the box's current size
    void draw(const Stroke& stroke);
    void paint(const Stroke& stroke);
    void catchUp(); // the image shows every stroke drawn
    double advance(const QString& text) const;
    // The box's font's measures, with the two asked for every line kept as numbers.
    struct FontMeasures {
        explicit FontMeasures(const QFont& font)
            : metrics(font), height(metrics.height()), ascent(metrics.ascent()) {}
        QFontMetricsF metrics;
        double height;
        double ascent;
    };
    const FontMeasures& measures() const;

    std::optional<QRectF> userScale_;
    std::uint32_t backColour_;
    std::uint32_t foreColour_;
    double currentX_ = 0;
    double currentY_ = 0;
    QImage image_;
    QSize canvasSize_;            // the box's size when the image was fitted to it
    std::vector<Stroke> shown_;   // the strokes the image shows since its clear; empty when unknown
    std::vector<Stroke> pending_; // the strokes drawn since the image was last painted
    // What is known of the box's font, forgotten when the font changes: its measures and the widths in pixels
    // of the letters and the texts measured in it.
    mutable std::optional<FontMeasures> measures_;
    mutable QHash<char16_t, double> letterAdvances_;
    mutable QHash<QString, double> advances_;
};
