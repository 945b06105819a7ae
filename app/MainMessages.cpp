#include "Main.h"

#include "Application.h"
#include "Messages.h"

#include <QEvent>

void TMainForm::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QMainWindow::changeEvent(event);
}

void TMainForm::retranslate()
{
    retranslateCaptions(this);
    if (m_shortcuts)
        m_shortcuts->retranslateHints();
    if (!m_editor)
        return;
    // Undo and Redo name their step, and the palette's hint the current tile: the editor words
    // them, not the layout.
    m_editor->history().retranslate();
    m_editor->palette().paint();
    // The status line shows the new words at once, not at the pointer's next move.
    m_editor->tools().refreshStatus();
    if (auto* app = Application::instance())
        app->updateHint();
}
