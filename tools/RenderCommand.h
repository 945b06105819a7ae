#pragma once

#include <QByteArray>
#include <QList>
#include <optional>

// ordelin-tool render: a PNG picture of a level's cells as the editor's view shows them.

struct TRenderOption
{
    QByteArray name; // "--scale"
    QByteArray value;
};

// Whether render knows the option, and whether it takes a value; nothing for one it does not.
std::optional<bool> RenderOptionTakesValue(const QByteArray& name);

// The options' lines of the tool's help.
extern const char RenderOptionsHelp[];

// Draws the level into the picture file band by band. Throws TUsageError for wrong options or
// a region wholly outside the map, TError for a file that cannot be read or written (naming
// it); the picture file is then left as it was.
void RenderLevel(const QByteArray& levelName, const QByteArray& pictureName,
                 const QList<TRenderOption>& options);
