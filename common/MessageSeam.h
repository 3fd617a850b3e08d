#pragma once

#include <QString>
#include <functional>

// The window shows its message boxes through this, so a test can answer or observe them.
enum class MessageIcon { None, Information, Warning };
using ShowMessage = std::function<void(const QString& text, MessageIcon icon)>;

// The window opens web pages through this, so a test can observe them without starting a browser.
using OpenUrl = std::function<void(const QString& address)>;
