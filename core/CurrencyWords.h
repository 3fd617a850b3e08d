#pragma once

#include <QString>

// A currency in words with its code, as the chart endpoint names it: "US dollar (USD)", and minor units named
// as such, "pence sterling (GBp)", "South African cents (ZAc)", "Israeli agorot (ILA)". A currency the table
// lacks is its code alone; none is empty.
QString CurrencyWords(const QString& currency);
