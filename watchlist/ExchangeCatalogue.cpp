#include "ExchangeCatalogue.h"

#include "core/Exchanges.h"

#include <QComboBox>

void ExchangeCatalogue::Fill(QComboBox& box) const {
    for (const QStringView name : ExchangeNames) {
        box.addItem(name.toString());
    }
    box.setCurrentIndex(-1);
}

QString ExchangeCatalogue::Suffix(int index) const {
    return ExchangeSuffix(index);
}
