#pragma once

#include <QString>

// Takes a leading "http://" (exactly so written) off url and splits the rest at its first "/": url keeps
// the host, path receives the "/" and all after it. Without a "/" the remainder is the host and path is
// left as it was. A port or user information stays part of the host.
void SplitUrl(QString& url, QString& path);

// The characters before the first NUL. Throws ConversionError when the text holds no NUL.
QString TrimAtNull(const QString& text);
