#include "Main.h"

#include "AboutForm.h"
#include "Application.h"
#include "Edit.h"
#include "Error.h"
#include "FormFont.h"
#include "Help.h"
#include "Hints.h"
#include "OptionsForm.h"
#include "Panels.h"
#include "Prop.h"
#include "TestForm.h"

#include <QAction>
#include <QCloseEvent>
#include <QIcon>
#include <QStatusBar>
#include <QToolBar>

TMainForm* MainForm = nullptr;

namespace {
const QString FormSection = QStringLiteral("Form");
const QString ToolBarSection = QStringLiteral("ToolBars");
const QString ToolBarKey = QStringLiteral("Tools");
} // namespace

TMainForm::TMainForm(const QString& iniPath, QWidget* parent)
    : QMainWindow(parent), m_iniPath(iniPath)
{
    // The pictures sit in a static library, whose resources are not registered by themselves.
    Q_INIT_RESOURCE(ordelin);
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Ordelin v1.0"));
    // An installed copy takes the icon theme's pictures, drawn for every size.
    setWindowIcon(QIcon::fromTheme(QStringLiteral("ordelin"),
                                   QIcon(QStringLiteral(":/ordelin/ordelin.xpm"))));
    setFont(formFont());
    setWindowHelpFile(this, QStringLiteral("ordelin.hlp"));
    setAcceptDrops(true);

    createMenu();
    createControls();
    createFileDialogs();
    createEditor();
    createOverview();
    createPanels();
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

void TMainForm::createEditor()
{
    TEditorControls controls;
    controls.paintBox = PaintBox;
    controls.bottomScrollBar = BottomScrollBar;
    controls.rightScrollBar = RightScrollBar;
    controls.itemBox = ItemBox;
    controls.itemScrollBar = ItemScrollBar;
    controls.objectBox = ObjectBox;
    controls.viewLevelObject = ViewLevelObject;
    controls.viewGrid = ViewGrid;
    controls.vNone = VNone;
    controls.vTop = VTop;
    controls.vBottom = VBottom;
    controls.hNone = HNone;
    controls.hLeft = HLeft;
    controls.hRight = HRight;
    m_editor = std::make_unique<TLevelEditor>(m_level, controls,
                                              [this](const QString& text) { setHint(text); });
    // The dialogs are created after the main window; by the time a user can ask, they exist.
    m_editor->setShowObjectProperties([] {
        if (ObjectProp)
            ObjectProp->exec();
    });
    m_editor->setShowObjectDescription([] {
        if (EditObjectForm)
            EditObjectForm->exec();
    });
    // An unreadable object picture is told once, in the error box, and the object shows as its
    // number until the file changes.
    m_editor->setPictureFailureHandler([](const TError& error) {
        if (auto* app = Application::instance())
            app->showException(error);
    });
    m_editor->objectImages().setLevelFileName([this] { return m_level.LevelFileName(); });
}

void TMainForm::FormCreate()
{
    if (auto* app = Application::instance())
        connect(app, &Application::hintChanged, this, &TMainForm::DisplayHint);
    FileNewClick();
    // Built while the window is still hidden, as the grid toggle rebuilds it for the real size.
    m_editor->view().buildGridImage();
    readPlacement();
}

void TMainForm::readPlacement()
{
    const IniFile ini(m_iniPath);
    const int top = ini.readInteger(FormSection, QStringLiteral("Top"), 100);
    const int left = ini.readInteger(FormSection, QStringLiteral("Left"), 100);
    const bool maximized = ini.readBool(FormSection, QStringLiteral("InitMax"), false);
    // The zoom the view was left at; a value that is no zoom step leaves it at 1.
    const QString zoom = ini.readString(FormSection, QStringLiteral("Zoom"), QString());
    m_editor->restoreZoom(TZoom::parse(zoom).value_or(TZoom()));
    readOverviewPlacement(ini);
    m_toolBarStored = !ini.readString(ToolBarSection, ToolBarKey, QString()).isEmpty();
    toolBar->setVisible(ini.readBool(ToolBarSection, ToolBarKey, false));
    m_panels->restore(ini);
    // Applied as stored, also when off the screen; only what the panels widen it by is kept on.
    move(left, top);
    m_panels->keepGrowthOnScreen();
    setWindowState(maximized ? Qt::WindowMaximized : Qt::WindowNoState);
}

void TMainForm::writePlacement()
{
    IniFile ini(m_iniPath);
    ini.writeInteger(FormSection, QStringLiteral("Top"), pos().y());
    ini.writeInteger(FormSection, QStringLiteral("Left"), pos().x());
    ini.writeBool(FormSection, QStringLiteral("InitMax"), isMaximized());
    ini.writeString(FormSection, QStringLiteral("Zoom"), m_editor->state().Zoom.text());
    writeOverviewPlacement(ini);
    // A tool bar never shown leaves the settings file as it was.
    const bool toolBarShown = !toolBar->isHidden();
    if (toolBarShown || m_toolBarStored)
        ini.writeBool(ToolBarSection, ToolBarKey, toolBarShown);
    m_panels->save(ini);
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

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (std::exchange(m_overviewAtStart, false))
        showOverview();
}

void TMainForm::FormPaint()
{
    m_editor->view().paint();
}

void TMainForm::FormResize() {}

void TMainForm::DisplayHint()
{
    if (auto* app = Application::instance())
        StatusBar->showMessage(app->currentHint());
}

void TMainForm::FileTestLevelClick()
{
    TestLevelForm->exec();
}

void TMainForm::VNoneClick()
{
    m_editor->tools().setVerticalAlignment(TVerticalAlign::None);
}

void TMainForm::VTopClick()
{
    m_editor->tools().setVerticalAlignment(TVerticalAlign::Top);
}

void TMainForm::VBottomClick()
{
    m_editor->tools().setVerticalAlignment(TVerticalAlign::Bottom);
}

void TMainForm::HNoneClick()
{
    m_editor->tools().setHorizontalAlignment(THorizontalAlign::None);
}

void TMainForm::HLeftClick()
{
    m_editor->tools().setHorizontalAlignment(THorizontalAlign::Left);
}

void TMainForm::HRightClick()
{
    m_editor->tools().setHorizontalAlignment(THorizontalAlign::Right);
}

void TMainForm::AddObjectSpeedButtonClick()
{
    m_editor->tools().addObject();
}
void TMainForm::DeleteObjectButtonClick()
{
    m_editor->tools().chooseTool(emDeleteObject);
}
void TMainForm::EditDeleteObjectClick()
{
    m_editor->deleteObject();
}
void TMainForm::EditOptionsClick()
{
    Options->exec();
    m_editor->tools().refillObjectBox();
    postPaint();
}
void TMainForm::ViewLevelObjectClick()
{
    m_editor->view().toggleObjects();
}
void TMainForm::ViewGridClick()
{
    m_editor->view().toggleGrid();
}

void TMainForm::HelpContentsClick()
{
    helpTab(this, HelpTab::Contents);
}

void TMainForm::HelpIndexClick()
{
    helpTab(this, HelpTab::Index);
}

void TMainForm::HelpSearchClick()
{
    helpTab(this, HelpTab::Search);
}

void TMainForm::HelpAboutClick()
{
    About->exec();
}

void TMainForm::NewButtonClick()
{
    FileNewClick();
}

void TMainForm::OpenButtonClick()
{
    FileOpenClick();
}

void TMainForm::SaveButtonClick()
{
    FileSaveClick();
}

void TMainForm::TestLevelButtonClick()
{
    FileTestLevelClick();
}
