#pragma once

#include <QString>

// Where a file that a level names is read from. A level keeps its tile bitmap and its catalogue
// by the names the user gave them, mostly relative ones, and a catalogue keeps its pictures so.
// Such a name is taken from the current folder, as it always was, and where no file of that
// name is there, from the level file's own folder, so that a level opened from elsewhere still
// finds the files beside it. The stored name stays as it is: only where it is read changes.
//
// An absolute or empty name, a level without a file name, or a name found in neither folder
// comes back as given, so that the not-found messages name what the level holds.
QString ResolveLevelPath(const QString& storedName, const QString& levelFileName);

// The folder of the level file, absolute; empty for a level without a file name.
QString LevelFolder(const QString& levelFileName);
