#include "QuoteRoute.h"

#include "core/QuoteProtocol.h"
#include "quoteservice/HttpText.h"

std::string QuoteRoutePattern() {
    std::string pattern;
    for (const char c : QuoteProtocol::Path) {
        if (c == '.') {
            pattern += '\\';
        }
        pattern += c;
    }
    return pattern;
}

void AnswerFromSource(QuoteSource& source, const httplib::Request& request, httplib::Response& response) {
    const auto answer = source.Answer(SymbolFromTarget(request.target));
    response.status = answer.status;
    if (answer.status != 200) {
        response.set_content(answer.body, "text/plain");
        return;
    }
    // The time the quote was had, so a HEAD and its GET answered from the same fetch agree.
    response.set_header("Last-Modified", HttpDate(answer.lastModified));
    response.set_content(answer.body, "text/csv");
}
