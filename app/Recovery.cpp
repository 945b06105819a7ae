#include "Recovery.h"

#include "Application.h"
#include "Dialogs.h"
#include "Error.h"
#include "FileNames.h"
#include "IniFile.h"
#include "LevelFile.h"
#include "LevelPaths.h"
#include "Main.h"
#include "ObjectCatalogue.h"
#include "SafeSaveFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLockFile>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <exception>
#include <sys/stat.h>
#include <utility>

namespace {

// A slot's copy of the level, of the catalogue, and what neither file holds; the last is
// written last and removed first, so that it stands for a complete set.
const char LevelCopy[] = ".lev";
const char CatalogueCopy[] = ".lbj";
const char StateFile[] = ".ini";
const char LockFile[] = ".lock";

const QString Section = QStringLiteral("Recovery");
const QString SlotPrefix = QStringLiteral("recovery-");
// More editors than this at once, each with unsaved work, is taken for a fault.
constexpr int MaxSlots = 64;

// The lock of a slot, held; none when a running editor holds it.
std::unique_ptr<QLockFile> lockSlot(const QString& lockName)
{
    auto lock = std::make_unique<QLockFile>(lockName);
    // Held for the whole run: only a lock whose editor is gone is stale, never an old one.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0))
        return lock;
    if (lock->error() == QLockFile::PermissionError)
        throw EFCreateError::forFile(lockName);
    return {};
}

// The file, or what a link there points to, is the user's own.
bool isUsersFile(const QString& copy, const QStringList& own)
{
    const QFileInfo info(copy);
    const QString resolved = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    return std::any_of(own.begin(), own.end(), [&](const QString& name) {
        if (name.isEmpty())
            return false;
        const QFileInfo user(name);
        return resolved == (user.exists() ? user.canonicalFilePath() : user.absoluteFilePath());
    });
}

// Makes the folder and those above it that are missing; 0, or the system's error number for why
// it cannot (a file in the way: ENOTDIR).
int makeFolders(const QByteArray& folder)
{
    struct stat info;
    if (::stat(folder.constData(), &info) == 0)
        return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
    if (errno != ENOENT)
        return errno;
    const qsizetype slash = folder.lastIndexOf('/');
    if (slash > 0)
        if (const int error = makeFolders(folder.left(slash)))
            return error;
    if (::mkdir(folder.constData(), 0700) == 0 || errno == EEXIST)
        return 0;
    return errno;
}

// Names as the file system's bytes in hex: the settings format trims values and knows no
// escapes.
QByteArray encodedName(const QString& name)
{
    return FileNameBytes(name).toHex();
}

QString decodedName(const QString& value)
{
    return FileNameText(QByteArray::fromHex(value.toLatin1()));
}

} // namespace

TRecovery::TRecovery(TMainForm& form, const QString& iniPath, const QString& folder)
    : m_form(form), m_folder(folder)
{
    m_intervalSeconds =
        IniFile(iniPath).readInteger(Section, QStringLiteral("IntervalSeconds"), 120);
    if (m_intervalSeconds > 0) {
        m_timer.setInterval(std::min(m_intervalSeconds, INT_MAX / 1000) * 1000);
        connect(&m_timer, &QTimer::timeout, this, &TRecovery::writeCopy);
        m_timer.start();
    }
    connect(&form, &TMainForm::savedOrCleared, this, &TRecovery::settle);
}

TRecovery::~TRecovery() = default;

QString TRecovery::defaultFolder()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative path there is to be ignored, as XDG has it.
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/ordelin");
}

QString TRecovery::path(const QString& slot, const char* suffix) const
{
    return m_folder + QLatin1Char('/') + slot + QLatin1String(suffix);
}

bool TRecovery::hasCopy() const
{
    return !m_slot.isEmpty() && QFileInfo(path(m_slot, StateFile)).isFile();
}

void TRecovery::claimSlot()
{
    if (m_lock)
        return;
    if (const int error = makeFolders(QFile::encodeName(m_folder)))
        throw EFCreateError(QStringLiteral("Cannot create the recovery folder %1: %2")
                                .arg(m_folder, QString::fromLocal8Bit(std::strerror(error))));
    for (int number = 1; number <= MaxSlots; ++number) {
        const QString slot = SlotPrefix + QString::number(number);
        // A copy no editor holds waits to be offered at the next start.
        std::unique_ptr<QLockFile> lock = lockSlot(path(slot, LockFile));
        if (lock && !QFileInfo::exists(path(slot, StateFile))) {
            m_slot = slot;
            m_lock = std::move(lock);
            return;
        }
    }
    throw EFCreateError(
        QStringLiteral("Cannot create a recovery copy in %1: every place is taken").arg(m_folder));
}

void TRecovery::writeCopy()
{
    TLevelDocument& level = m_form.level();
    const TObjectCatalogue& catalogue = m_form.catalogue();
    if (m_intervalSeconds <= 0 || (!level.Modified() && !catalogue.Modified()))
        return;
    try {
        claimSlot();
        const QStringList own{level.LevelFileName(), level.ObjectFileName(),
                              level.TileBitmapFileName(), m_form.iniPath()};
        for (const char* suffix : {LevelCopy, CatalogueCopy, StateFile})
            if (isUsersFile(path(m_slot, suffix), own))
                throw EFCreateError(QStringLiteral("Cannot create recovery copy %1: it is one "
                                                   "of the level's own files")
                                        .arg(path(m_slot, suffix)));
        // The program's own folder: a link found there was put by someone else, and is replaced
        // rather than followed.
        constexpr auto Replace = TSafeSaveFile::Links::Replace;
        {
            TSafeSaveFile file(path(m_slot, LevelCopy), Replace);
            WriteLevelData(level, level.tileMetrics(), file);
            file.commit();
        }
        {
            TSafeSaveFile file(path(m_slot, CatalogueCopy), Replace);
            catalogue.SaveTo(file);
            file.commit();
        }
        const QByteArray state = "[Recovery]\nLevelFileName=" + encodedName(level.LevelFileName()) +
                                 "\nLevelModified=" + (level.Modified() ? "1" : "0") +
                                 "\nCatalogueModified=" + (catalogue.Modified() ? "1" : "0") + "\n";
        TSafeSaveFile file(path(m_slot, StateFile), Replace);
        file.write(state.constData(), state.size());
        file.commit();
        m_failureShown = false;
    } catch (const std::exception& error) {
        // Said once, not at every interval, until a copy is written again; the timer goes on
        // while the box is open.
        if (std::exchange(m_failureShown, true))
            return;
        if (auto* app = Application::instance())
            app->showException(error);
    }
}

void TRecovery::settle()
{
    if (m_form.level().Modified() || m_form.catalogue().Modified())
        writeCopy();
    else
        remove();
}

void TRecovery::remove()
{
    if (m_slot.isEmpty())
        return;
    for (const char* suffix : {StateFile, LevelCopy, CatalogueCopy})
        QFile::remove(path(m_slot, suffix));
    m_lock.reset();
    m_slot.clear();
}

void TRecovery::offer()
{
    QFileInfoList copies = QDir(m_folder).entryInfoList(
        {SlotPrefix + QLatin1Char('*') + QLatin1String(StateFile)}, QDir::Files, QDir::Time);
    for (const QFileInfo& copy : copies) {
        const QString slot = copy.completeBaseName();
        std::unique_ptr<QLockFile> lock;
        try {
            lock = lockSlot(path(slot, LockFile));
        } catch (const std::exception& error) {
            if (auto* app = Application::instance())
                app->showException(error);
            return;
        }
        // A running editor's copy.
        if (!lock)
            continue;
        const QString levelName = decodedName(
            IniFile(copy.filePath()).readString(Section, QStringLiteral("LevelFileName"), {}));
        // The copy's time: the last moment whose work it holds.
        const QString text =
            tr("Ordelin ended before the changes to %1 were saved. Recover the "
               "level as it was at %2?")
                .arg(levelName.isEmpty() ? tr("an unnamed level") : levelName,
                     QLocale().toString(copy.lastModified(), QLocale::ShortFormat));
        const MsgResult answer = dialogs().message(
            &m_form, {text, tr("Recover Level"), MsgButtons::YesNo, MsgIcon::Question});
        if (answer != MsgResult::Yes) {
            for (const char* suffix : {StateFile, LevelCopy, CatalogueCopy})
                QFile::remove(path(slot, suffix));
            continue;
        }
        // What could not be brought back is told, and the copy stays for another start.
        try {
            restore(slot);
        } catch (const std::exception& error) {
            clearLevel();
            if (auto* app = Application::instance())
                app->showException(error);
            return;
        }
        // Ours from now on, and kept until what it holds is saved.
        m_slot = slot;
        m_lock = std::move(lock);
        // A missing picture is told once the level is back, and the level drawn without it.
        try {
            m_form.editor().tileSet().LoadTileBitmap(ResolveLevelPath(
                m_form.level().TileBitmapFileName(), m_form.level().LevelFileName()));
        } catch (const TError& error) {
            if (auto* app = Application::instance())
                app->showException(error);
        }
        m_form.editor().tools().refillObjectBox();
        m_form.postPaint();
        m_form.editor().palette().paint();
        return;
    }
}

void TRecovery::clearLevel()
{
    // As New leaves the editor, without its questions: nothing is unsaved yet at start.
    TLevelDocument& level = m_form.level();
    level.Reset();
    level.clearCatalogue();
    level.setCatalogueModified(false);
    m_form.editor().resetForNewLevel();
    m_form.SaveDialog().fileName.clear();
}

void TRecovery::restore(const QString& slot)
{
    const IniFile state(path(slot, StateFile));
    TLevelDocument& level = m_form.level();
    TLevelEditor& editor = m_form.editor();

    QFile file(path(slot, LevelCopy));
    OpenForReading(file);
    clearLevel();
    ReadLevel(file, level);
    file.close();
    level.loadCatalogue(path(slot, CatalogueCopy));
    level.setCatalogueModified(state.readBool(Section, QStringLiteral("CatalogueModified"), true));

    level.setLevelFileName(
        decodedName(state.readString(Section, QStringLiteral("LevelFileName"), {})));
    // Not what its file holds: no step of the history takes the level back to unmodified.
    if (state.readBool(Section, QStringLiteral("LevelModified"), true))
        editor.history().clearUnsaved();
    m_form.SaveDialog().fileName = level.LevelFileName();
    if (!level.LevelFileName().isEmpty())
        m_form.setWindowTitle(level.LevelFileName() + QStringLiteral(" - Ordelin"));
}
