/*
 * Puts page addresses together from the host names in Program. MakerSite gives the bare name, as
 * for display or for MakerHomePage to build on; the other functions add the scheme and a path or
 * query.
 */
#include "Links.h"

#include "common/NumberText.h"
#include "common/ProgramFacts.h"

namespace {
constexpr int ReferralNumber = 1639;
}

QString MakerSite() {
    return QString::fromUtf8(Program::MakerSite);
}

QString MakerHomePage() {
    return QStringLiteral("http://") + MakerSite() + QStringLiteral("/?TVA=") +
           WholeNumberText(ReferralNumber);
}

QString CodeLookupPage() {
    return QStringLiteral("http://") + QString::fromUtf8(Program::FinancePagesHost) + QStringLiteral("/l");
}

QString ExchangesPage() {
    return QStringLiteral("http://") + QString::fromUtf8(Program::FinancePagesHost) +
           QStringLiteral("/exchanges");
}
