// File › Export as Image: the level's stored extent drawn as the view draws it, into a PNG file.
// File › Export Level As: the level written in another registered format.
#include "Main.h"

#include "Error.h"
#include "FileNames.h"
#include "LevelFile.h"
#include "LevelFormat.h"
#include "LevelPaths.h"
#include "LevelPicture.h"
#include "ObjectImage.h"
#include "TileSet.h"

#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>

namespace {

// Shown only when an export takes longer than this.
constexpr int ProgressDelayMs = 400;

// What a save would store now: the fixed sides as set, the others up to the last cell set.
QRect storedExtent(const TLevelDocument& level)
{
    const TLevelHeader& header = level.Header();
    const TLevelExtent trimmed = TrimmedExtent(level.Map());
    const QRect extent(0, 0, header.FixedWidth ? header.Width : trimmed.Width,
                       header.FixedHeight ? header.Height : trimmed.Height);
    return extent.intersected(QRect(0, 0, MapColumns, MapRows));
}

} // namespace

void TMainForm::FileExportImageClick()
{
    FileDialogRequest& dialog = m_exportImageDialog;
    if (dialog.fileName.isEmpty() && !m_level.LevelFileName().isEmpty()) {
        const QFileInfo level(m_level.LevelFileName());
        dialog.fileName =
            level.absoluteDir().filePath(level.completeBaseName() + QStringLiteral(".png"));
    }
    const std::optional<QString> chosen = dialogs().fileDialog(this, dialog);
    if (!chosen)
        return;
    dialog.fileName = *chosen;
    const QRect cells = storedExtent(m_level);
    if (cells.isEmpty())
        return;

    const TEditorState& state = m_editor->state();
    TLevelPicture::Options options;
    options.grid = state.ShowGrid;
    options.objects = state.ShowObjects;
    TLevelPicture picture({m_level, m_editor->tileSet(), m_editor->objectImages()}, cells, options);
    QProgressDialog progress(tr("Exporting %1...").arg(QFileInfo(*chosen).fileName()), tr("Cancel"),
                             0, picture.bandCount(), this);
    progress.setWindowTitle(tr("Export as Image"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(ProgressDelayMs);
    progress.setAutoReset(false);
    progress.setValue(0);
    writePicturePng(picture, QFile::encodeName(*chosen), *chosen, [&progress](int done, int) {
        progress.setValue(done);
        return !progress.wasCanceled();
    });
}

void TMainForm::FileExportLevelClick()
{
    FileDialogRequest& dialog = m_exportLevelDialog;
    const std::optional<QString> chosen = dialogs().fileDialog(this, dialog);
    if (!chosen)
        return;
    dialog.fileName = *chosen;
    const TLevelFormat* format = LevelFormatFor(*chosen);
    if (!format || !format->canWrite()) {
        QStringList known;
        for (const TLevelFormat* each : LevelFormats())
            if (each->canWrite())
                for (const QString& extension : each->extensions())
                    known.append(QStringLiteral(".") + extension);
        throw TError(tr("Cannot export the level to %1: the name ends in none of %2.")
                         .arg(ShownName(*chosen), known.join(QStringLiteral(", "))));
    }

    // The names lead from where the tile bitmap was found: the current folder, or the level's
    // own where the current folder has no such file.
    TLevelFileContext context;
    context.namesFolder = QDir::currentPath();
    const QString& level = m_level.LevelFileName();
    const QString& bitmap = m_level.TileBitmapFileName();
    if (ResolveLevelPath(bitmap, level) != bitmap)
        context.namesFolder = LevelFolder(level);
    context.catalogue = &m_level.catalogue();
    context.sidesAsSaved = true;
    format->write(m_level, m_level.tileMetrics(), TFileName::fromText(*chosen), context);
}
