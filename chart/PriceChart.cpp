/*
 * Draws the bars as a line of closes or as candles, with volume, axes and a crosshair moved by
 * mouse or keys. Painting and mouse handling both derive their geometry from layoutFor(), so a
 * position on screen maps to the same bar in both. Bars without a close are left out of the scale
 * and of the drawing, yet keep their index. A new chart or a moved crosshair schedules a repaint
 * and emits CrosshairMoved, upon which listeners read the state back through the chart's own
 * methods.
 */
#include "PriceChart.h"

#include "chart/ChartPlot.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int Margin = 6;
constexpr int MostPriceSteps = 6;
// The volume strip's share of the height under the prices.
constexpr double VolumeShare = 0.2;

const QColor LineColour(31, 78, 154);
const QColor UpColour(26, 127, 55);
const QColor DownColour(198, 40, 40);
const QColor VolumeColour(150, 150, 150);
const QColor GridColour(226, 226, 226);
// Pre- and post-market bars are drawn in the same colours, lighter.
constexpr int ExtendedAlpha = 100;

QColor ForSession(QColor colour, ChartBar::Session session) {
    if (session != ChartBar::Session::Regular) {
        colour.setAlpha(ExtendedAlpha);
    }
    return colour;
}

// Starts inside out, so the first value taken becomes both ends and a span that took none is
// recognised as empty.
struct PriceSpan {
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    void take(const std::optional<double>& value) {
        if (value) {
            low = std::min(low, *value);
            high = std::max(high, *value);
        }
    }
    bool empty() const { return !(low <= high); }
};

} // namespace

// The geometry of one paint or mouse event, in widget coordinates. It is computed afresh each time
// and not kept, so a resize, new bars or a switch to candles can't leave it stale.
struct PriceChart::Layout {
    QRectF prices;
    QRectF volumes;
    QRectF timeAxis;
    double priceAxisLeft = 0;
    double low = 0;
    double high = 1;
    double mostVolume = 0;
    ChartTimeline timeline;

    // High prices lie at the top. With low 90, high 110 and a height of 200, a price of 105 comes
    // out 50 pixels below the top. It divides by high minus low, which the padding in layoutFor()
    // keeps above zero.
    double Y(double price) const { return prices.top() + (high - price) / (high - low) * prices.height(); }
};

PriceChart::PriceChart(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("priceChart"));
    setAccessibleName(tr("Price chart"));
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events would arrive only while a mouse button is held.
    setMouseTracking(true);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    setMinimumSize(320, 200);
}

void PriceChart::SetChart(const ChartBars& chart, const ChartFigures& figures) {
    chart_ = chart;
    figures_ = figures;
    // The old index belongs to the old bars and might lie beyond the new ones.
    crosshair_ = -1;
    update();
    // Sent even when the crosshair was unset before, because the bars behind the readout have
    // changed. The fields are set first, as the slot reads them at once.
    emit CrosshairMoved();
}

void PriceChart::Clear() {
    SetChart(ChartBars{}, ChartFigures());
}

void PriceChart::SetCandles(bool candles) {
    candles_ = candles;
    update();
}

void PriceChart::SetCrosshair(int index) {
    const int last = int(chart_.bars.size()) - 1;
    // Steps past either end stop at the end, so callers needn't check: Left on bar 0 asks for -1
    // and stays at 0. As long as there are bars, only SetChart() takes the crosshair away.
    index = last < 0 ? -1 : std::clamp(index, 0, last);
    if (index == crosshair_) {
        return;
    }
    crosshair_ = index;
    update();
    emit CrosshairMoved();
}

// The crosshair's bar counts even if it has no close; otherwise it is the last bar that has one,
// or -1 if there is none.
int PriceChart::ReadBar() const {
    if (crosshair_ >= 0) {
        return crosshair_;
    }
    for (int i = int(chart_.bars.size()) - 1; i >= 0; --i) {
        if (chart_.bars[std::size_t(i)].close) {
            return i;
        }
    }
    return -1;
}

PriceChart::Layout PriceChart::layoutFor(const QRect& area) const {
    PriceSpan span;
    double mostVolume = 0;
    for (const ChartBar& bar : chart_.bars) {
        if (!bar.close) {
            continue;
        }
        span.take(bar.close);
        // Highs and lows widen the scale only when candles show them, so the line of closes uses
        // the full height.
        if (candles_) {
            span.take(bar.high);
            span.take(bar.low);
        }
        mostVolume = std::max(mostVolume, bar.volume.value_or(0));
    }
    // The base line is drawn for this range alone, and taking its price in keeps it within the
    // scale even when the day opened far away from it.
    if (chart_.range == ChartRange::OneDay) {
        span.take(chart_.base);
    }
    if (span.empty()) {
        span.low = 0;
        span.high = 1;
    }
    // A flat range still gets a little room above and below.
    const double pad =
        span.high > span.low ? (span.high - span.low) * 0.05 : std::max(std::fabs(span.high) * 0.01, 0.01);
    // Closes from 100 to 120 give a pad of 1 and a scale of 99 to 121; a flat 50 gives a pad of
    // 0.5. The pad is at least 0.01 on a flat range, even at price zero.
    const double low = span.low - pad;
    const double high = span.high + pad;

    const QFontMetrics metrics = fontMetrics();
    int axisWidth = 0;
    for (const double step : RoundSteps(low, high, MostPriceSteps)) {
        // The widest label decides the room on the right. paintEvent() asks for the steps with the
        // same arguments, so the labels measured here are the ones drawn.
        axisWidth = std::max(axisWidth, metrics.horizontalAdvance(figures_.Price(step)));
    }
    const QRectF inner = QRectF(area).adjusted(Margin, Margin, -Margin, -Margin);
    const double timeHeight = metrics.height() + 4;
    // At least one pixel each way is kept, so that wide labels in a small window can't turn the
    // plot inside out.
    const QRectF plot(inner.left(), inner.top(), std::max(1.0, inner.width() - axisWidth - Margin),
                      std::max(1.0, inner.height() - timeHeight));
    const double volumeHeight = mostVolume > 0 ? plot.height() * VolumeShare : 0;
    // The values must follow the order of the fields in Layout. A plot 300 high with volume is
    // split into 236 for prices, a gap of 4 and 60 for volume; without volume the prices get all
    // 300.
    return Layout{QRectF(plot.left(), plot.top(), plot.width(),
                         plot.height() - volumeHeight - (volumeHeight > 0 ? 4 : 0)),
                  QRectF(plot.left(), plot.bottom() - volumeHeight, plot.width(), volumeHeight),
                  QRectF(plot.left(), plot.bottom(), plot.width(), timeHeight),
                  plot.right() + Margin,
                  low,
                  high,
                  mostVolume,
                  ChartTimeline(chart_, plot.left(), plot.width())};
}

void PriceChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const Layout layout = layoutFor(rect());
    const QFontMetrics metrics = fontMetrics();
    const QColor text = palette().color(QPalette::Text);

    // The price axis on the right, its steps ruled across.
    painter.setPen(GridColour);
    const QList<double> steps = RoundSteps(layout.low, layout.high, MostPriceSteps);
    for (const double step : steps) {
        const double y = layout.Y(step);
        painter.drawLine(QPointF(layout.prices.left(), y), QPointF(layout.prices.right(), y));
    }
    painter.setPen(text);
    for (const double step : steps) {
        const double y = layout.Y(step);
        painter.drawText(QPointF(layout.priceAxisLeft, y + metrics.ascent() / 2.0), figures_.Price(step));
    }

    // The time axis, leaving out labels that would run into the one before.
    double free = -std::numeric_limits<double>::infinity();
    for (const ChartTimeline::Tick& tick : layout.timeline.Ticks()) {
        const int width = metrics.horizontalAdvance(tick.text);
        // After a label at 40 that is 30 wide, with 8 for two spaces, any tick before 78 is
        // dropped together with its grid line. A label that would run past the right edge is
        // dropped too.
        if (tick.x < free || tick.x + width > layout.timeAxis.right() + Margin) {
            continue;
        }
        painter.setPen(GridColour);
        painter.drawLine(QPointF(tick.x, layout.prices.top()), QPointF(tick.x, layout.timeAxis.top()));
        painter.setPen(text);
        painter.drawText(QPointF(tick.x + 2, layout.timeAxis.top() + metrics.ascent() + 2), tick.text);
        free = tick.x + width + metrics.horizontalAdvance(QStringLiteral("  "));
    }
    painter.setPen(text);
    painter.drawLine(layout.timeAxis.topLeft(), layout.timeAxis.topRight());

    const std::vector<ChartBar>& bars = chart_.bars;
    const ChartTimeline& timeline = layout.timeline;
    // Bars fill 70% of their slot so that neighbours stay apart, but never less than one pixel, so
    // dense charts still show them.
    const double barWidth = std::max(1.0, timeline.BarWidth() * 0.7);

    // Volume beneath.
    if (layout.mostVolume > 0) {
        for (std::size_t i = 0; i < bars.size(); ++i) {
            // Volumes without a close didn't count towards mostVolume, so drawing them could
            // overshoot the strip.
            if (!bars[i].volume || !bars[i].close) {
                continue;
            }
            // A volume of 50 against a largest of 200 fills a quarter of the strip: 15 pixels of
            // 60.
            const double height = *bars[i].volume / layout.mostVolume * layout.volumes.height();
            painter.fillRect(
                QRectF(timeline.X(int(i)) - barWidth / 2, layout.volumes.bottom() - height, barWidth, height),
                ForSession(VolumeColour, bars[i].session));
        }
    }

    // The day's base, the close before the day drawn.
    if (chart_.range == ChartRange::OneDay && chart_.base) {
        QPen dashed(text, 1, Qt::DashLine);
        painter.setPen(dashed);
        const double y = layout.Y(*chart_.base);
        painter.drawLine(QPointF(layout.prices.left(), y), QPointF(layout.prices.right(), y));
    }

    // Opens aren't part of the scale, so a candle can reach beyond it; the clip stops it from
    // running into the volume. One extra pixel above and below keeps lines on the border whole.
    painter.setClipRect(layout.prices.adjusted(0, -1, 0, 1));
    if (candles_) {
        for (std::size_t i = 0; i < bars.size(); ++i) {
            const ChartBar& bar = bars[i];
            if (!bar.close) {
                continue;
            }
            const double close = *bar.close;
            // A missing open is taken as the close, which gives a hollow body at its least height.
            // A missing high or low ends the wick at the body.
            const double open = bar.open.value_or(close);
            const bool up = close >= open;
            const QColor colour = ForSession(up ? UpColour : DownColour, bar.session);
            const double x = timeline.X(int(i));
            painter.setPen(colour);
            painter.drawLine(QPointF(x, layout.Y(bar.high.value_or(std::max(open, close)))),
                             QPointF(x, layout.Y(bar.low.value_or(std::min(open, close)))));
            // Rising candles are hollow and falling ones filled, so the shape tells the direction too.
            const QRectF body(
                x - barWidth / 2, layout.Y(std::max(open, close)), barWidth,
                std::max(1.0, layout.Y(std::min(open, close)) - layout.Y(std::max(open, close))));
            if (up) {
                painter.fillRect(body, palette().color(QPalette::Base));
                painter.drawRect(body);
            } else {
                painter.fillRect(body, colour);
            }
        }
    } else {
        // One polyline for each run of bars joined in the same session's colour; a gap is never bridged. A
        // pen one pixel wide keeps to the rasteriser's fast path: a wider smooth line takes ten times as
        // long.
        painter.setRenderHint(QPainter::Antialiasing);
        QPolygonF run;
        ChartBar::Session session = ChartBar::Session::Regular;
        const auto drawRun = [&] {
            QPen pen(ForSession(LineColour, session), 1.0);
            painter.setPen(pen);
            if (run.size() == 1) {
                painter.drawPoint(run.front());
            } else if (run.size() > 1) {
                painter.drawPolyline(run);
            }
            run.clear();
        };
        for (std::size_t i = 0; i < bars.size(); ++i) {
            if (!bars[i].close) {
                continue;
            }
            const QPointF point(timeline.X(int(i)), layout.Y(*bars[i].close));
            const bool joins = JoinsPrevious(chart_, int(i));
            if (!joins || bars[i].session != session) {
                // The last point is saved before drawRun() empties the run, and drawRun() must
                // come before session changes, as it picks its colour from session. When
                // pre-market A and B are joined to regular C, A to B is drawn light and B starts
                // the next run, so B to C has the full colour.
                const QPointF previous = run.isEmpty() ? point : run.back();
                drawRun();
                if (joins) {
                    run << previous;
                }
                session = bars[i].session;
            }
            run << point;
        }
        // The loop draws a run only when the next one begins, so the last one is still waiting. A
        // run of a single bar becomes a dot.
        drawRun();
    }
    painter.setClipping(false);

    if (crosshair_ >= 0) {
        // The line chart left antialiasing on, which would blur these straight lines. The clip was
        // lifted above so that the vertical one can reach down through the volume.
        painter.setRenderHint(QPainter::Antialiasing, false);
        const double x = timeline.X(crosshair_);
        painter.setPen(QPen(text, 1, Qt::DotLine));
        painter.drawLine(QPointF(x, layout.prices.top()), QPointF(x, layout.volumes.bottom()));
        if (const auto close = bars[std::size_t(crosshair_)].close) {
            const double y = layout.Y(*close);
            painter.drawLine(QPointF(layout.prices.left(), y), QPointF(layout.prices.right(), y));
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(text, 1.5));
            painter.drawEllipse(QPointF(x, y), 3.5, 3.5);
        }
    }

    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect().adjusted(1, 1, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void PriceChart::mouseMoveEvent(QMouseEvent* event) {
    if (chart_.bars.empty()) {
        return;
    }
    const Layout layout = layoutFor(rect());
    const QPointF at = event->position();
    // Over the price axis or the margins the crosshair stays where it was.
    if (at.x() >= layout.prices.left() && at.x() <= layout.prices.right()) {
        SetCrosshair(layout.timeline.Nearest(at.x()));
    }
}

void PriceChart::keyPressEvent(QKeyEvent* event) {
    const int count = int(chart_.bars.size());
    // Keys with a modifier go on to the parent; only the keypad's own flag is ignored, so its
    // arrow keys work here as well.
    if (count == 0 || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Without a crosshair the keys start from the bar the readout tells of.
    const int read = ReadBar();
    const int from = read >= 0 ? read : count - 1;
    // A tenth of the bars: 25 of 250, and at least 1 on a short chart.
    const int page = std::max(1, count / 10);
    switch (event->key()) {
    case Qt::Key_Left:
        SetCrosshair(from - 1);
        break;
    case Qt::Key_Right:
        // The first press of Right only makes the crosshair appear on the bar already read out,
        // while Left goes straight to the one before it.
        SetCrosshair(crosshair_ >= 0 ? from + 1 : from);
        break;
    case Qt::Key_Home:
        SetCrosshair(0);
        break;
    case Qt::Key_End:
        SetCrosshair(count - 1);
        break;
    case Qt::Key_PageUp:
        // Page Up leads to later bars and Page Down to earlier ones.
        SetCrosshair(from + page);
        break;
    case Qt::Key_PageDown:
        SetCrosshair(from - page);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}
