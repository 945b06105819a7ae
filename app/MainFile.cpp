// The main window's file commands: New, Open, Save, Save As, Save Objects As, Exit and the
// questions asked before unsaved changes are discarded. Open reads a level in any registered
// format; only a level file gives the level its name.
#include "Main.h"

#include "Application.h"
#include "Error.h"
#include "FileNames.h"
#include "LevelFile.h"
#include "LevelFormat.h"
#include "LevelPaths.h"
#include "OptionsForm.h"
#include "RulesPanel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <functional>

namespace {

const QString DefaultCatalogueName = QStringLiteral("objects.lbj");

MsgResult askToSave(QWidget* owner, const QString& text)
{
    return dialogs().message(
        owner, {text, QStringLiteral("Ordelin"), MsgButtons::YesNoCancel, MsgIcon::Warning});
}

MsgResult confirm(QWidget* owner, const QString& text)
{
    return dialogs().message(owner, {text, QCoreApplication::translate("TMainForm", "Confirm"),
                                     MsgButtons::YesNoCancel, MsgIcon::Question});
}

std::optional<QString> runFileDialog(QWidget* owner, FileDialogRequest& dialog)
{
    std::optional<QString> chosen = dialogs().fileDialog(owner, dialog);
    if (chosen)
        dialog.fileName = *chosen;
    return chosen;
}

std::optional<QString> runFileDialog(QWidget* owner, FileDialogRequest& dialog,
                                     const QString& title)
{
    dialog.title = title;
    return runFileDialog(owner, dialog);
}

// One of the files a level names, loaded during Open from where the level's names lead (see
// ResolveLevelPath). When it is missing the user is told and may look for it, starting in the
// level's folder; what was chosen is loaded, and a second failure is the caller's.
void loadOrFind(QWidget* owner, const QString& fileName, const QString& levelFileName,
                const char* message, const QString& caption, FileDialogRequest* findDialog,
                const std::function<void(const QString&)>& rename,
                const std::function<void(const QString&)>& load)
{
    try {
        load(ResolveLevelPath(fileName, levelFileName));
        return;
    } catch (const TError&) {
        if (!findDialog)
            throw;
    }
    dialogs().message(owner, {QCoreApplication::translate("TMainForm", message).arg(fileName),
                              caption, MsgButtons::Ok, MsgIcon::None});
    findDialog->folder = LevelFolder(levelFileName);
    const std::optional<QString> chosen = runFileDialog(owner, *findDialog);
    // The dialog is the options dialog's too, whose Browse starts where the user left it.
    findDialog->folder.clear();
    if (chosen) {
        rename(*chosen);
        load(*chosen);
    }
}

} // namespace

void TMainForm::FileNewClick()
{
    NewCancelled = false;
    try {
        if (m_level.Modified()) {
            const MsgResult answer =
                askToSave(this, tr("The current level has changed. Save changes?"));
            // An unnamed level whose Save As is cancelled would be lost: that counts as Cancel.
            if (answer == MsgResult::Cancel || (answer == MsgResult::Yes && !saveLevel())) {
                NewCancelled = true;
                return;
            }
        }
        if (m_level.catalogue().Modified()) {
            const MsgResult answer =
                askToSave(this, tr("The object's data was modified. Save changes?"));
            if (answer == MsgResult::Cancel) {
                NewCancelled = true;
                return;
            }
            if (answer == MsgResult::Yes)
                saveCatalogueBeforeDiscard();
        }
        // Another level may name another tile bitmap, whose rules replace the panel's edits.
        if (auto* rules = findChild<TRulesPanel*>(); rules && !rules->askToKeepEdits()) {
            NewCancelled = true;
            return;
        }
    } catch (...) {
        // A save that failed keeps what it was saving.
        NewCancelled = true;
        throw;
    }

    m_saveDialog.fileName.clear();
    m_level.Reset();
    m_level.clearCatalogue();
    m_level.setCatalogueModified(false);
    m_editor->resetForNewLevel();
    postPaint();
    emit savedOrCleared();
}

void TMainForm::FileOpenClick()
{
    FileNewClick();
    if (NewCancelled)
        return;
    if (const std::optional<QString> chosen = runFileDialog(this, m_openDialog, tr("Open Level")))
        readChosenLevel(*chosen);
}

void TMainForm::openLevelFile(const QString& fileName)
{
    FileNewClick();
    if (NewCancelled)
        return;
    m_openDialog.fileName = fileName;
    readChosenLevel(fileName);
}

void TMainForm::readChosenLevel(const QString& fileName)
{
    // A name that no registered format claims is read as a level file, as Open always read it.
    const TLevelFormat* format = LevelFormatFor(fileName);
    if (!format)
        format = &NativeLevelFormat();
    readLevelThrough(*format, fileName);
    // The name is taken after the read, so that a refused file leaves an unnamed level, which a
    // later Save cannot write over the file. A level read from another format keeps no name: its
    // file is no level file, so Save asks for one.
    if (format == &NativeLevelFormat())
        m_level.setLevelFileName(fileName);
    m_saveDialog.fileName = m_level.LevelFileName();
    rememberLevel(fileName);
    TTileSet& tiles = m_editor->tileSet();

    loadOrFind(
        this, m_level.TileBitmapFileName(), fileName,
        QT_TR_NOOP("Не найден файл рисунка \n%1.\nПопробуйте найти его сами."),
        tr("Ошибка загрузки рисунка"), Options ? &Options->TileBitmapDialog() : nullptr,
        [this](const QString& name) { m_level.setTileBitmapFileName(name); },
        [&tiles](const QString& name) { tiles.LoadTileBitmap(name); });
    loadOrFind(
        this, m_level.ObjectFileName(), fileName,
        QT_TR_NOOP("Не найден файл описаний объектов \n%1.\nПопробуйте найти его сами."),
        tr("Ошибка загрузки объектов"), Options ? &Options->ObjectFileDialog() : nullptr,
        [this](const QString& name) { m_level.setObjectFileName(name); },
        [this](const QString& name) { m_level.loadCatalogue(name); });

    m_editor->tools().refillObjectBox();
    postPaint();
    m_editor->palette().paint();
    setWindowTitle(ShownName(fileName) + QStringLiteral(" - Ordelin"));
}

TTileMetrics TMainForm::readLevelThrough(const TLevelFormat& format, const QString& fileName)
{
    // A map's names are made to lead from the current folder, as the level's are looked up.
    TLevelFileContext context;
    context.namesFolder = QDir::currentPath();
    const TTileMetrics before = m_level.tileMetrics();
    try {
        return format.read(TFileName::fromText(fileName), context, m_level);
    } catch (const EReadError&) {
        // What a map that makes no level left half read is not shown: the level is New's again.
        m_level.Reset(before.TileWidth, before.TileHeight, before.TilesPerRow);
        m_editor->resetForNewLevel();
        postPaint();
        throw;
    }
}

void TMainForm::SaveLevelFile()
{
    WriteLevel(m_level);
    m_editor->history().markSaved();
    rememberLevel(m_level.LevelFileName());
    emit fileSaved(m_level.LevelFileName());
    if (!m_level.catalogue().Modified())
        return;
    if (!m_level.ObjectFileName().isEmpty()) {
        const QString catalogue =
            ResolveLevelPath(m_level.ObjectFileName(), m_level.LevelFileName());
        m_level.saveCatalogue(catalogue);
        emit fileSaved(catalogue);
        return;
    }
    if (const std::optional<QString> chosen =
            runFileDialog(this, m_saveObjectAsDialog, tr("Save Objects info"))) {
        m_level.setObjectFileName(*chosen);
        m_level.saveCatalogue(m_level.ObjectFileName());
        emit fileSaved(m_level.ObjectFileName());
    }
}

bool TMainForm::saveLevel()
{
    if (m_level.LevelFileName().isEmpty())
        return saveLevelAs();
    SaveLevelFile();
    return true;
}

bool TMainForm::saveLevelAs()
{
    const std::optional<QString> chosen = runFileDialog(this, m_saveDialog, tr("Save As"));
    if (!chosen)
        return false;
    m_level.setLevelFileName(*chosen);
    setWindowTitle(ShownName(m_level.LevelFileName()) + QStringLiteral(" - Ordelin"));
    SaveLevelFile();
    return true;
}

void TMainForm::saveCatalogueBeforeDiscard()
{
    if (m_level.ObjectFileName().isEmpty()) {
        const std::optional<QString> chosen =
            runFileDialog(this, m_saveObjectAsDialog, tr("Save Objects data"));
        m_level.setObjectFileName(chosen.value_or(DefaultCatalogueName));
    }
    const QString catalogue = ResolveLevelPath(m_level.ObjectFileName(), m_level.LevelFileName());
    m_level.saveCatalogue(catalogue);
    emit fileSaved(catalogue);
}

void TMainForm::FileSaveClick()
{
    if (saveLevel())
        emit savedOrCleared();
}

void TMainForm::FileSaveAsClick()
{
    if (saveLevelAs())
        emit savedOrCleared();
}

void TMainForm::FileSaveObjectsAsClick()
{
    if (const std::optional<QString> chosen =
            runFileDialog(this, m_saveObjectAsDialog, tr("Save Objects Data As"))) {
        m_level.saveCatalogue(*chosen);
        emit fileSaved(*chosen);
        emit savedOrCleared();
    }
}

void TMainForm::FileExitClick()
{
    // A failed save leaves through here, before the window is asked to close.
    FileNewClick();
    close();
}

bool TMainForm::FormCloseQuery()
{
    bool mayClose = true;
    // The close event cannot carry an exception: a failed save is reported here and keeps
    // the window open.
    try {
        if (m_level.Modified()) {
            const MsgResult answer =
                confirm(this, tr("Would you like to save changes to the level?"));
            if (answer == MsgResult::Cancel || (answer == MsgResult::Yes && !saveLevel()))
                mayClose = false;
        }
        if (m_level.catalogue().Modified()) {
            const MsgResult answer =
                confirm(this, tr("Would you like to save changes to the object's data?"));
            if (answer == MsgResult::Cancel)
                mayClose = false;
            else if (answer == MsgResult::Yes)
                saveCatalogueBeforeDiscard();
        }
        // The Rules panel's edits not saved yet.
        if (auto* rules = findChild<TRulesPanel*>(); mayClose && rules && !rules->askToKeepEdits())
            mayClose = false;
    } catch (const std::exception& error) {
        if (auto* app = Application::instance())
            app->showException(error);
        return false;
    }
    return mayClose;
}
