#include "TestForm.h"

#include "IniFile.h"

TTestLevelForm* TestLevelForm = nullptr;

TTestLevelForm::TTestLevelForm(QWidget* parent, const QString& iniPath)
    : QDialog(parent), m_iniPath(iniPath.isEmpty() ? IniFile::applicationIniPath() : iniPath)
{
}

TTestLevelForm::~TTestLevelForm() = default;

void TTestLevelForm::Bind(const TLevelDocument& document)
{
    m_document = &document;
}

void TTestLevelForm::FormShow() {}
void TTestLevelForm::Button1Click() {}
void TTestLevelForm::okbuttonClick() {}
void TTestLevelForm::FormDestroy() {}

QString TTestLevelForm::folderPart(const QString& path)
{
    const qsizetype cut =
        std::max({path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'), path.lastIndexOf(u':')});
    return path.left(cut + 1);
}

void TTestLevelForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
}
