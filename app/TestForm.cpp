/*
 * The "Test Level" dialog holds the game's path and its parameters, and on OK launches the game
 * through shellOpen. The game path is read from the settings file when the dialog is built and
 * written back when it is destroyed. On each show the program asks for, the parameters are
 * refilled with the bound document's level file name. The combo box's list only gains entries
 * through launches.
 */
#include "TestForm.h"

#include "Application.h"
#include "Dialogs.h"
#include "FormFont.h"
#include "FormLayout.h"
#include "IniFile.h"
#include "LevelDocument.h"
#include "Messages.h"
#include "Shell.h"

#include <QComboBox>
#include <QEvent>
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
constexpr char Context[] = "TTestLevelForm";

} // namespace

TTestLevelForm::TTestLevelForm(QWidget* parent, const QString& iniPath)
    : QDialog(parent), m_iniPath(iniPath.isEmpty() ? IniFile::applicationIniPath() : iniPath)
{
    setCaption(this, Context, QT_TR_NOOP("Test Level"));
    setFont(formFont());
    setFixedSize(384, 174);
    move(212, 158);

    exePathLabel = named(
        captioned(new QLabel(this), Context, QT_TR_NOOP("Full path to your \"game.exe\" file")),
        "StaticText1");
    exePathLabel->setGeometry(8, 16, 154, 17);
    fitCaption(exePathLabel);
    exeEdit = named(new QComboBox(this), "ExeEdit");
    exeEdit->setGeometry(8, 40, 361, 21);
    exeEdit->setEditable(true);
    // The list only records launches: Enter adds nothing and typing completes nothing.
    exeEdit->setInsertPolicy(QComboBox::NoInsert);
    exeEdit->setCompleter(nullptr);
    paramsLabel = named(captioned(new QLabel(this), Context, QT_TR_NOOP("Params:")), "Label1");
    paramsLabel->move(8, 80);
    paramsLabel->adjustSize();
    paramsEdit = named(new QLineEdit(this), "ParamsEdit");
    paramsEdit->setGeometry(8, 96, 361, 21);

    okButton = named(captioned(bitButton(this, style()->standardIcon(QStyle::SP_DialogOkButton),
                                         QString(), 66, 140),
                               Context, QT_TR_NOOP("OK")),
                     "okbutton");
    okButton->setDefault(true);
    cancelButton =
        named(captioned(bitButton(this, style()->standardIcon(QStyle::SP_DialogCancelButton),
                                  QString(), 154, 140),
                        Context, QT_TR_NOOP("Cancel")),
              "BitBtn2");
    browseButton = named(
        captioned(bitButton(this, QIcon(), QString(), 242, 140), Context, QT_TR_NOOP("Browse")),
        "Button1");

    setTabOrder(okButton, cancelButton);
    setTabOrder(cancelButton, browseButton);
    setTabOrder(browseButton, exeEdit);
    setTabOrder(exeEdit, paramsEdit);

    // The launch runs before accept, so a failure message appears over the still-open dialog,
    // which then closes either way.
    connect(okButton, &QPushButton::clicked, this, [this] {
        okbuttonClick();
        accept();
    });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(browseButton, &QPushButton::clicked, this, [this] { BrowseButtonClick(); });

    // The saved path goes into the edit text only. The list starts empty.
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
    // With no bound document, or no level file name, the parameters are left empty.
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
    // A cancelled dialog leaves the field as it was.
    if (const std::optional<QString> chosen = dialogs().fileDialog(this, request))
        exeEdit->setEditText(*chosen);
}

void TTestLevelForm::okbuttonClick()
{
    const QString exe = exeEdit->currentText();
    exeEdit->addItem(exe);
    // Adding the first item selects it, which would put its text into the field.
    exeEdit->setEditText(exe);
    // The working folder passed is the folder part of the path, which is empty for a bare file
    // name.
    if (const ShellResult result = shellOpen(exe, paramsEdit->text(), folderPart(exe)); !result) {
        MessageRequest request;
        // Which file, and why: the shell's own message says neither.
        request.text =
            tr("Невозможно выполнить файл\n%1")
                .arg(exe.isEmpty() ? result.error : exe + QStringLiteral(": ") + result.error);
        request.caption = tr("Ошибка");
        request.buttons = MsgButtons::Ok;
        request.icon = MsgIcon::None;
        dialogs().message(this, request);
    }
}

void TTestLevelForm::FormDestroy()
{
    try {
        // This runs from the destructor, so every exception is caught here and none escapes it.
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
    // For example, "C:\Games\game.exe" has its last separator at index 8, so the result is
    // "C:\Games\". With no separator, the cut is -1 and left(0) gives an empty string.
    // "C:game.exe" gives "C:".
    const qsizetype cut =
        std::max({path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'), path.lastIndexOf(u':')});
    return path.left(cut + 1);
}

void TTestLevelForm::showEvent(QShowEvent* event)
{
    // Spontaneous shows come from the window system, such as a restore, so they keep whatever
    // parameters the user typed.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TTestLevelForm::changeEvent(QEvent* event)
{
    // Captions are reset in the new language before the base class handles the event.
    if (event->type() == QEvent::LanguageChange)
        retranslateForm(this);
    QDialog::changeEvent(event);
}
