#pragma once

#include "chart/ChartFigures.h"
#include "chart/ChartService.h"
#include "core/ChartData.h"

#include <QHash>
#include <QSet>
#include <QWidget>
#include <array>
#include <optional>

class PriceChart;
class PriceTableModel;
class QAbstractButton;
class QLabel;
class QPushButton;
class QTableView;

// The chart window of one code: its details, the ranges 1D to Max, the chart with its crosshair and readout,
// and the same bars as a table. A window of its own beside the list (Esc closes it); it asks the service
// when a range is chosen and when the list refreshes, never while minimised, and an answer that arrives
// after it closed is dropped.
class ChartWindow : public QWidget {
    Q_OBJECT
public:
    ChartWindow(const QString& code, const ChartService& service, QWidget* parent);

    const QString& Code() const { return code_; }
    ChartRange Range() const { return range_; }
    // Shows the range and asks for its bars; a range the code has no chart for does nothing.
    void SelectRange(ChartRange range);
    // The list refreshed: the details are read again and the range on screen asked again (the service
    // answers from what it keeps while that is young). A minimised window asks once it is shown again.
    void AskAgain();
    // The readout and the summary, one line each: what Ctrl+C copies.
    QString CopyText() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void build();
    void buildShortcuts();
    void ask(ChartRange range);
    void take(ChartRange range, const ChartAnswer& answer);
    void showAnswer(const ChartAnswer& answer, const QString& statusText);
    void clearChart(const QString& statusText);
    void takeDetails(const ChartDetails& details);
    void readDetails();
    bool allowed(ChartRange range) const;
    ChartRange firstAllowed() const;
    void showTable(bool table);
    void updateReadout();
    void setStatus(const QString& text);

    const QString code_;
    const ChartService service_;
    std::optional<ChartDetails> knownDetails_;
    ChartFigures figures_;
    ChartRange range_ = ChartRange::OneDay;
    // The window's last answer with bars (or none) of each range: shown again when that range is chosen,
    // and kept on screen, marked with its time, while the service cannot be reached.
    QHash<int, ChartAnswer> last_;
    QSet<int> asking_;
    bool drawn_ = false;
    bool askWhenShown_ = false;

    QLabel* details;
    std::array<QPushButton*, ChartRangeCount> ranges_{};
    QPushButton* candles;
    QPushButton* table;
    QLabel* readout;
    QLabel* status;
    PriceChart* priceChart;
    QTableView* priceTable;
    PriceTableModel* prices_;
};
