#pragma once

#include "Zoom.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

class QLabel;
class QStatusBar;
class QToolButton;
class TLevelDocument;
class TLevelEditor;

// The status bar's narrow right part, beside the simple text that keeps the rest: a mark while
// the level or the catalogue is unsaved, the zoom as a percentage (a click resets it to 100 %),
// and for a few seconds after a save the saved file's name.
class TStatusParts : public QObject
{
    Q_OBJECT
public:
    // How long a saved file's name shows, in milliseconds.
    static constexpr int SavedNameTime = 4000;

    TStatusParts(QStatusBar& bar, const TLevelDocument& document, TLevelEditor& editor);

    QLabel* unsavedMark() const { return m_unsaved; }
    QLabel* savedName() const { return m_saved; }
    QToolButton* zoomButton() const { return m_zoom; }

    // A file was just written: its name joins those shown until the time runs out.
    void showSaved(const QString& fileName);
    // Reads the flags and the zoom again (after the window read its settings).
    void refresh();

    // "6.25 %" ... "100 %" ... "800 %".
    static QString zoomPercent(TZoom zoom);

    // Shows, while the pointer is over the view, the param schema's fields of the object under
    // it ("speed=3 direction=up"), at the part's left; nothing for an object of a type the
    // schema does not describe.
    void followPointer(QWidget* view);
    QLabel* objectFields() const { return m_fields; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showObjectFields();
    void showUnsaved();
    void showZoom(TZoom zoom);

    const TLevelDocument& m_document;
    TLevelEditor& m_editor;
    QLabel* m_saved = nullptr;
    QLabel* m_unsaved = nullptr;
    QToolButton* m_zoom = nullptr;
    QLabel* m_fields = nullptr;
    bool m_pointerInside = false;
    QStringList m_savedNames;
    QTimer m_savedTimer;
};
