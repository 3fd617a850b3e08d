#pragma once

#include "chart/ChartFigures.h"
#include "core/ChartData.h"

#include <QWidget>

// The chart itself: a line of closes or candles over a volume strip, the price axis on the right and the
// time axis beneath in the exchange's time, with a crosshair the mouse and the keys move (Left and Right a
// bar, Home and End the first and last, PageUp and PageDown a tenth of the bars, PageUp towards the end as on
// a slider).
class PriceChart : public QWidget {
    Q_OBJECT
public:
    explicit PriceChart(QWidget* parent = nullptr);

    // Draws these bars, writing figures as given; the crosshair goes.
    void SetChart(const ChartBars& chart, const ChartFigures& figures);
    // Nothing to draw.
    void Clear();
    const ChartBars& Chart() const { return chart_; }

    void SetCandles(bool candles);
    bool Candles() const { return candles_; }

    // The bar the crosshair is on, -1 while it shows none.
    int Crosshair() const { return crosshair_; }
    void SetCrosshair(int index);
    // The bar the readout tells of: the crosshair's, else the last bar with a close.
    int ReadBar() const;

signals:
    void CrosshairMoved();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Layout;
    Layout layoutFor(const QRect& area) const;

    ChartBars chart_;
    ChartFigures figures_;
    bool candles_ = false;
    int crosshair_ = -1;
};
