/*
 * Supplies the two halves of the Make test: when a source changed, and whether its output is
 * newer.
 */
#include "project/UpToDate.h"

bool SourceChangeTime(const LString& sourcePath, const UiHost::OpenDocument* document,
                      platform::FileTime& time) {
    if (document) {
        time = document->changed;
        return true;
    }
    platform::FileInfo info;
    if (!platform::Stat(sourcePath, info) || info.isFolder)
        return false;
    time = info.writeTime;
    return true;
}

bool IsOutputUpToDate(const LString& outputPath, platform::FileTime sourceTime,
                      platform::FileTime now) {
    platform::FileInfo info;
    if (!platform::Stat(outputPath, info) || info.isFolder)
        return false;
    // Both comparisons are strict: an output stamped with the source's own time is out of date.
    return info.writeTime > sourceTime && info.writeTime < now;
}
