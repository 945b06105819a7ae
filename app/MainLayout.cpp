#include "Main.h"

#include "Hints.h"
#include "LevelFormat.h"
#include "MainPictures.h"
#include "PaintBox.h"
#include "SpeedButton.h"
#include "ToolRegistry.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

constexpr int ClientWidth = 598;
constexpr int ClientHeight = 406;
constexpr int ObjectBoxItemHeight = 13;

// Fixed 13-pixel rows in the object box's list.
class FixedHeightDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), ObjectBoxItemHeight};
    }
};

QAction* addItem(QMenu* menu, const char* name, const QString& caption,
                 const QKeySequence& shortcut = {})
{
    auto* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WindowShortcut);
    return action;
}

QAction* addSeparator(QMenu* menu, const char* name)
{
    auto* separator = menu->addSeparator();
    separator->setObjectName(QString::fromLatin1(name));
    return separator;
}

QMenu* addMenu(QWidget* parent, QMenuBar* bar, QMenu* into, const char* name,
               const QString& caption)
{
    auto* menu = new QMenu(caption, parent);
    menu->setObjectName(QString::fromLatin1(name));
    if (into)
        into->addMenu(menu);
    else
        bar->addMenu(menu);
    return menu;
}

QAction* addRadio(QMenu* menu, QActionGroup* group, const char* name, const QString& caption,
                  bool ticked)
{
    auto* action = addItem(menu, name, caption);
    action->setCheckable(true);
    action->setChecked(ticked);
    group->addAction(action);
    return action;
}

SpeedButton* makeButton(QWidget* parent, const char* name, QPoint at, const QString& hintText,
                        ToolbarPicture picture, int group = 0, bool down = false)
{
    auto* button = new SpeedButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(at.x(), at.y(), 25, 25);
    button->setGlyph(toolbarPicture(picture));
    setHint(button, hintText);
    setShowHint(button, true);
    if (group) {
        button->setGroupIndex(group);
        button->setAllowAllUp(group == 5);
        button->setDown(down);
    }
    return button;
}

QFrame* makeFrame(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    frame->setGeometry(geometry);
    return frame;
}

QScrollBar* makeScrollBar(QWidget* parent, const char* name, Qt::Orientation orientation,
                          int maximum)
{
    auto* bar = new QScrollBar(orientation, parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setRange(0, maximum);
    // The layout's bars have no page size and move by one on a click beside the thumb.
    bar->setPageStep(1);
    bar->setSingleStep(1);
    return bar;
}

} // namespace

void TMainForm::createMenu()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));

    File = addMenu(this, bar, nullptr, "File", QStringLiteral("&File"));
    FileNew = addItem(File, "FileNew", QStringLiteral("&New"), QKeySequence(Qt::CTRL | Qt::Key_N));
    FileOpen =
        addItem(File, "FileOpen", QStringLiteral("&Open..."), QKeySequence(Qt::CTRL | Qt::Key_O));
    FileSave =
        addItem(File, "FileSave", QStringLiteral("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S));
    FileSaveAs = addItem(File, "FileSaveAs", QStringLiteral("Save &As..."));
    catalogueSeparator = addSeparator(File, "N2");
    FileSaveObjectsAs = addItem(File, "FileSaveObjectsAs", QStringLiteral("Save &Objects As..."));
    FileExportImage = addItem(File, "FileExportImage", QStringLiteral("&Export as Image..."));
    FileExportLevel = addItem(File, "FileExportLevel", QStringLiteral("Export &Level As..."));
    FileTestLevel =
        addItem(File, "FileTestLevel", QStringLiteral("&Test Level..."), QKeySequence(Qt::Key_F9));
    createRecentMenu();
    exitSeparator = addSeparator(File, "N1");
    exitItem = addItem(File, "Exit1", QStringLiteral("E&xit"));

    Edit = addMenu(this, bar, nullptr, "Edit", QStringLiteral("&Edit"));
    // The edit history names the step in their captions once the editor exists.
    EditUndo =
        addItem(Edit, "EditUndo", QStringLiteral("&Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    EditRedo = addItem(Edit, "EditRedo", QStringLiteral("&Redo"));
    EditRedo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    undoSeparator = addSeparator(Edit, "undoSeparator");
    EditCut = addItem(Edit, "EditCut", QStringLiteral("Cu&t"), QKeySequence(Qt::CTRL | Qt::Key_X));
    EditCopy =
        addItem(Edit, "EditCopy", QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C));
    EditPaste =
        addItem(Edit, "EditPaste", QStringLiteral("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V));
    EditEraseSelection = addItem(Edit, "EditEraseSelection", QStringLiteral("Er&ase Selection"),
                                 QKeySequence(Qt::Key_Backspace));
    EditSelectNone = addItem(Edit, "EditSelectNone", QStringLiteral("Select &None"),
                             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
    clipboardSeparator = addSeparator(Edit, "clipboardSeparator");
    verticalAlignMenu = addMenu(this, bar, Edit, "VerticalAlignObjects1",
                                QStringLiteral("&Vertical Align Objects"));
    VerticalAlignGroup = new QActionGroup(this);
    VerticalAlignGroup->setExclusive(true);
    VNone = addRadio(verticalAlignMenu, VerticalAlignGroup, "VNone", QStringLiteral("&None"), true);
    VTop =
        addRadio(verticalAlignMenu, VerticalAlignGroup, "VTop", QStringLiteral("On &Top"), false);
    VBottom = addRadio(verticalAlignMenu, VerticalAlignGroup, "VBottom",
                       QStringLiteral("On &Bottom"), false);
    horizontalAlignMenu = addMenu(this, bar, Edit, "HorisontalAlignObject1",
                                  QStringLiteral("&Horizontal Align Object"));
    HorizontalAlignGroup = new QActionGroup(this);
    HorizontalAlignGroup->setExclusive(true);
    HNone =
        addRadio(horizontalAlignMenu, HorizontalAlignGroup, "HNone", QStringLiteral("&None"), true);
    HLeft = addRadio(horizontalAlignMenu, HorizontalAlignGroup, "HLeft", QStringLiteral("On &Left"),
                     false);
    HRight = addRadio(horizontalAlignMenu, HorizontalAlignGroup, "HRight",
                      QStringLiteral("On &Right"), false);
    EditAddObject = addItem(Edit, "EditAddObject", QStringLiteral("&Add Object..."),
                            QKeySequence(Qt::CTRL | Qt::Key_A));
    EditDeleteObject = addItem(Edit, "EditDeleteObject", QStringLiteral("&Delete Object"),
                               QKeySequence(Qt::Key_Delete));
    EditOptions = addItem(Edit, "EditOptions", QStringLiteral("&Options..."));
    preferencesSeparator = addSeparator(Edit, "preferencesSeparator");
    EditPreferences = addItem(Edit, "EditPreferences", QStringLiteral("Pre&ferences..."));

    // The registry's tools with a caption, in its order; Tiled's tool keys choose them.
    Tools = addMenu(this, bar, nullptr, "Tools", QStringLiteral("&Tools"));
    ToolGroup = new QActionGroup(this);
    for (const TToolEntry& tool : RegisteredTools()) {
        const TToolTraits& traits = tool.traits;
        if (!traits.caption)
            continue;
        QAction* item =
            addRadio(Tools, ToolGroup, traits.name, QString::fromLatin1(traits.caption), false);
        if (traits.key)
            item->setShortcut(QKeySequence(traits.key));
        if (traits.icon)
            item->setIcon(QIcon(QString::fromLatin1(traits.icon)));
        item->setData(int(traits.mode));
    }
    ToolBrush = toolItem(emPutTile);
    ToolRectangleFill = toolItem(emRectangleFill);
    ToolFloodFill = toolItem(emFloodFill);
    ToolEyedropper = toolItem(emEyedropper);
    ToolRectangleSelect = toolItem(emRectangleSelect);
    ToolMoveObjects = toolItem(emMoveObjects);

    View = addMenu(this, bar, nullptr, "View", QStringLiteral("&View"));
    ViewLevelObject = addItem(View, "ViewLevelObject", QStringLiteral("Level Objects"));
    ViewLevelObject->setCheckable(true);
    ViewLevelObject->setChecked(true);
    ViewGrid =
        addItem(View, "ViewGrid", QStringLiteral("Grid Lines"), QKeySequence(Qt::CTRL | Qt::Key_G));
    ViewGrid->setCheckable(true);
    zoomSeparator = addSeparator(View, "zoomSeparator");
    // Tiled's keys: Ctrl++ (and Ctrl+=, the same key without Shift), Ctrl+-, Ctrl+0.
    ViewZoomIn = addItem(View, "ViewZoomIn", QStringLiteral("Zoom &In"));
    ViewZoomIn->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    ViewZoomOut = addItem(View, "ViewZoomOut", QStringLiteral("Zoom &Out"),
                          QKeySequence(Qt::CTRL | Qt::Key_Minus));
    ViewNormalSize = addItem(View, "ViewNormalSize", QStringLiteral("&Normal Size"),
                             QKeySequence(Qt::CTRL | Qt::Key_0));
    ViewZoomToLevel = addItem(View, "ViewZoomToLevel", QStringLiteral("Zoom to &Level"));
    overviewSeparator = addSeparator(View, "overviewSeparator");
    ViewOverview = addItem(View, "ViewOverview", QStringLiteral("Over&view"));
    ViewOverview->setCheckable(true);
    m_panelsMenu = View->addMenu(QStringLiteral("&Panels"));
    m_panelsMenu->setObjectName(QStringLiteral("ViewPanels"));

    createToolBar();

    helpMenu = addMenu(this, bar, nullptr, "Help1", QStringLiteral("&Help"));
    helpContents =
        addItem(helpMenu, "Contents1", QStringLiteral("&Contents"), QKeySequence(Qt::Key_F1));
    helpIndex = addItem(helpMenu, "Index1", QStringLiteral("&Index"));
    helpSearch = addItem(helpMenu, "SearchforHelpOn1", QStringLiteral("&Search"));
    helpAbout = addItem(helpMenu, "About1", QStringLiteral("&About..."));

    // The shortcuts act anywhere in the window, whichever control has the focus.
    for (QMenu* menu : {File, Edit, verticalAlignMenu, horizontalAlignMenu, Tools, View, helpMenu})
        for (QAction* action : menu->actions())
            if (!action->isSeparator() && !action->menu())
                addAction(action);
}

void TMainForm::createToolBar()
{
    // The Tools items themselves: a button chooses the tool as the item and its key do.
    toolBar = new QToolBar(QStringLiteral("Tools"), this);
    toolBar->setObjectName(QStringLiteral("ToolBar"));
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    toolBar->addActions(ToolGroup->actions());
    addToolBar(Qt::TopToolBarArea, toolBar);
    toolBar->hide();
    // Its own show-and-hide item, ticked as it shows, after the View menu's items.
    ViewToolBar = toolBar->toggleViewAction();
    ViewToolBar->setObjectName(QStringLiteral("ViewToolBar"));
    ViewToolBar->setText(QStringLiteral("&Tool Bar"));
    View->addAction(ViewToolBar);
}

void TMainForm::tickTool(int mode)
{
    for (QAction* item : ToolGroup->actions())
        item->setChecked(item->data().toInt() == mode);
}

QAction* TMainForm::toolItem(int mode) const
{
    for (QAction* item : ToolGroup->actions())
        if (item->data().toInt() == mode)
            return item;
    return nullptr;
}

void TMainForm::createControls()
{
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(client);
    auto* column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    Panel = new QFrame(client);
    Panel->setObjectName(QStringLiteral("Panel"));
    Panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel->setFixedHeight(81);
    column->addWidget(Panel);

    fileButtonFrame = makeFrame(Panel, "CoolBar1", QRect(9, 9, 144, 40));
    newButton = makeButton(fileButtonFrame, "SpeedButton1", {8, 8}, QStringLiteral("New (Ctrl+N)"),
                           ToolbarPicture::BlankPage);
    openButton = makeButton(fileButtonFrame, "SpeedButton2", {40, 8},
                            QStringLiteral("Open Level (Ctrl+O)"), ToolbarPicture::PageWithLines);
    saveButton = makeButton(fileButtonFrame, "SpeedButton3", {72, 8},
                            QStringLiteral("Save Level (Ctrl+S)"), ToolbarPicture::SaveToDiskette);
    testLevelButton = makeButton(fileButtonFrame, "SpeedButton4", {104, 8},
                                 QStringLiteral("Test Level (F9)"), ToolbarPicture::Go);

    ObjectBox = new QComboBox(Panel);
    ObjectBox->setObjectName(QStringLiteral("ObjectBox"));
    ObjectBox->setEditable(false);
    ObjectBox->setGeometry(8, 56, 145, 19);
    ObjectBox->setItemDelegate(new FixedHeightDelegate(ObjectBox));
    ::setHint(ObjectBox, QStringLiteral("Object Box | Select Object Box"));
    setShowHint(ObjectBox, true);

    ItemBox = new ::PaintBox(Panel);
    ItemBox->setObjectName(QStringLiteral("ItemBox"));
    ItemBox->setGeometry(168, 8, 240, 48);
    ::setHint(ItemBox, QStringLiteral("Select tile | Click here for select tile"));
    setShowHint(ItemBox, true);

    ItemScrollBar = makeScrollBar(Panel, "ItemScrollBar", Qt::Horizontal, 251);
    ItemScrollBar->setGeometry(168, 56, 240, 17);
    ::setHint(ItemScrollBar, QStringLiteral("Items | Items Scroll Bar"));
    setShowHint(ItemScrollBar, true);

    AddObjectSpeedButton =
        makeButton(Panel, "AddObjectSpeedButton", {424, 16},
                   QStringLiteral("Add/Edit Object (Ctrl+A)"), ToolbarPicture::Add);
    DeleteObjectButton = makeButton(Panel, "DeleteObjectButton", {424, 48},
                                    QStringLiteral("Delete Object (Del)"), ToolbarPicture::Del);

    alignButtonFrame = makeFrame(Panel, "CoolBar2", QRect(456, 8, 137, 65));
    alignVerticalNoneButton =
        makeButton(alignButtonFrame, "SpeedButton6", {8, 8}, QStringLiteral("Vertical Align None"),
                   ToolbarPicture::AlignMiddle, 5, true);
    alignTopButton =
        makeButton(alignButtonFrame, "SpeedButton9", {32, 8},
                   QStringLiteral("Vertical Align to Top"), ToolbarPicture::AlignTop, 5);
    alignBottomButton =
        makeButton(alignButtonFrame, "SpeedButton7", {56, 8},
                   QStringLiteral("Vertical Align to Bottom"), ToolbarPicture::AlignBottom, 5);
    showObjectsButton = makeButton(alignButtonFrame, "SpeedButton8", {96, 8},
                                   QStringLiteral("Show Objects"), ToolbarPicture::SmilingFace);
    alignHorizontalNoneButton =
        makeButton(alignButtonFrame, "SpeedButton5", {8, 32},
                   QStringLiteral("Horizontal Align None"), ToolbarPicture::AlignMiddle, 6, true);
    alignLeftButton =
        makeButton(alignButtonFrame, "SpeedButton10", {32, 32},
                   QStringLiteral("Horizontal Align to Left"), ToolbarPicture::AlignLeft, 6);
    alignRightButton =
        makeButton(alignButtonFrame, "SpeedButton11", {56, 32},
                   QStringLiteral("Horizontal Align to Right"), ToolbarPicture::AlignRight, 6);
    showGridButton = makeButton(alignButtonFrame, "SpeedButton12", {96, 32},
                                QStringLiteral("Show Grid"), ToolbarPicture::BlueGrid);

    panelBevel = new QFrame(client);
    panelBevel->setObjectName(QStringLiteral("Bevel1"));
    panelBevel->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    panelBevel->setFixedHeight(2);
    column->addWidget(panelBevel);

    auto* viewRow = new QHBoxLayout;
    viewRow->setContentsMargins(0, 0, 0, 0);
    viewRow->setSpacing(0);
    PaintBox = new ::PaintBox(client);
    PaintBox->setObjectName(QStringLiteral("PaintBox"));
    PaintBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setShowHint(PaintBox, true);
    viewRow->addWidget(PaintBox);
    RightScrollBar = makeScrollBar(client, "RightScrollBar", Qt::Vertical, 1023);
    RightScrollBar->setFixedWidth(13);
    viewRow->addWidget(RightScrollBar);
    column->addLayout(viewRow, 1);

    BottomScrollBar = makeScrollBar(client, "BottomScrollBar", Qt::Horizontal, 1023);
    BottomScrollBar->setFixedHeight(15);
    column->addWidget(BottomScrollBar);

    StatusBar = new QStatusBar(client);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setFixedHeight(19);
    column->addWidget(StatusBar);

    // The layout's size is that of the area under the menu bar; the frame comes on top.
    client->setMinimumSize(0, 0);
    resize(ClientWidth, ClientHeight + menuBar()->sizeHint().height());
}

void TMainForm::createFileDialogs()
{
    const QString levelFilter = QStringLiteral("Level Files(*.lev)|*.lev");
    // "Tiled map (*.tmx)|*.tmx": the dialogs' filters pair a caption with its patterns.
    const auto dialogFilter = [](const TLevelFormat& format) {
        QStringList patterns;
        for (const QString& extension : format.extensions())
            patterns.append(QStringLiteral("*.") + extension);
        return format.fileFilter() + QLatin1Char('|') + patterns.join(QLatin1Char(';'));
    };
    // Open reads every registered format as well; each has a filter of its own after the level
    // file's.
    QStringList openFilters{levelFilter};
    for (const TLevelFormat* format : LevelFormats())
        if (format->canRead())
            openFilters.append(dialogFilter(*format));
    m_openDialog = {FileDialogKind::Open, QString(), openFilters.join(QLatin1Char('|')),
                    QStringLiteral("lev"), QString()};
    m_saveDialog = {FileDialogKind::Save, QString(), levelFilter, QStringLiteral("lev"), QString()};
    m_saveObjectAsDialog = {FileDialogKind::Save, QString(),
                            QStringLiteral("Ordelin Object Files(*.lbj)|*.lbj"),
                            QStringLiteral("lbj"), QString()};
    m_exportImageDialog = {FileDialogKind::Save, QStringLiteral("Export as Image"),
                           QStringLiteral("PNG Images(*.png)|*.png"), QStringLiteral("png"),
                           QString()};
    QStringList exportFilters;
    for (const TLevelFormat* format : LevelFormats())
        if (format->canWrite())
            exportFilters.append(dialogFilter(*format));
    // No default extension: the dialog would add it whatever filter is chosen, and the extension
    // is what chooses the format.
    m_exportLevelDialog = {FileDialogKind::Save, QStringLiteral("Export Level As"),
                           exportFilters.join(QLatin1Char('|')), QString(), QString()};
}

void TMainForm::connectHandlers()
{
    connect(FileNew, &QAction::triggered, this, &TMainForm::FileNewClick);
    connect(FileOpen, &QAction::triggered, this, &TMainForm::FileOpenClick);
    connect(FileSave, &QAction::triggered, this, &TMainForm::FileSaveClick);
    connect(FileSaveAs, &QAction::triggered, this, &TMainForm::FileSaveAsClick);
    connect(FileSaveObjectsAs, &QAction::triggered, this, &TMainForm::FileSaveObjectsAsClick);
    connect(FileExportImage, &QAction::triggered, this, &TMainForm::FileExportImageClick);
    connect(FileExportLevel, &QAction::triggered, this, &TMainForm::FileExportLevelClick);
    connect(FileTestLevel, &QAction::triggered, this, &TMainForm::FileTestLevelClick);
    connect(exitItem, &QAction::triggered, this, &TMainForm::FileExitClick);

    // The view, the palette, the object box, the View and alignment items: the editor's own.
    m_editor->connectControls();
    connect(EditAddObject, &QAction::triggered, this, &TMainForm::AddObjectSpeedButtonClick);
    connect(EditDeleteObject, &QAction::triggered, this, &TMainForm::EditDeleteObjectClick);
    connect(EditOptions, &QAction::triggered, this, &TMainForm::EditOptionsClick);
    connect(EditPreferences, &QAction::triggered, this, &TMainForm::EditPreferencesClick);

    // A tool item, from the menu, its key or the tool bar, chooses its tool; the ticks show the
    // tool in use when the menu opens.
    for (QAction* item : ToolGroup->actions())
        connect(item, &QAction::triggered, this,
                [this, item] { m_editor->tools().chooseTool(TEditMode(item->data().toInt())); });
    connect(Tools, &QMenu::aboutToShow, this, [this] { tickTool(m_editor->state().Mode); });
    m_editor->tools().onToolChanged = [this](int mode) { tickTool(mode); };

    // The View items' ticks mirror the editor's settings, which their handlers invert; the
    // buttons trigger the items.
    connect(ViewZoomIn, &QAction::triggered, m_editor.get(), &TLevelEditor::zoomIn);
    connect(ViewZoomOut, &QAction::triggered, m_editor.get(), &TLevelEditor::zoomOut);
    connect(ViewNormalSize, &QAction::triggered, m_editor.get(), &TLevelEditor::zoomNormal);
    connect(ViewZoomToLevel, &QAction::triggered, m_editor.get(), &TLevelEditor::zoomToLevel);
    connect(ViewOverview, &QAction::triggered, this, &TMainForm::ViewOverviewClick);
    // The status line tells a new zoom until the next hint.
    connect(m_editor.get(), &TLevelEditor::zoomChanged, this,
            [this](TZoom zoom) { StatusBar->showMessage(TLevelEditor::zoomText(zoom)); });
    m_editor->history().bindUndoAction(EditUndo);
    m_editor->history().bindRedoAction(EditRedo);
    m_editor->selectionCommands().bindActions(EditCut, EditCopy, EditPaste, EditEraseSelection,
                                              EditSelectNone);

    connect(helpContents, &QAction::triggered, this, &TMainForm::HelpContentsClick);
    connect(helpIndex, &QAction::triggered, this, &TMainForm::HelpIndexClick);
    connect(helpSearch, &QAction::triggered, this, &TMainForm::HelpSearchClick);
    connect(helpAbout, &QAction::triggered, this, &TMainForm::HelpAboutClick);

    connect(newButton, &SpeedButton::clicked, this, &TMainForm::NewButtonClick);
    connect(openButton, &SpeedButton::clicked, this, &TMainForm::OpenButtonClick);
    connect(saveButton, &SpeedButton::clicked, this, &TMainForm::SaveButtonClick);
    connect(testLevelButton, &SpeedButton::clicked, this, &TMainForm::TestLevelButtonClick);
    connect(AddObjectSpeedButton, &SpeedButton::clicked, this,
            &TMainForm::AddObjectSpeedButtonClick);
    connect(DeleteObjectButton, &SpeedButton::clicked, this, &TMainForm::DeleteObjectButtonClick);
    connect(alignVerticalNoneButton, &SpeedButton::clicked, this, &TMainForm::VNoneClick);
    connect(alignTopButton, &SpeedButton::clicked, this, &TMainForm::VTopClick);
    connect(alignBottomButton, &SpeedButton::clicked, this, &TMainForm::VBottomClick);
    connect(alignHorizontalNoneButton, &SpeedButton::clicked, this, &TMainForm::HNoneClick);
    connect(alignLeftButton, &SpeedButton::clicked, this, &TMainForm::HLeftClick);
    connect(alignRightButton, &SpeedButton::clicked, this, &TMainForm::HRightClick);
    connect(showObjectsButton, &SpeedButton::clicked, ViewLevelObject, &QAction::trigger);
    connect(showGridButton, &SpeedButton::clicked, ViewGrid, &QAction::trigger);
}
