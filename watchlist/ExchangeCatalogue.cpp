#include "ExchangeCatalogue.h"

#include "common/Errors.h"

#include <QComboBox>

ExchangeCatalogue::ExchangeCatalogue() : suffixes_(ExchangeSuffixes.toString().split(u'|')) {}

void ExchangeCatalogue::Fill(QComboBox& box) const {
    for (const auto name : ExchangeNames.split(u'|'))
        box.addItem(name.toString());
    box.setCurrentIndex(-1);
}

QString ExchangeCatalogue::Suffix(int index) const {
    if (index < 0 || index >= suffixes_.size())
        throw InvalidIndexError("no exchange " + std::to_string(index));
    return suffixes_[index];
}
