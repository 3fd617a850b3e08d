/*
 * Builds the plain sentences for failed quotes and charts, joins a sentence to its technical
 * reason, and takes such a line apart again. ReasonLine and SentenceOf are a pair that rely on the
 * same separator text, so a change to it in one needs the same change in the other.
 */
#include "PlainReasons.h"

#include <algorithm>
#include <cctype>

std::string ReasonLine(std::string_view sentence, std::string_view details) {
    return std::string(sentence) + " Details: " + std::string(details);
}

std::string UnknownCodeSentence(std::string_view code) {
    return "Yahoo Finance does not know " + std::string(code) +
           " (it may be delisted, or its exchange is not served).";
}

std::string ThrottledSentence() {
    return "Yahoo Finance is limiting requests; try again in a minute.";
}

std::string NextTrySentence(std::string_view clock) {
    return "Yahoo Finance is limiting requests; next try at " + std::string(clock) + ".";
}

std::string NoConnectionSentence() {
    return "No connection to Yahoo Finance.";
}

std::string CertificateRefusedSentence() {
    return "Yahoo Finance's certificate was refused.";
}

std::string NoPriceSentence(std::string_view code) {
    return "Yahoo Finance sent no price for " + std::string(code) + ".";
}

std::string NoTradeSinceSentence(std::string_view day) {
    return "No trade since " + std::string(day) + " (halted, suspended or delisted).";
}

std::string RangeRefusedSentence(std::string_view code) {
    return "This range is not available for " + std::string(code) + ".";
}

std::string NoChartSentence(std::string_view code) {
    return "Yahoo Finance sent no readable chart for " + std::string(code) + ".";
}

std::string ServiceStoppedSentence() {
    return "The quote service has stopped.";
}

// Cuts the line at its first CR or LF, then at the first separator. Where either is absent, find
// gives npos and substr keeps everything, so a reason without details comes back whole. "No
// connection. Details: timed out" gives "No connection."
std::string SentenceOf(std::string_view reasonLine) {
    reasonLine = reasonLine.substr(0, reasonLine.find_first_of("\r\n"));
    return std::string(reasonLine.substr(0, reasonLine.find(" Details: ")));
}

bool IsCertificateFailure(std::string_view curlError) {
    std::string lower(curlError);
    // The lambda takes an unsigned char because tolower is undefined for negative values other
    // than EOF.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("certificate") != std::string::npos;
}
