// The main window's file commands: New, Open, Save, Save As, Save Objects As, Exit and the
// questions asked before unsaved changes are discarded.
#include "Main.h"

void TMainForm::FileNewClick() {}
void TMainForm::FileOpenClick() {}
void TMainForm::FileSaveClick() {}
void TMainForm::FileSaveAsClick() {}
void TMainForm::FileSaveObjectsAsClick() {}

void TMainForm::Exit1Click()
{
    close();
}
