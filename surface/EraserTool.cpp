/*
 * Formats the eraser's status text with the x and y of the pointer's cell.
 */
#include "EraserTool.h"

QString TEraserTool::statusText() const
{
    const QPoint cell = pointerCell();
    return QString::asprintf("|Erase tile     x=%d     y=%d", cell.x(), cell.y());
}
