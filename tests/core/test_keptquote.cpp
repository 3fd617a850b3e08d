#include "core/KeptQuote.h"
#include "tests/support/TestRegistry.h"

#include <QCoreApplication>
#include <QTest>
#include <bit>

Q_DECLARE_METATYPE(EntryQuote)

// What an entry's quote is kept as gives back every fact it was given.
class TestKeptQuote : public QObject {
    Q_OBJECT
private slots:
    void quotesComeBackWhole_data() {
        QTest::addColumn<EntryQuote>("quote");
        QTest::newRow("never quoted") << EntryQuote();

        EntryQuote fresh;
        QuoteFigures figures;
        figures.Open = 1.5;
        figures.High = 2.25;
        figures.Low = -0.0;
        figures.Last = 1e300;
        figures.Volume = 123456789;
        figures.Change = -0.125;
        figures.Missing = QuoteFigures::OpenField | QuoteFigures::VolumeField;
        figures.LastTrade = QDateTime(QDate(2024, 6, 4), QTime(16, 0), Qt::UTC);
        fresh.lastGood = figures;
        fresh.quotedAt = QDateTime(QDate(2024, 6, 5), QTime(9, 30, 15, 250));
        fresh.lastTrade = figures.LastTrade;
        fresh.demo = true;
        fresh.change = QuoteMove::Down;
        fresh.percentage = QuoteMove::None;
        fresh.name = QStringLiteral("BHP Group Limited");
        fresh.currency = QStringLiteral("AUD");
        QTest::newRow("fresh, with a name") << fresh;

        EntryQuote stale = fresh;
        stale.stale = true;
        stale.staleReason = QStringLiteral("the quote service answered 404 Not Found");
        stale.staleAt = QDateTime(QDate(2024, 6, 5), QTime(10, 0));
        stale.hadPrices = true;
        stale.demo = false;
        stale.change = QuoteMove::Up;
        stale.percentage = QuoteMove::Unset;
        stale.alertLine = QStringLiteral("Alert: above 2.00");
        stale.name = QString();
        stale.currency = QString("");
        QTest::newRow("stale, with an alert") << stale;
    }
    void quotesComeBackWhole() {
        QFETCH(EntryQuote, quote);
        const EntryQuote kept = KeptQuote(quote).Quote();
        QCOMPARE(bool(kept.lastGood), bool(quote.lastGood));
        if (quote.lastGood) {
            const QuoteFigures& a = *kept.lastGood;
            const QuoteFigures& b = *quote.lastGood;
            for (const auto field : {&QuoteFigures::Open, &QuoteFigures::High, &QuoteFigures::Low,
                                     &QuoteFigures::Last, &QuoteFigures::Volume, &QuoteFigures::Change}) {
                QCOMPARE(std::bit_cast<quint64>(a.*field), std::bit_cast<quint64>(b.*field));
            }
            QCOMPARE(a.Missing, b.Missing);
            QCOMPARE(a.LastTrade, b.LastTrade);
            QCOMPARE(a.LastTrade.timeSpec(), b.LastTrade.timeSpec());
        }
        QCOMPARE(kept.quotedAt, quote.quotedAt);
        QCOMPARE(kept.stale, quote.stale);
        QCOMPARE(kept.staleReason, quote.staleReason);
        QCOMPARE(kept.lastTrade, quote.lastTrade);
        QCOMPARE(kept.staleAt, quote.staleAt);
        QCOMPARE(kept.hadPrices, quote.hadPrices);
        QCOMPARE(kept.demo, quote.demo);
        QCOMPARE(kept.change, quote.change);
        QCOMPARE(kept.percentage, quote.percentage);
        for (const auto text : {&EntryQuote::alertLine, &EntryQuote::name, &EntryQuote::currency}) {
            QCOMPARE(kept.*text, quote.*text);
            QCOMPARE((kept.*text).isNull(), (quote.*text).isNull());
        }
    }
};

PELLORY_TEST_MAIN(test_keptquote, TestKeptQuote, QCoreApplication)
#include "test_keptquote.moc"
