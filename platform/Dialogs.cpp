/*
 * Puts message and file dialogs behind the Dialogs interface: dialogs() returns the service
 * installed by setDialogs, or a built-in QtDialogs when none is, whose methods map the request
 * types onto QMessageBox and QFileDialog. Filter strings are name and pattern pairs joined by "|";
 * qtFilters turns them into Qt name filters, and withFallbackFilters adds pictures and all files.
 * A file picked in the dialog goes through NameOnDisk, which swaps path components holding U+FFFD,
 * the replacement character, for the matching directory entry found by entryShownAs.
 */
#include "Dialogs.h"

#include "FileNames.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QMessageBox>
#include <dirent.h>
#include <memory>
#include <set>

namespace {
// The service set by setDialogs; null means the built-in QtDialogs is used.
Dialogs* installed = nullptr;

QMessageBox::Icon qtIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Error:
        return QMessageBox::Critical;
    case MsgIcon::Warning:
        return QMessageBox::Warning;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::Information:
        return QMessageBox::Information;
    // None, and any value outside the cases, ends at NoIcon.
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons qtButtons(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MsgButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::Ok:
        break;
    }
    return QMessageBox::Ok;
}
// The entry of the folder whose name reads as shown, when exactly one does.
std::optional<QByteArray> entryShownAs(const QString& folder, const QString& shown)
{
    // An empty folder stands for the root, as splitting "/a/b" at '/' gives an empty first part;
    // the deleter closes the folder on every return.
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(
        ::opendir(FileNameBytes(folder.isEmpty() ? QStringLiteral("/") : folder).constData()),
        ::closedir);
    if (!dir)
        return std::nullopt;
    std::optional<QByteArray> found;
    while (const dirent* entry = ::readdir(dir.get())) {
        const QByteArray name(entry->d_name);
        // Each entry is decoded as the dialog would have shown it and compared with the shown
        // text.
        if (QString::fromLocal8Bit(name) != shown)
            continue;
        if (found)
            return std::nullopt; // two names read alike: the dialog cannot tell which it meant
        found = name;
    }
    return found;
}

} // namespace

QString NameOnDisk(const QString& chosen)
{
    // Names without U+FFFD, or that exist as given, come back unchanged.
    if (!chosen.contains(QChar(0xFFFD)) || FileNameExists(chosen))
        return chosen;
    const QStringList parts = chosen.split(QLatin1Char('/'));
    QString path = parts.constFirst();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString& part = parts.at(i);
        const QString given = path + QLatin1Char('/') + part;
        const std::optional<QByteArray> entry =
            part.contains(QChar(0xFFFD)) && !FileNameExists(given) ? entryShownAs(path, part)
                                                                   : std::nullopt;
        // The path grows from left to right, so a folder corrected earlier is the one searched for
        // later components.
        path = entry ? path + QLatin1Char('/') + FileNameText(*entry) : given;
    }
    return path;
}

Dialogs& dialogs()
{
    static QtDialogs qtDialogs;
    // Built on the first call and kept for the rest of the program.
    return installed ? *installed : qtDialogs;
}

void setDialogs(Dialogs* service)
{
    installed = service;
}

QStringList qtFilters(const QString& filter)
{
    QStringList result;
    // An empty filter gives no filters at all, so the dialog keeps its own default.
    if (filter.isEmpty())
        return result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Parts come in name and patterns pairs: "Levels|*.lev;*.LEV" gives "Levels (*.lev *.LEV)". A
    // last name with no patterns gets "*".
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString patterns =
            i + 1 < parts.size() ? parts.at(i + 1).split(QLatin1Char(';')).join(QLatin1Char(' '))
                                 : QStringLiteral("*");
        result.append(parts.at(i) + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return result;
}

QString withFallbackFilters(const QString& filter, FilterFallback fallback)
{
    QStringList parts;
    if (!filter.isEmpty())
        parts << filter;
    if (fallback == FilterFallback::PicturesAndAllFiles) {
        std::set<QString> patterns; // sorted, and "jpg" once though two readers name it
        // Formats are lowercased, so both cases of a name give one pattern; e.g. "png", "PNG" and
        // "jpg" give "*.jpg;*.png".
        for (const QByteArray& format : QImageReader::supportedImageFormats())
            patterns.insert(QStringLiteral("*.") + QString::fromLatin1(format).toLower());
        // With no image formats, no pictures entry is added.
        if (!patterns.empty())
            parts << QStringLiteral("All pictures|") +
                         QStringList(patterns.begin(), patterns.end()).join(QLatin1Char(';'));
    }
    // The all-files entry always comes last.
    parts << QStringLiteral("All files (*)|*");
    return parts.join(QLatin1Char('|'));
}

MsgResult QtDialogs::message(QWidget* owner, const MessageRequest& request)
{
    QMessageBox box(qtIcon(request.icon), request.caption, request.text, qtButtons(request.buttons),
                    owner);
    // As on the original platform, the first button is the default one.
    box.setDefaultButton(request.buttons == MsgButtons::Ok ||
                                 request.buttons == MsgButtons::OkCancel
                             ? QMessageBox::Ok
                             : QMessageBox::Yes);
    // Yes, No and Ok map to their results; anything else, such as Cancel, becomes Cancel.
    switch (box.exec()) {
    case QMessageBox::Yes:
        return MsgResult::Yes;
    case QMessageBox::No:
        return MsgResult::No;
    case QMessageBox::Ok:
        return MsgResult::Ok;
    default:
        return MsgResult::Cancel;
    }
}

std::optional<QString> QtDialogs::fileDialog(QWidget* owner, const FileDialogRequest& request)
{
    QFileDialog dialog(owner, request.title);
    const bool save = request.kind == FileDialogKind::Save;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Opening accepts only an existing file; saving accepts any name.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The dialog itself asks nothing when the name chosen for saving already exists.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // The filter names carry their patterns already ("Level Files(*.lev)"); Qt would add them
    // again.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    const QStringList filters = qtFilters(request.filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(request.defaultExt);
    if (!request.folder.isEmpty())
        dialog.setDirectory(request.folder);
    if (!request.fileName.isEmpty()) {
        const QFileInfo proposed(request.fileName);
        // With no folder given, a file name that includes a path starts the dialog in that path's
        // folder; only the bare name goes into the name field.
        if (request.folder.isEmpty() && request.fileName.contains(QLatin1Char('/')))
            dialog.setDirectory(proposed.absolutePath());
        dialog.selectFile(proposed.fileName());
    }
    // A cancelled dialog, or one with nothing selected, gives no result.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // The first selection goes through NameOnDisk, so a name with bytes the dialog could not show
    // maps back to the entry on disk.
    return NameOnDisk(dialog.selectedFiles().constFirst());
}
