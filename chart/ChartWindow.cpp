/*
 * Shows the prices of one code in a window of its own, as a chart or as a table, with range
 * buttons, a readout and a status line. A chosen range or a refresh of the list goes through ask()
 * to the service, and the answer comes back to take(), which files it by range and draws it only
 * if that range is still on screen. Details set figures_ and the enabled buttons, so they are
 * applied before the bars that are formatted with them. The chart's CrosshairMoved signal then
 * rewrites the readout from what the chart holds.
 */
#include "ChartWindow.h"

#include "chart/ChartDetailsText.h"
#include "chart/ChartReadout.h"
#include "chart/ChartWords.h"
#include "chart/PriceChart.h"
#include "chart/PriceTableModel.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The order here is the order of the buttons from left to right, and also the order in which
// firstAllowed() looks for a range to open on.
constexpr std::array<ChartRange, ChartRangeCount> AllRanges{
    ChartRange::OneDay,     ChartRange::FiveDays, ChartRange::OneMonth,  ChartRange::SixMonths,
    ChartRange::YearToDate, ChartRange::OneYear,  ChartRange::FiveYears, ChartRange::Max,
};

// A tooltip that holds outside text shows its characters as they are, never as markup.
QString PlainToolTip(const QString& text) {
    // The leading marker makes Qt treat the string as rich text, where the escaped characters turn
    // back into the plain ones; without it an ampersand could show as its entity.
    return text.isEmpty() ? QString() : QStringLiteral("<qt>") + text.toHtmlEscaped();
}

QLabel* PlainLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    // Names and reasons come from outside, and a label left to detect the format itself could read
    // them as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

ChartWindow::ChartWindow(const QString& code, const ChartService& service, QWidget* parent)
    : QWidget(parent, Qt::Window), code_(code), service_(service) {
    setObjectName(QStringLiteral("chartWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(code_);
    build();
    buildShortcuts();
    resize(900, 600);
    // Without a chart function there is nothing to ask, so the controls are switched off and the
    // reason takes the place of the prices. The widgets have to be built by now, since
    // clearChart() writes to them.
    if (!service_.chart) {
        for (QPushButton* button : ranges_) {
            button->setEnabled(false);
        }
        candles->setEnabled(false);
        table->setEnabled(false);
        clearChart(service_.unavailable);
        return;
    }
    // Details known beforehand can rule ranges out, so they are read before the first range is
    // picked. With none known, the first of AllRanges is tried and take() may move on from it
    // later.
    readDetails();
    SelectRange(firstAllowed());
}

void ChartWindow::build() {
    details = PlainLabel(this, "details");
    details->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* buttons = new QHBoxLayout;
    auto* group = new QButtonGroup(this);
    for (const ChartRange range : AllRanges) {
        auto* button = new QPushButton(RangeButtonText(range), this);
        // The range's number is the button's id in the group, its slot in ranges_ and, plus one,
        // its digit on the keyboard: number 1 is reached with Alt+2.
        const int index = int(range);
        button->setObjectName(QStringLiteral("range") + RangeButtonText(range));
        button->setAccessibleName(RangeSpokenName(range));
        button->setCheckable(true);
        button->setToolTip(tr("%1 (Alt+%2)").arg(RangeSpokenName(range)).arg(index + 1));
        group->addButton(button, index);
        buttons->addWidget(button);
        ranges_[std::size_t(index)] = button;
        // Bound to clicked, not toggled: SelectRange() itself calls setChecked(), which emits
        // toggled and would call back into it.
        connect(button, &QPushButton::clicked, this, [this, range] { SelectRange(range); });
    }
    buttons->addStretch();
    candles = new QPushButton(tr("Candles"), this);
    candles->setObjectName(QStringLiteral("candles"));
    candles->setCheckable(true);
    candles->setToolTip(tr("Candles instead of the line of closes (C)"));
    table = new QPushButton(tr("Table"), this);
    table->setObjectName(QStringLiteral("table"));
    table->setCheckable(true);
    table->setToolTip(tr("The prices as a table (T)"));
    buttons->addWidget(candles);
    buttons->addWidget(table);

    // Its text is what a screen reader reads, and a change of it is announced: no name of its own.
    readout = PlainLabel(this, "readout");
    status = PlainLabel(this, "status");
    status->hide();

    priceChart = new PriceChart(this);
    prices_ = new PriceTableModel(this);
    priceTable = new QTableView(this);
    priceTable->setObjectName(QStringLiteral("priceTable"));
    priceTable->setAccessibleName(tr("Prices"));
    priceTable->setModel(prices_);
    priceTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    priceTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    priceTable->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the table for the next control instead of walking through its cells.
    priceTable->setTabKeyNavigation(false);
    priceTable->verticalHeader()->hide();
    priceTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    priceTable->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(details);
    layout->addLayout(buttons);
    layout->addWidget(readout);
    layout->addWidget(status);
    // Chart and table have the same stretch and one of them is hidden, so the visible one gets all
    // the spare height.
    layout->addWidget(priceChart, 1);
    layout->addWidget(priceTable, 1);

    // Both buttons act on toggled, so a click and the C or T key, which call toggle(), take the
    // same path.
    connect(candles, &QPushButton::toggled, priceChart, &PriceChart::SetCandles);
    connect(table, &QPushButton::toggled, this, &ChartWindow::showTable);
    connect(priceChart, &PriceChart::CrosshairMoved, this, &ChartWindow::updateReadout);
    setFocusProxy(priceChart);
    priceChart->setFocus();
}

void ChartWindow::buildShortcuts() {
    for (const ChartRange range : AllRanges) {
        auto* shortcut = new QShortcut(QKeySequence(Qt::ALT | Qt::Key(Qt::Key_1 + int(range))), this);
        connect(shortcut, &QShortcut::activated, this, [this, range] {
            // Activating a shortcut doesn't look at the button's state, so each of these handlers
            // tests it first; toggle() would work on a disabled button too.
            if (ranges_[std::size_t(range)]->isEnabled()) {
                SelectRange(range);
            }
        });
    }
    connect(new QShortcut(QKeySequence(Qt::Key_C), this), &QShortcut::activated, this, [this] {
        if (candles->isEnabled()) {
            candles->toggle();
        }
    });
    connect(new QShortcut(QKeySequence(Qt::Key_T), this), &QShortcut::activated, this, [this] {
        if (table->isEnabled()) {
            table->toggle();
        }
    });
    // Closing also deletes the window, because of WA_DeleteOnClose.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
    connect(new QShortcut(QKeySequence::Copy, this), &QShortcut::activated, this,
            [this] { QApplication::clipboard()->setText(CopyText()); });
}

void ChartWindow::SelectRange(ChartRange range) {
    if (!service_.chart || !allowed(range)) {
        // The click has already checked the refused button. Checking the current range's button
        // again unchecks that one, as the group is exclusive.
        ranges_[std::size_t(range_)]->setChecked(true);
        return;
    }
    range_ = range;
    ranges_[std::size_t(range)]->setChecked(true);
    // An earlier answer fills the chart at once, while the service is asked all the same and its
    // new answer replaces this one.
    if (const auto last = last_.constFind(int(range)); last != last_.cend()) {
        showAnswer(*last, {});
    } else {
        clearChart(tr("Asking for prices…"));
    }
    ask(range);
}

void ChartWindow::AskAgain() {
    if (!service_.chart) {
        return;
    }
    readDetails();
    if (isMinimized()) {
        // However many refreshes pass while the window is minimised, the flag leads to a single
        // request in changeEvent().
        askWhenShown_ = true;
        return;
    }
    ask(range_);
}

void ChartWindow::ask(ChartRange range) {
    // One request per range may be under way; another for the same range is dropped, as the
    // pending answer will serve both.
    if (asking_.contains(int(range))) {
        return;
    }
    // Marked before the call, so that an answer given during the call itself still finds the mark
    // to remove. Marking afterwards would then block this range for good.
    asking_.insert(int(range));
    // The call drops its answer once this window is gone, so the window can be named in it.
    service_.chart(code_, range, this, [this, range](const ChartAnswer& answer) {
        asking_.remove(int(range));
        take(range, answer);
    });
}

void ChartWindow::take(ChartRange range, const ChartAnswer& answer) {
    // The answer is filed first, whichever range is on screen. Bars, or their confirmed absence,
    // replace what was kept; an unreachable service leaves the kept answer alone; a refusal
    // removes it, so that it can't be shown again.
    switch (answer.outcome) {
    case ChartAnswer::Outcome::Bars:
    case ChartAnswer::Outcome::NoBars:
        takeDetails(answer.chart.details);
        last_.insert(int(range), answer);
        break;
    case ChartAnswer::Outcome::Unavailable:
        break;
    case ChartAnswer::Outcome::UnknownCode:
    case ChartAnswer::Outcome::RangeRefused:
        last_.remove(int(range));
        break;
    }
    // If 1Y was chosen while 5D was still pending, the 5D answer stops here: it is kept for later
    // and its details already count, but the 1Y view stays as it is.
    if (range != range_) {
        return;
    }
    switch (answer.outcome) {
    case ChartAnswer::Outcome::Bars:
    case ChartAnswer::Outcome::NoBars:
        showAnswer(answer, {});
        break;
    case ChartAnswer::Outcome::UnknownCode:
        clearChart(answer.reason);
        break;
    case ChartAnswer::Outcome::RangeRefused:
        clearChart(tr("This range is not available for %1.").arg(code_));
        break;
    case ChartAnswer::Outcome::Unavailable:
        if (const auto last = last_.constFind(int(range)); last != last_.cend()) {
            // Old bars stay up with their age in front of the reason, as in "As of 14:05."
            // followed by the reason. Both values go into one arg() call, so a percent sign with a
            // digit in the reason isn't taken for a placeholder.
            showAnswer(*last, tr("As of %1. %2")
                                  .arg(last->fetchedAt.toLocalTime().toString(QStringLiteral("HH:mm")),
                                       answer.reason));
        } else {
            clearChart(answer.reason);
        }
        break;
    }
    // A code whose day answer came only now may rule out the range the window opened on.
    if (!drawn_ && !allowed(range_)) {
        SelectRange(firstAllowed());
    }
}

void ChartWindow::showAnswer(const ChartAnswer& answer, const QString& statusText) {
    // An answer that claims bars but carries none is treated like one without bars.
    if (answer.outcome == ChartAnswer::Outcome::NoBars || answer.chart.bars.empty()) {
        clearChart(statusText.isEmpty() ? tr("No prices for this range.") : statusText);
        return;
    }
    // Stays true from the first drawn bars on, which ends the automatic change of range in take():
    // from then on the range moves only by choice.
    drawn_ = true;
    // Setting the chart emits CrosshairMoved, and updateReadout() formats with figures_, so
    // figures_ must already fit this answer.
    priceChart->SetChart(answer.chart, figures_);
    prices_->SetChart(answer.chart, figures_);
    priceChart->setAccessibleDescription(SummaryText(answer.chart, figures_));
    setStatus(statusText);
}

void ChartWindow::clearChart(const QString& statusText) {
    priceChart->Clear();
    prices_->SetChart(ChartBars{}, figures_);
    // The same text stands in for the summary, so a screen reader and CopyText() both get the
    // reason for the empty chart.
    priceChart->setAccessibleDescription(statusText);
    setStatus(statusText);
}

void ChartWindow::setStatus(const QString& text) {
    status->setText(text);
    status->setVisible(!text.isEmpty());
}

void ChartWindow::readDetails() {
    if (!service_.details) {
        return;
    }
    // When the service knows no details, those from an earlier answer stay in force.
    if (const auto known = service_.details(code_)) {
        takeDetails(*known);
    }
}

void ChartWindow::takeDetails(const ChartDetails& known) {
    ChartDetails taken = known;
    // An answer may leave the code out; the window's own fills in, so the texts built from these
    // details can name it.
    if (taken.code.isEmpty()) {
        taken.code = code_;
    }
    knownDetails_ = taken;
    figures_ = ChartFigures(taken);
    setWindowTitle(taken.name.isEmpty() ? code_ : tr("%1 – %2").arg(code_, taken.name));
    details->setText(DetailsText(taken, figures_, ExchangeNow(taken)));
    // knownDetails_ is already replaced here, and allowed() reads it, so the buttons follow the
    // new list of ranges.
    for (const ChartRange range : AllRanges) {
        QPushButton* button = ranges_[std::size_t(range)];
        const bool on = allowed(range);
        const QString missing = on ? QString() : RangeMissingSentence(range, code_);
        button->setEnabled(on);
        button->setAccessibleDescription(missing);
        button->setToolTip(on ? tr("%1 (Alt+%2)").arg(RangeSpokenName(range)).arg(int(range) + 1)
                              : PlainToolTip(missing));
    }
}

bool ChartWindow::allowed(ChartRange range) const {
    // Nothing is ruled out until details arrive, and an empty list counts as no information, not
    // as a ban on every range.
    return !knownDetails_ || knownDetails_->validRanges.isEmpty() ||
           knownDetails_->validRanges.contains(range);
}

ChartRange ChartWindow::firstAllowed() const {
    for (const ChartRange range : AllRanges) {
        if (allowed(range)) {
            return range;
        }
    }
    // With no range allowed the caller still gets a valid value.
    return ChartRange::OneDay;
}

void ChartWindow::showTable(bool on) {
    priceChart->setVisible(!on);
    priceTable->setVisible(on);
    if (on) {
        // A bar's index serves as its table row, so the table opens at the bar the readout tells
        // of. Without a readable bar the index is -1 and no row is selected.
        const int row = priceChart->ReadBar();
        if (row >= 0) {
            priceTable->setCurrentIndex(prices_->index(row, 0));
            priceTable->scrollTo(prices_->index(row, 0));
        }
        // Hiding the view that has the focus would pass it to some other control, so the new view
        // takes it explicitly and keyboard use carries on.
        priceTable->setFocus();
    } else {
        priceChart->setFocus();
    }
    // Focus given to the window itself must land on the visible view, so the proxy changes along
    // with it.
    setFocusProxy(on ? static_cast<QWidget*>(priceTable) : priceChart);
}

void ChartWindow::updateReadout() {
    readout->setText(ReadoutText(priceChart->Chart(), priceChart->ReadBar(), figures_));
}

QString ChartWindow::CopyText() const {
    // The chart's accessible description doubles as the store of the summary. An empty readout is
    // left out, so the copied text doesn't start with a blank line.
    const QString summary = priceChart->accessibleDescription();
    return readout->text().isEmpty() ? summary : readout->text() + u'\n' + summary;
}

void ChartWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // This event comes for other changes of state too, such as maximising; the flag limits the
    // request to a window that missed a refresh.
    if (event->type() == QEvent::WindowStateChange && !isMinimized() && askWhenShown_) {
        askWhenShown_ = false;
        ask(range_);
    }
}
