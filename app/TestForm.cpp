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

    StaticText1 = new QLabel(QStringLiteral("Full path to your \"game.exe\" file"), this);
    StaticText1->setGeometry(8, 16, 154, 17);
    // Sized to its text, as a static text is, should this font run wider.
    StaticText1->resize(std::max(154, StaticText1->sizeHint().width()), 17);
    ExeEdit = new QComboBox(this);
    ExeEdit->setGeometry(8, 40, 361, 21);
    ExeEdit->setEditable(true);
    // The list only records launches: Enter adds nothing and typing completes nothing.
    ExeEdit->setInsertPolicy(QComboBox::NoInsert);
    ExeEdit->setCompleter(nullptr);
    Label1 = new QLabel(QStringLiteral("Params:"), this);
    Label1->move(8, 80);
    Label1->adjustSize();
    ParamsEdit = new QLineEdit(this);
    ParamsEdit->setGeometry(8, 96, 361, 21);

    okbutton = bitButton(this, style()->standardIcon(QStyle::SP_DialogOkButton),
                         QStringLiteral("OK"), 66, 140);
    okbutton->setDefault(true);
    BitBtn2 = bitButton(this, style()->standardIcon(QStyle::SP_DialogCancelButton),
                        QStringLiteral("Cancel"), 154, 140);
    Button1 = bitButton(this, QIcon(), QStringLiteral("Browse"), 242, 140);

    setTabOrder(okbutton, BitBtn2);
    setTabOrder(BitBtn2, Button1);
    setTabOrder(Button1, ExeEdit);
    setTabOrder(ExeEdit, ParamsEdit);

    connect(okbutton, &QPushButton::clicked, this, [this] {
        okbuttonClick();
        accept();
    });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

    ExeEdit->setEditText(IniFile(m_iniPath).readString(settingsSection, gameExeKey, QString()));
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
    const QString level = m_document ? m_document->LevelFileName : QString();
    ParamsEdit->setText(level.isEmpty() ? QString() : quoteParameter(level));
}

void TTestLevelForm::Button1Click()
{
    FileDialogRequest request;
    request.kind = FileDialogKind::Open;
    request.filter = QStringLiteral("Programs(*.exe, *.com, *.bat)|*.exe; *.com; *.bat");
    if (const std::optional<QString> chosen = dialogs().fileDialog(this, request))
        ExeEdit->setEditText(*chosen);
}

void TTestLevelForm::okbuttonClick()
{
    const QString exe = ExeEdit->currentText();
    ExeEdit->addItem(exe);
    // Adding the first item selects it, which would put its text into the field.
    ExeEdit->setEditText(exe);
    if (!shellOpen(exe, ParamsEdit->text(), folderPart(exe))) {
        MessageRequest request;
        request.text = QStringLiteral("Невозможно выполнить файл");
        request.caption = QStringLiteral("Ошибка");
        request.buttons = MsgButtons::Ok;
        request.icon = MsgIcon::None;
        dialogs().message(this, request);
    }
}

void TTestLevelForm::FormDestroy()
{
    try {
        IniFile(m_iniPath).writeString(settingsSection, gameExeKey, ExeEdit->currentText());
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
