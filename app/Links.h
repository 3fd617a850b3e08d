#pragma once

#include <QString>

// The maker's web site, as the second tab's caption shows it.
QString MakerSite();

// The pages the window's links open.
QString MakerHomePage();  // the maker's home page, tagged with this program's referral number
QString CodeLookupPage(); // symbol look-up
QString ExchangesPage();  // the list of exchanges quotes are offered for
