#pragma once

#include <string>
#include <string_view>

// The reason line of every failed quote the live source answers: "<plain sentence> Details: <reason>". The
// sentence is what the user needs to know, in words that name no host or status; the details keep the
// technical reason for whoever looks further. Every sentence is built here, so they stay of one kind.

std::string ReasonLine(std::string_view sentence, std::string_view details);

std::string UnknownCodeSentence(std::string_view code);
std::string ThrottledSentence();
// clock: "HH:MM", local time, when the source is asked again.
std::string NextTrySentence(std::string_view clock);
std::string NoConnectionSentence();
std::string CertificateRefusedSentence();
std::string NoPriceSentence(std::string_view code);
// day: "25 Sep 2026", the exchange's date of the last trade.
std::string NoTradeSinceSentence(std::string_view day);

// The endpoint refused the range for its interval (HTTP 422).
std::string RangeRefusedSentence(std::string_view code);
std::string NoChartSentence(std::string_view code);
std::string ServiceStoppedSentence();

// The plain sentence of a reason line: what comes before its details.
std::string SentenceOf(std::string_view reasonLine);

// Whether curl's words for a failed request say that the peer's certificate was not accepted.
bool IsCertificateFailure(std::string_view curlError);
