/*
 * Turns a currency code into display text by searching a fixed table from the top, translating the
 * words at the time of the call and falling back to the code itself.
 */
#include "CurrencyWords.h"

#include <QCoreApplication>

namespace {

struct Named {
    const char* code;
    // The English source text. QT_TRANSLATE_NOOP only marks it for the translation tools and
    // leaves the literal as it is, so it must go through translate before it is shown.
    const char* words;
};

// The endpoint's currency codes, minor units (pence, cents, agorot, fils) among them in their own spelling.
constexpr Named Currencies[] = {
    {"USD", QT_TRANSLATE_NOOP("Currency", "US dollar")},
    {"EUR", QT_TRANSLATE_NOOP("Currency", "euro")},
    {"GBP", QT_TRANSLATE_NOOP("Currency", "pound sterling")},
    {"GBp", QT_TRANSLATE_NOOP("Currency", "pence sterling")},
    {"ZAR", QT_TRANSLATE_NOOP("Currency", "South African rand")},
    {"ZAc", QT_TRANSLATE_NOOP("Currency", "South African cents")},
    {"ILS", QT_TRANSLATE_NOOP("Currency", "Israeli new shekel")},
    {"ILA", QT_TRANSLATE_NOOP("Currency", "Israeli agorot")},
    {"KWD", QT_TRANSLATE_NOOP("Currency", "Kuwaiti dinar")},
    {"KWF", QT_TRANSLATE_NOOP("Currency", "Kuwaiti fils")},
    {"JPY", QT_TRANSLATE_NOOP("Currency", "Japanese yen")},
    {"CHF", QT_TRANSLATE_NOOP("Currency", "Swiss franc")},
    {"CAD", QT_TRANSLATE_NOOP("Currency", "Canadian dollar")},
    {"AUD", QT_TRANSLATE_NOOP("Currency", "Australian dollar")},
    {"NZD", QT_TRANSLATE_NOOP("Currency", "New Zealand dollar")},
    {"HKD", QT_TRANSLATE_NOOP("Currency", "Hong Kong dollar")},
    {"SGD", QT_TRANSLATE_NOOP("Currency", "Singapore dollar")},
    {"TWD", QT_TRANSLATE_NOOP("Currency", "New Taiwan dollar")},
    {"CNY", QT_TRANSLATE_NOOP("Currency", "Chinese yuan")},
    {"INR", QT_TRANSLATE_NOOP("Currency", "Indian rupee")},
    {"KRW", QT_TRANSLATE_NOOP("Currency", "South Korean won")},
    {"IDR", QT_TRANSLATE_NOOP("Currency", "Indonesian rupiah")},
    {"MYR", QT_TRANSLATE_NOOP("Currency", "Malaysian ringgit")},
    {"THB", QT_TRANSLATE_NOOP("Currency", "Thai baht")},
    {"SEK", QT_TRANSLATE_NOOP("Currency", "Swedish krona")},
    {"NOK", QT_TRANSLATE_NOOP("Currency", "Norwegian krone")},
    {"DKK", QT_TRANSLATE_NOOP("Currency", "Danish krone")},
    {"PLN", QT_TRANSLATE_NOOP("Currency", "Polish zloty")},
    {"CZK", QT_TRANSLATE_NOOP("Currency", "Czech koruna")},
    {"HUF", QT_TRANSLATE_NOOP("Currency", "Hungarian forint")},
    {"TRY", QT_TRANSLATE_NOOP("Currency", "Turkish lira")},
    {"BRL", QT_TRANSLATE_NOOP("Currency", "Brazilian real")},
    {"MXN", QT_TRANSLATE_NOOP("Currency", "Mexican peso")},
    {"ARS", QT_TRANSLATE_NOOP("Currency", "Argentine peso")},
    {"SAR", QT_TRANSLATE_NOOP("Currency", "Saudi riyal")},
    {"BTC", QT_TRANSLATE_NOOP("Currency", "bitcoin")},
};

} // namespace

QString CurrencyWords(const QString& currency) {
    for (const Named& named : Currencies) {
        // The comparison respects case, and the table depends on that: GBP is pounds, GBp is
        // pence.
        if (currency == QLatin1String(named.code)) {
            // The context must be the same "Currency" as in the table, or no translation is found.
            // Both values go into one arg call, so a %1 inside either would not be expanded again.
            // Without a translation, USD gives "US dollar (USD)".
            return QStringLiteral("%1 (%2)").arg(QCoreApplication::translate("Currency", named.words),
                                                 currency);
        }
    }
    // An unlisted code such as XYZ and an empty string both come back unchanged.
    return currency;
}
