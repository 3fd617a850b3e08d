#pragma once

#include "core/ChartData.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// What the live source keeps for the chart window: each code and range's answer for its range's keep time,
// the asks waiting on the one fetch under way for a code and range, and the details of each code's latest day
// answer. Not thread-safe: its owner locks.
class KeptCharts {
public:
    using Clock = std::chrono::system_clock;
    using Done = std::function<void(ChartAnswer)>;
    // Answers and details kept at most; the oldest go first.
    static constexpr std::size_t AnswerCapacity = 128;
    static constexpr std::size_t DetailsCapacity = 2048;

    // The answer kept for the code and range when it is younger than the range's keep time.
    std::optional<ChartAnswer> Find(const std::string& code, ChartRange range, Clock::time_point now) const;
    void Keep(const std::string& code, ChartRange range, const ChartAnswer& answer, Clock::time_point now);

    bool IsUnderWay(const std::string& code, ChartRange range) const;
    // done waits for the fetch of the code and range: the one under way, or one its caller starts now.
    void Wait(const std::string& code, ChartRange range, Done done);
    // The asks that waited for the fetch just ended; the fetch is no longer under way.
    std::vector<Done> Finish(const std::string& code, ChartRange range);

    void KeepDetails(const std::string& code, const ChartDetails& details);
    std::optional<ChartDetails> Details(const std::string& code) const;

private:
    using Key = std::pair<std::string, ChartRange>;
    struct Kept {
        ChartAnswer answer;
        Clock::time_point stored;
    };
    struct KeptDetails {
        ChartDetails details;
        std::uint64_t order = 0;
    };

    std::map<Key, Kept> answers_;
    std::map<Key, std::vector<Done>> waiting_;
    std::map<std::string, KeptDetails> details_;
    std::uint64_t detailsOrder_ = 0;
};
