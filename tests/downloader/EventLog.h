/*
 * Turns a downloader's signals into text lines in the order they are raised, so a test can compare
 * a whole run or look at its last event. The connections hold this object's address, so it has to
 * stay in place for as long as the downloader can raise events.
 */
#pragma once

#include "downloader/clsDownloader.h"

#include <QStringList>

// The events a downloader raises, one line each: "progress 100", "complete", "error Could not read Url",
// "cancelled 0".
struct EventLog {
    QStringList events;

    explicit EventLog(clsDownloader& downloader) {
        QObject::connect(&downloader, &clsDownloader::DownloadComplete, [this] { events << "complete"; });
        QObject::connect(&downloader, &clsDownloader::DownloadProgress,
                         [this](qint32& lBytesRead) { events << QString("progress %1").arg(lBytesRead); });
        QObject::connect(&downloader, &clsDownloader::DownloadError,
                         [this](QString& sErrorDescription) { events << "error " + sErrorDescription; });
        QObject::connect(&downloader, &clsDownloader::DownloadCancelled,
                         [this](qint32& lPosition) { events << QString("cancelled %1").arg(lPosition); });
    }
};
