#pragma once

#include <QString>
#include <optional>

// Why a reply to the symbol's request is not a quote line; none when it is one. A quote line names the
// symbol asked for in its first field (blanks and one pair of double quotes aside, letter case aside) and
// has a number, with an optional sign, at the start of its second, and all nine fields a quote fills.
std::optional<QString> WhyNotAQuote(const QString& symbol, const QString& reply);

// The first line of a reply as a person can read it: printable characters only, at most 80 of them.
QString FirstLineOf(const QString& reply);

// The reason a service wrote into the whole body of an error reply: one line of plain text, its line break
// aside, cut to 300 characters. Empty when the body is anything else, such as a web page.
QString ReasonInErrorReply(const QByteArray& body);
