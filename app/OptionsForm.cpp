#include "OptionsForm.h"

#include "FormFont.h"
#include "Help.h"

TOptions* Options = nullptr;

TOptions::TOptions(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Options"));
    setWindowTitle(QStringLiteral("Options"));
    setFont(formFont());
    setFixedSize(315, 346);
    setWindowHelpFile(this, QStringLiteral("ordelin.hlp"));
}
