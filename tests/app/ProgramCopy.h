#pragma once

#include "tests/support/TemporarySettings.h"

#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>

// A copy of a program in a temporary folder, so whatever it keeps beside itself lands there, with its
// settings and data folders inside the same temporary folder.
struct ProgramCopy {
    QTemporaryDir folder;
    QString program;

    bool make(const QString& original) {
        program = folder.filePath(QFileInfo(original).fileName());
        return folder.isValid() && QFile::copy(original, program);
    }

    QProcessEnvironment environment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        TemporarySettings::AddTo(environment, folder.path());
        return environment;
    }
};
