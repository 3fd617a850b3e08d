#pragma once

#include <QString>

class QComboBox;

// The exchanges of core/Exchanges.h as the window offers them.
class ExchangeCatalogue {
public:
    // Appends the names in index order and leaves nothing selected.
    void Fill(QComboBox& box) const;

    // The suffix at an index of the box; throws InvalidIndexError outside the exchanges.
    QString Suffix(int index) const;
};
