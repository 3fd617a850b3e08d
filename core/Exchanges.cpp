#include "Exchanges.h"

#include "common/Errors.h"

#include <string>

QString ExchangeSuffix(int index) {
    if (index == int(Exchanges.size()))
        return {};
    if (index < 0 || index > int(Exchanges.size()))
        throw InvalidIndexError("no exchange " + std::to_string(index));
    return ExchangeSuffixes[index].toString();
}

QString ExchangeNameOfCode(QStringView code) {
    const auto dot = code.lastIndexOf(u'.');
    if (dot <= 0) {
        return {};
    }
    const auto suffix = code.mid(dot);
    for (const auto& exchange : Exchanges) {
        if (!exchange.suffix.isEmpty() && suffix.compare(exchange.suffix, Qt::CaseInsensitive) == 0) {
            return exchange.name.toString();
        }
    }
    return {};
}
