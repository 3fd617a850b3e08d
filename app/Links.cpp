#include "Links.h"

#include "common/NumberText.h"

namespace {
constexpr int ReferralNumber = 1639;
}

QString MakerSite() {
    return QStringLiteral(PELLORY_MAKER_SITE);
}

QString MakerHomePage() {
    return QStringLiteral("http://") + MakerSite() + QStringLiteral("/?TVA=") +
           WholeNumberText(ReferralNumber);
}

QString CodeLookupPage() {
    return QStringLiteral("http://" PELLORY_FINANCE_PAGES_HOST "/l");
}

QString ExchangesPage() {
    return QStringLiteral("http://" PELLORY_FINANCE_PAGES_HOST "/exchanges");
}
