#pragma once

// A saved level read back the way the editor opens one.

#include "LevelDocument.h"
#include "LevelFile.h"

#include <QFile>
#include <QString>
#include <memory>

inline std::unique_ptr<TLevelDocument> readLevelFile(const QString& fileName)
{
    auto doc = std::make_unique<TLevelDocument>();
    doc->Reset(16, 16, 4);
    QFile file(fileName);
    OpenForReading(file);
    ReadLevel(file, *doc);
    return doc;
}
