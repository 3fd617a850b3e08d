#include "DemoSource.h"

#include "core/SampleList.h"
#include "quoteservice/ChartMapping.h"
#include "quoteservice/DemoCharts.h"
#include "quoteservice/SearchMapping.h"

SourceAnswer DemoSource::Answer(const std::string& symbol) {
    const auto now = std::time(nullptr);
    return {200, demoWalk_.NextLine(symbol, now), now};
}

void DemoSource::Search(const QString& text, SearchDone done) {
    const QString searched = SearchedText(text).simplified();
    CodeSearchAnswer answer;
    for (const SampleCode& sample : SampleCodes) {
        // With more matches than this, those earliest in the list win.
        if (answer.suggestions.size() == MostSuggestions) {
            break;
        }
        if (!sample.code.contains(searched, Qt::CaseInsensitive) &&
            !sample.name.contains(searched, Qt::CaseInsensitive)) {
            continue;
        }
        // Written as the live endpoint writes it today, so it is taken the same way.
        const auto symbol = QString::fromStdString(ChartSymbol(sample.code.toString().toStdString()));
        const auto name = sample.name.toString();
        // A sample that yields no suggestion is left out and does not count towards the limit.
        if (auto suggestion =
                SuggestionFor({symbol, name, name, sample.market.toString(), sample.marketName.toString(),
                               QStringLiteral("EQUITY"), sample.kind.toString()})) {
            answer.suggestions.append(std::move(*suggestion));
        }
    }
    done(std::move(answer));
}

void DemoSource::Chart(const std::string& code, ChartRange range, ChartDone done) {
    // Calling an empty std::function throws, hence the test.
    const auto now = clock_ ? clock_() : std::chrono::system_clock::now();
    done(DemoChart(code, range, QDateTime::fromSecsSinceEpoch(std::chrono::system_clock::to_time_t(now))));
}

std::optional<ChartDetails> DemoSource::Details(const std::string& code) {
    return DemoDetails(code);
}
