#pragma once

#include <QString>

// The About message: the copyright and the licence, the credit for the libraries the program includes, and
// the product version, separated by blank lines (CR LF CR LF).
QString AboutText();
