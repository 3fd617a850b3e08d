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
