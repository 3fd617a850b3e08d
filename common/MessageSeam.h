#pragma once

#include <QString>
#include <functional>

// The window shows its message boxes through this, so a test can answer or observe them.
enum class MessageIcon { None, Information, Warning };
using ShowMessage = std::function<void(const QString& text, MessageIcon icon)>;

// The window opens web pages through this, so a test can observe them without starting a browser.
using OpenUrl = std::function<void(const QString& address)>;

// The window asks for a file to write or to read through this, so a test can answer without a modal dialog.
// An empty name means the user cancelled.
enum class FileDialogKind { Save, Open };
using ChooseFile = std::function<QString(FileDialogKind kind, const QString& caption)>;
