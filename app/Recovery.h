#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

class QLockFile;
class TMainForm;

// Recovery after a crash: while the level or the catalogue has unsaved changes, a copy of both
// is written into the user's state folder every IntervalSeconds seconds (settings file, section
// "Recovery", default 120, 0 for never), through the same safe save as every save, and never
// over the user's own files. A save or New that leaves nothing unsaved, and a normal exit,
// remove it; at the next start a copy left behind is offered back.
//
// Each running editor keeps its copy in a slot of its own (recovery-N.*), held by a lock file
// for as long as it runs, so that two editors at once never write over or remove each other's
// copy, and a copy whose lock no running editor holds is one left by a crash.
class TRecovery : public QObject
{
    Q_OBJECT
public:
    TRecovery(TMainForm& form, const QString& iniPath, const QString& folder = defaultFolder());
    ~TRecovery() override;

    // $XDG_STATE_HOME/ordelin, or ~/.local/state/ordelin when the variable is not set.
    static QString defaultFolder();
    const QString& folder() const { return m_folder; }
    int intervalSeconds() const { return m_intervalSeconds; }

    // This editor's copy is there.
    bool hasCopy() const;
    // Writes the copy now when something is unsaved, leaving the document and its flags alone;
    // a failure is reported once, until a copy is written again.
    void writeCopy();
    // Removes the copy once nothing is unsaved; writes it afresh while something still is.
    void settle();
    void remove();
    // At start: each copy that no running editor holds, newest first, is offered with the
    // question "Recover Level". Yes brings the level and catalogue back as they were, with
    // their file names, and modified, and keeps the copy until they are saved; No removes it
    // and offers the next.
    void offer();

private:
    void claimSlot();
    // Reads the slot's copy into the editor; throws, leaving the editor as New does, when it
    // cannot.
    void restore(const QString& slot);
    void clearLevel();
    QString path(const QString& slot, const char* suffix) const;

    TMainForm& m_form;
    QString m_folder;
    int m_intervalSeconds = 120;
    QTimer m_timer;
    // The slot this editor writes to, and its lock; empty until the first copy or a recovery.
    QString m_slot;
    std::unique_ptr<QLockFile> m_lock;
    bool m_failureShown = false;
};
