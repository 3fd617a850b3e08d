/*
 * Holds chart answers with the time they were stored, the callbacks waiting for each code and
 * range, and quote details numbered in the order they came. A fetch counts as under way exactly
 * while its key is in the waiting map, so Wait marks its start and Finish its end.
 */
#include "KeptCharts.h"

#include <algorithm>

std::optional<ChartAnswer> KeptCharts::Find(const std::string& code, ChartRange range,
                                            Clock::time_point now) const {
    const auto found = answers_.find({code, range});
    // An answer exactly as old as its keep time has already expired; it stays in the map until the
    // next Keep.
    if (found == answers_.end() || now - found->second.stored >= ChartKeepTime(range)) {
        return std::nullopt;
    }
    return found->second.answer;
}

void KeptCharts::Keep(const std::string& code, ChartRange range, const ChartAnswer& answer,
                      Clock::time_point now) {
    // Expired answers go first, so a live one is pushed out only when the map is still full and
    // the key is new.
    std::erase_if(answers_, [now](const auto& entry) {
        return now - entry.second.stored >= ChartKeepTime(entry.first.second);
    });
    if (!answers_.contains({code, range}) && answers_.size() >= AnswerCapacity) {
        answers_.erase(std::min_element(answers_.begin(), answers_.end(), [](const auto& a, const auto& b) {
            return a.second.stored < b.second.stored;
        }));
    }
    answers_.insert_or_assign({code, range}, Kept{answer, now});
}

bool KeptCharts::IsUnderWay(const std::string& code, ChartRange range) const {
    return waiting_.contains({code, range});
}

void KeptCharts::Wait(const std::string& code, ChartRange range, Done done) {
    waiting_[{code, range}].push_back(std::move(done));
}

std::vector<KeptCharts::Done> KeptCharts::Finish(const std::string& code, ChartRange range) {
    const auto found = waiting_.find({code, range});
    if (found == waiting_.end()) {
        return {};
    }
    auto waiting = std::move(found->second);
    waiting_.erase(found);
    return waiting;
}

void KeptCharts::KeepDetails(const std::string& code, const ChartDetails& details) {
    // Replacing a known code's details needs no room. It also gives them a new number, so the code
    // stored longest ago goes first, however often it was read.
    if (!details_.contains(code) && details_.size() >= DetailsCapacity) {
        details_.erase(std::min_element(details_.begin(), details_.end(), [](const auto& a, const auto& b) {
            return a.second.order < b.second.order;
        }));
    }
    details_.insert_or_assign(code, KeptDetails{details, ++detailsOrder_});
}

std::optional<ChartDetails> KeptCharts::Details(const std::string& code) const {
    const auto found = details_.find(code);
    if (found == details_.end()) {
        return std::nullopt;
    }
    return found->second.details;
}
