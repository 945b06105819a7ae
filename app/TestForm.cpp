#include "TestForm.h"

#include "Application.h"
#include "Dialogs.h"
#include "FormFont.h"
#include "FormLayout.h"
#include "IniFile.h"
#include "LevelDocument.h"
#include "Shell.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <algorithm>

TTestLevelForm* TestLevelForm = nullptr;

namespace {

const QString settingsSection = QStringLiteral("TestLevelForm");
const QString gameExeKey = QStringLiteral("GameExe");

} // namespace

TTestLevelForm::TTestLevelForm(QWidget* parent, const QString& iniPath)
    : QDialog(parent), m_iniPath(iniPath.isEmpty() ? IniFile::applicationIniPath() : iniPath)
{
    setWindowTitle(QStringLiteral("Test Level"));
    setFont(formFont());
    setFixedSize(384, 174);
    move(212, 158);

    exePathLabel = named(new QLabel(QStringLiteral("Full path to your \"game.exe\" file"), this),
                         "StaticText1");
    exePathLabel->setGeometry(8, 16, 154, 17);
    fitCaption(exePathLabel);
    exeEdit = named(new QComboBox(this), "ExeEdit");
    exeEdit->setGeometry(8, 40, 361, 21);
    exeEdit->setEditable(true);
    // The list only records launches: Enter adds nothing and typing completes nothing.
    exeEdit->setInsertPolicy(QComboBox::NoInsert);
    exeEdit->setCompleter(nullptr);
    paramsLabel = named(new QLabel(QStringLiteral("Params:"), this), "Label1");
    paramsLabel->move(8, 80);
    paramsLabel->adjustSize();
    paramsEdit = named(new QLineEdit(this), "ParamsEdit");
    paramsEdit->setGeometry(8, 96, 361, 21);

    okButton = named(bitButton(this, style()->standardIcon(QStyle::SP_DialogOkButton),
                               QStringLiteral("OK"), 66, 140),
                     "okbutton");
    okButton->setDefault(true);
    cancelButton = named(bitButton(this, style()->standardIcon(QStyle::SP_DialogCancelButton),
                                   QStringLiteral("Cancel"), 154, 140),
                         "BitBtn2");
    browseButton = named(bitButton(this, QIcon(), QStringLiteral("Browse"), 242, 140), "Button1");

    setTabOrder(okButton, cancelButton);
    setTabOrder(cancelButton, browseButton);
    setTabOrder(browseButton, exeEdit);
    setTabOrder(exeEdit, paramsEdit);

    connect(okButton, &QPushButton::clicked, this, [this] {
        okbuttonClick();
        accept();
    });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(browseButton, &QPushButton::clicked, this, [this] { BrowseButtonClick(); });

    exeEdit->setEditText(IniFile(m_iniPath).readString(settingsSection, gameExeKey, QString()));
}

TTestLevelForm::~TTestLevelForm()
{
    FormDestroy();
}

void TTestLevelForm::Bind(const TLevelDocument& document)
{
    m_document = &document;
}

void TTestLevelForm::FormShow()
{
    // The game splits its parameters into words: a path with blanks goes as one quoted word.
    const QString level = m_document ? m_document->LevelFileName() : QString();
    paramsEdit->setText(level.isEmpty() ? QString() : quoteParameter(level));
}

void TTestLevelForm::BrowseButtonClick()
{
    FileDialogRequest request;
    request.kind = FileDialogKind::Open;
    // A game on Linux is mostly a file without extension, or a script.
    request.filter =
        withFallbackFilters(QStringLiteral("Programs(*.exe, *.com, *.bat)|*.exe; *.com; *.bat"),
                            FilterFallback::AllFiles);
    if (const std::optional<QString> chosen = dialogs().fileDialog(this, request))
        exeEdit->setEditText(*chosen);
}

void TTestLevelForm::okbuttonClick()
{
    const QString exe = exeEdit->currentText();
    exeEdit->addItem(exe);
    // Adding the first item selects it, which would put its text into the field.
    exeEdit->setEditText(exe);
    if (const ShellResult result = shellOpen(exe, paramsEdit->text(), folderPart(exe)); !result) {
        MessageRequest request;
        // Which file, and why: the shell's own message says neither.
        request.text = QStringLiteral("Невозможно выполнить файл\n") +
                       (exe.isEmpty() ? result.error : exe + QStringLiteral(": ") + result.error);
        request.caption = QStringLiteral("Ошибка");
        request.buttons = MsgButtons::Ok;
        request.icon = MsgIcon::None;
        dialogs().message(this, request);
    }
}

void TTestLevelForm::FormDestroy()
{
    try {
        IniFile(m_iniPath).writeString(settingsSection, gameExeKey, exeEdit->currentText());
    } catch (const std::exception& error) {
        // The program ends anyway; the path is lost, but the user is told.
        if (Application* app = Application::instance()) {
            app->showException(error);
        } else {
            MessageRequest request;
            request.text = Application::errorBoxText(QString::fromUtf8(error.what()));
            request.caption = QStringLiteral("Ordelin");
            request.icon = MsgIcon::Error;
            dialogs().message(nullptr, request);
        }
    }
}

QString TTestLevelForm::folderPart(const QString& path)
{
    const qsizetype cut =
        std::max({path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'), path.lastIndexOf(u':')});
    return path.left(cut + 1);
}

void TTestLevelForm::showEvent(QShowEvent* event)
{
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}
