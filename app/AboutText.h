#pragma once

#include <QString>

// The About message: a copyright notice, the credit for the tab control's design, and the product version,
// separated by blank lines (CR LF CR LF).
QString AboutText();
