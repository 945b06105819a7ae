#include "Main.h"

#include "AboutForm.h"
#include "Application.h"
#include "FormFont.h"
#include "Help.h"
#include "Hints.h"
#include "TestForm.h"

#include <QAction>
#include <QCloseEvent>
#include <QIcon>
#include <QStatusBar>

TMainForm* MainForm = nullptr;

namespace {
const QString FormSection = QStringLiteral("Form");
} // namespace

TMainForm::TMainForm(const QString& iniPath, QWidget* parent)
    : QMainWindow(parent), m_iniPath(iniPath)
{
    // The pictures sit in a static library, whose resources are not registered by themselves.
    Q_INIT_RESOURCE(ordelin);
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Ordelin v1.0"));
    setWindowIcon(QIcon(QStringLiteral(":/ordelin/ordelin.xpm")));
    setFont(formFont());
    setWindowHelpFile(this, QStringLiteral("ordelin.hlp"));

    createMenu();
    createControls();
    createFileDialogs();
    connectHandlers();
    FormCreate();
}

TMainForm::~TMainForm()
{
    FormDestroy();
}

QString TMainForm::Hint() const
{
    return ::hint(this);
}

void TMainForm::setHint(const QString& text)
{
    ::setHint(this, text);
}

void TMainForm::postPaint()
{
    QMetaObject::invokeMethod(this, &TMainForm::FormPaint, Qt::QueuedConnection);
}

void TMainForm::FormCreate()
{
    if (auto* app = Application::instance())
        connect(app, &Application::hintChanged, this, &TMainForm::DisplayHint);
    FileNewClick();
    readPlacement();
}

void TMainForm::readPlacement()
{
    const IniFile ini(m_iniPath);
    const int top = ini.readInteger(FormSection, QStringLiteral("Top"), 100);
    const int left = ini.readInteger(FormSection, QStringLiteral("Left"), 100);
    const bool maximized = ini.readBool(FormSection, QStringLiteral("InitMax"), false);
    // Applied as stored, also when off the screen.
    move(left, top);
    setWindowState(maximized ? Qt::WindowMaximized : Qt::WindowNoState);
}

void TMainForm::writePlacement()
{
    IniFile ini(m_iniPath);
    ini.writeInteger(FormSection, QStringLiteral("Top"), pos().y());
    ini.writeInteger(FormSection, QStringLiteral("Left"), pos().x());
    ini.writeBool(FormSection, QStringLiteral("InitMax"), isMaximized());
}

bool TMainForm::FormCloseQuery()
{
    return true;
}

void TMainForm::FormClose()
{
    writePlacement();
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    // A settings file that cannot be written is reported, but must not keep the user from
    // quitting.
    try {
        FormClose();
    } catch (const std::exception& error) {
        if (auto* app = Application::instance())
            app->showException(error);
    }
    event->accept();
}

void TMainForm::FormDestroy() {}

void TMainForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TMainForm::FormPaint()
{
    PaintBoxPaint();
}

void TMainForm::FormResize() {}

void TMainForm::DisplayHint()
{
    if (auto* app = Application::instance())
        StatusBar->showMessage(app->currentHint());
}

void TMainForm::FileNewClick() {}
void TMainForm::FileOpenClick() {}
void TMainForm::FileSaveClick() {}
void TMainForm::FileSaveAsClick() {}
void TMainForm::FileSaveObjectsAsClick() {}

void TMainForm::FileTestLevelClick()
{
    TestLevelForm->exec();
}

void TMainForm::Exit1Click()
{
    close();
}

void TMainForm::VNoneClick()
{
    VNone->setChecked(true);
}

void TMainForm::VTopClick()
{
    VTop->setChecked(true);
}

void TMainForm::VBottomClick()
{
    VBottom->setChecked(true);
}

void TMainForm::HNoneClick()
{
    HNone->setChecked(true);
}

void TMainForm::HLeftClick()
{
    HLeft->setChecked(true);
}

void TMainForm::HRightClick()
{
    HRight->setChecked(true);
}

void TMainForm::AddObjectSpeedButtonClick() {}
void TMainForm::DeleteObjectButtonClick() {}
void TMainForm::EditOptionsClick() {}
void TMainForm::ViewLevelObjectClick() {}
void TMainForm::ViewGridClick() {}

void TMainForm::Contents1Click()
{
    helpTab(this, HelpTab::Contents);
}

void TMainForm::Index1Click()
{
    helpTab(this, HelpTab::Index);
}

void TMainForm::SearchforHelpOn1Click()
{
    helpTab(this, HelpTab::Search);
}

void TMainForm::HelpAboutClick()
{
    About->exec();
}

void TMainForm::SpeedButton1Click()
{
    FileNewClick();
}

void TMainForm::SpeedButton2Click()
{
    FileOpenClick();
}

void TMainForm::SpeedButton3Click()
{
    FileSaveClick();
}

void TMainForm::SpeedButton4Click()
{
    FileTestLevelClick();
}

void TMainForm::PaintBoxPaint() {}
void TMainForm::PaintBoxMouseDown(Qt::MouseButton, QPoint) {}
void TMainForm::PaintBoxMouseMove(QPoint) {}
void TMainForm::PaintBoxMouseUp(Qt::MouseButton, QPoint) {}
void TMainForm::PaintBoxClick() {}
void TMainForm::PaintBoxDblClick() {}

void TMainForm::ItemBoxPaint() {}
void TMainForm::ItemBoxMouseMove(QPoint) {}
void TMainForm::ItemBoxClick() {}
void TMainForm::ObjectBoxChange() {}
